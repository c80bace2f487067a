// The lock's process hardening (platform/hardening), and what the prompt and
// the notice will need from the X server loaded before the screen is locked.
#include "platform/hardening/process_hardening.h"
#include "platform/x11/x11_backend.h"

namespace x11 {

// The dialogs' arrow (Xlib loads libXcursor for it) and the two faces the
// prompt and the notice use, 8 points plain and bold: opening a face maps
// its file and the font libraries, so a prompt maps nothing more. They are
// matched in a child process, so that fontconfig's configuration and caches
// never count here, and their glyphs come when first drawn, from the heap
// set aside after this. In a framework window the framework is the lock,
// and it ends the saver with the signals a lock would ignore: nothing is
// hardened there.
void X11Backend::GuardLockedProcess() {
    if (embedded_.Active()) return;
    hardening::HardenLockProcess([this] {
        ArrowCursor();
        const std::vector<platform::FontSpec> dialogFaces{{"", 8, false}, {"", 8, true}};
        drawing_.PrepareFonts(dialogFaces);
        for (const platform::FontSpec& face : dialogFaces) MeasureFont(face);
    });
}

}  // namespace x11
