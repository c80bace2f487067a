#include "platform/hardening/process_hardening.h"

#include <alloca.h>
#include <malloc.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "platform/core/kernel/charset.h"

namespace hardening {
namespace {

// Kept in the heap for the dialogs' windows, contexts and texts to come.
constexpr std::size_t kHeapSetAside = 8 * 1024 * 1024;
constexpr std::size_t kStackSetAside = 256 * 1024;
// Left untouched at the limit's end: the growth stops short of it.
constexpr std::size_t kStackMargin = 16 * 1024;

void GrowHeapAndKeepIt() {
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(2 * kHeapSetAside));
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(2 * kHeapSetAside));
    // volatile, so that the compiler keeps the pair of calls
    void* volatile block = std::malloc(kHeapSetAside);
    std::free(block);
}

// How far this thread's stack may still grow below here, as its limit says.
std::size_t StackRoomBelow(const volatile char* here) {
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0) return 0;
    void* lowest = nullptr;
    std::size_t size = 0;
    int got = pthread_attr_getstack(&attributes, &lowest, &size);
    pthread_attr_destroy(&attributes);
    if (got != 0) return 0;
    const auto address = reinterpret_cast<std::uintptr_t>(here);
    const auto bottom = reinterpret_cast<std::uintptr_t>(lowest);
    return address > bottom ? address - bottom : 0;
}

// The stack that the dialogs' nested loops will reach, mapped now, as far as
// the stack's limit lets it grow: the lowest byte touched is enough for the
// kernel to extend the mapping.
[[gnu::noinline]] void GrowStack() {
    volatile char here = 0;
    std::size_t room = StackRoomBelow(&here);
    std::size_t depth = room > kStackMargin ? std::min(kStackSetAside, room - kStackMargin) : 0;
    if (depth == 0) return;
    volatile char* reserve = static_cast<volatile char*>(alloca(depth));
    reserve[0] = 0;
    static_cast<void>(reserve[0]);
}

}  // namespace

std::string AllDialogCharacters() {
    std::string text;
    for (int c = 0x20; c <= 0xFF; ++c) text += static_cast<char>(c);
    return platform::Windows1252ToUtf8(text);
}

void SealLockProcess() {
    signal(SIGHUP, SIG_IGN);
    signal(SIGINT, SIG_IGN);
    signal(SIGQUIT, SIG_IGN);
    struct rlimit noCore {0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

void HardenLockProcess(const std::function<void()>& load) {
    SealLockProcess();
    load();
    GrowHeapAndKeepIt();
    GrowStack();
}

}  // namespace hardening
