// The module loop of a holder, the same on every display system: once the
// screen is covered and the input held (by the HeldDisplay), the module is
// started in a process of its own, and for as long as the lock lasts:
//
//   - the input goes to the module over its channel, the only one it has;
//     it says what it has read, tells each wrong password and at last
//     "unlocked";
//   - a module that ends without saying "unlocked", stops, breaks or
//     closes the channel, sends what it could not have sent, or leaves
//     input unread for kAnswerMs is ended and started again, at once the
//     first time, then after a growing pause while it keeps failing young;
//     the screen stays covered and held meanwhile;
//   - a press that no module read goes to the next one, so that the key
//     that found no module brings the prompt; the wrong attempts and when
//     the last one was carry over to every new module;
//   - "unlocked" gives the screen back and ends the loop with 0; a
//     connection lost for good is one line and 3.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "holder/held_display.h"
#include "platform/x11_hold/x11_error_report.h"

// Closes the lock's process to the user's other processes: first of all,
// before the display is even reached, since a tracer attached now would
// read every key of the lock.
void SealHolderProcess();

class ModuleLoop {
public:
    explicit ModuleLoop(HeldDisplay& display) : display_(display) {}
    ModuleLoop(const ModuleLoop&) = delete;
    ModuleLoop& operator=(const ModuleLoop&) = delete;

    // The means to hear of a module's end, before the screen is locked;
    // false, said on stderr, when there is none.
    bool Prepare();
    // Runs the modules until the right password (0) or a lost display (3),
    // each told the sealed settings (-1 none) and, for the login lock, --lock.
    int Run(int settingsAtStart, bool loginLock);

    // For the display. Input for the module, or a press kept for the next one.
    void Pass(const ModuleInput& input);
    // The module no longer does its part (or its screen is gone): it is
    // ended and a new one started; why goes to stderr, throttled.
    void Restart(const char* why);
    // The next module starts at once, whatever the pause would be.
    void StartNow();
    // When the loop gave up on the display: the line, the module ended, 3.
    int Lost();

private:
    struct Module {
        pid_t pid = -1;
        int channel = -1;  // from the start on, before the process
        std::uint32_t startedAt = 0;
        std::optional<std::uint32_t> unreadSince;  // input waiting since
        std::optional<ModuleInput> unreadPress;    // the last press sent, until all is read
    };

    void Start();
    bool Spawn(int moduleEnd);
    void StartFailed(const char* what);
    void Serve();
    void Take(const ModuleWords& words);
    void Reap();
    void Ended();
    void Forget();
    std::uint32_t PauseAfterYoungFailure();
    std::optional<std::uint32_t> Deadline() const;
    void Note(const std::string& why);
    void TellHeldBackNotes();

    HeldDisplay& display_;
    bool loginLock_ = false;
    int settingsAtStart_ = -1;
    int moduleImage_ = -1;
    int childSignals_ = -1;
    Module module_;
    bool unlocked_ = false;
    unsigned wrongAttempts_ = 0;
    std::uint32_t wrongAttemptAt_ = 0;
    unsigned youngFailures_ = 0;
    std::optional<std::uint32_t> startAt_;  // when the next module starts
    std::optional<ModuleInput> pendingPress_;  // pressed while no module took it
    std::optional<ModuleInput> pendingRelease_;  // and let go of since
    x11::ErrorThrottle notes_;
    std::set<std::pair<std::string, int>> startFailuresTold_;
};
