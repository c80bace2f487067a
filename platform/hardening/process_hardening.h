// What a lock does to its own process, whatever the display: the signals a
// terminal sends are ignored, and the process is made undumpable, so that
// the password being typed can be read neither from a core file nor through
// ptrace or /proc/<pid>/mem by another process of the same user; SIGTERM
// keeps its default, since session managers and idle helpers end a locker
// with it. The memory that the prompt and the notice will need is set aside
// now, so that with memory short later they still show and the lock holds.
#pragma once

#include <functional>
#include <string>

namespace hardening {

// load brings in what the dialogs will use (their cursor and fonts);
// the heap and stack they will reach are set aside after it.
void HardenLockProcess(const std::function<void()>& load);

// Only the signals, the core file and the dumpable flag: for a process that
// keeps the screen but shows no dialog (a lock's holder).
void SealLockProcess();

// Every character a dialog can show, as UTF-8: for loading every glyph
// before the screen is locked.
std::string AllDialogCharacters();

}  // namespace hardening
