// The resources of registered modules, for the rest of the core.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/module.h"
#include "platform/types.h"

namespace platform {

// The dialog template id of the module that instance names; nullptr when the
// module is not registered or has no such template.
const DialogTemplate* FindDialogTemplate(HINSTANCE instance, WORD id);

// The help file of that name that a registered module carries; the name may
// come with a directory, and letter case does not matter. nullptr when no
// module carries one.
const HelpFileResource* FindHelpFile(const char* name);

// The image of the bitmap resource name of the module that instance names, a
// test override first; false when the module is not registered or has no such
// bitmap, or the override hides it.
bool FindBitmapResource(HINSTANCE instance, const char* name, const std::uint8_t** dib,
                        std::size_t* size);

// Test overrides of bitmap resources, by name without regard to case, for
// every module: OverrideBitmap replaces or adds the image, HideBitmap makes
// LoadBitmap find none. ResetCore forgets them.
void OverrideBitmap(const char* name, std::vector<std::uint8_t> dib);
void HideBitmap(const char* name);

}  // namespace platform
