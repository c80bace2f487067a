// The lock's process hardening (platform/hardening), and what the prompt and
// the notice will need from the X server loaded before the screen is locked.
#include "platform/hardening/process_hardening.h"
#include "platform/x11/x11_backend.h"

namespace x11 {

// The dialogs' arrow (Xlib loads libXcursor for it) and the two faces the
// prompt and the notice use, 8 points plain and bold: opening a face maps
// its file and the font libraries, so a prompt maps nothing more. Their
// glyphs come when first drawn, from the heap set aside after this; loading
// every glyph of every size here cost more memory than a lock's whole life
// of prompts. In a framework window the framework is the lock, and it ends
// the saver with the signals a lock would ignore: nothing is hardened there.
void X11Backend::GuardLockedProcess() {
    if (embedded_.Active()) return;
    hardening::HardenLockProcess([this] {
        ArrowCursor();
        for (bool bold : {false, true}) MeasureFont(platform::FontSpec{"", 8, bold});
    });
}

}  // namespace x11
