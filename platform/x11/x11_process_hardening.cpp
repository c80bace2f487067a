#include "platform/x11/x11_process_hardening.h"

#include <malloc.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>

#include <cstdlib>
#include <string>

#include "platform/core/kernel/charset.h"
#include "platform/x11/x11_backend.h"

namespace x11 {
namespace {

// Kept in the heap for the dialogs' windows, contexts and texts to come.
constexpr std::size_t kHeapSetAside = 8 * 1024 * 1024;
constexpr std::size_t kStackSetAside = 256 * 1024;

// Every character a dialog can show.
std::string AllCharacters() {
    std::string text;
    for (int c = 0x20; c <= 0xFF; ++c) text += static_cast<char>(c);
    return platform::Windows1252ToUtf8(text);
}

void GrowHeapAndKeepIt() {
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(2 * kHeapSetAside));
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(2 * kHeapSetAside));
    // volatile, so that the compiler keeps the pair of calls
    void* volatile block = std::malloc(kHeapSetAside);
    std::free(block);
}

// The stack that the dialogs' nested loops will reach, mapped now: the
// lowest byte touched is enough for the kernel to extend the mapping.
[[gnu::noinline]] void GrowStack() {
    volatile char depth[kStackSetAside];
    depth[0] = 0;
    static_cast<void>(depth[0]);
}

}  // namespace

void ProcessHardening::Apply(const std::function<void()>& load) {
    signal(SIGHUP, SIG_IGN);
    signal(SIGINT, SIG_IGN);
    signal(SIGQUIT, SIG_IGN);
    struct rlimit noCore {0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    load();
    GrowHeapAndKeepIt();
    GrowStack();
}

// The dialogs' arrow (Xlib loads libXcursor for it) and fonts, with every
// glyph loaded.
void X11Backend::GuardLockedProcess() {
    ProcessHardening::Apply([this] {
        ArrowCursor();
        const std::string characters = AllCharacters();
        for (int points : {8, 10}) {
            for (bool bold : {false, true}) TextWidth(platform::FontSpec{"", points, bold}, characters);
        }
    });
}

}  // namespace x11
