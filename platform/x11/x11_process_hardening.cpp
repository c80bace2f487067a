// The lock's process hardening (platform/hardening), and what the prompt and
// the notice will need from the X server loaded before the screen is locked.
#include "platform/hardening/process_hardening.h"
#include "platform/x11/x11_backend.h"

namespace x11 {

// The dialogs' arrow (Xlib loads libXcursor for it) and fonts, with every
// glyph loaded. In a framework window the framework is the lock, and it ends
// the saver with the signals a lock would ignore: nothing is hardened there.
void X11Backend::GuardLockedProcess() {
    if (embedded_.Active()) return;
    hardening::HardenLockProcess([this] {
        ArrowCursor();
        const std::string characters = hardening::AllDialogCharacters();
        for (int points : {8, 10}) {
            for (bool bold : {false, true}) TextWidth(platform::FontSpec{"", points, bold}, characters);
        }
    });
}

}  // namespace x11
