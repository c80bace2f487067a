// LoadIcon. The module itself holds no icons, so LoadIcon with its instance
// finds none; an empty instance gives one of GDI's system icons.
#include "platform/core/gdi/gdi_internal.h"
#include "platform/user.h"

using namespace platform;

HICON LoadIcon(HINSTANCE instance, WORD id) { return instance ? HICON() : SystemIcon(id); }

HICON LoadIcon(HINSTANCE, LPCSTR) { return nullptr; }
