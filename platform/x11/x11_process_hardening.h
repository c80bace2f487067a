// Process hardening: what a lock does to its own process. Signals a terminal
// sends are ignored, and the process is made undumpable, so that the
// password being typed can be read neither from a core file nor through
// ptrace or /proc/<pid>/mem by another process of the same user; SIGTERM
// keeps its default, since session managers and idle helpers end a locker
// with it. And what the prompt and the notice need is had now, before the
// screen is locked: with memory short later, they still show and the lock
// holds.
#pragma once

#include <functional>

namespace x11 {

class ProcessHardening {
public:
    // load brings in what the dialogs will use (their cursor, fonts and
    // glyphs); the heap and stack they will reach are set aside after it.
    static void Apply(const std::function<void()>& load);
};

}  // namespace x11
