// Guarding the process of a lock (platform/hardening), and loading now what
// the prompt and the notice will need from the X server: the dialogs' arrow
// (Xlib loads libXcursor for it) and their fonts, with every glyph.
#include "platform/hardening/process_hardening.h"
#include "platform/x11/x11_backend.h"

namespace x11 {

void X11Backend::GuardLockedProcess() {
    ArrowCursor();
    const std::string characters = hardening::AllDialogCharacters();
    for (int points : {8, 10}) {
        for (bool bold : {false, true}) TextWidth(platform::FontSpec{"", points, bold}, characters);
    }
    hardening::HardenLockProcess();
}

}  // namespace x11
