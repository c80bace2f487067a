// The holder on Wayland, the same round as on X11 (holder.cpp):
//
//   - the session (platform/wayland_hold) locks, covers every output with
//     black and takes the seat; the module gets the outputs' pools, the
//     keymap and the input over a seqpacket pair, the only channel it has,
//     and sends back what it has read, the pictures to show and each wrong
//     password;
//   - a module that ends without saying "unlocked", stops, breaks the
//     channel, sends a picture it could not have drawn, or leaves input
//     unread for kAnswerMs is ended and started again, at once the first
//     time, then after a growing pause while it keeps failing young; the
//     outputs show black meanwhile, and the next press goes to the next
//     module, which opens its prompt with it;
//   - "unlocked" unlocks the session and ends the holder with 0.
//
// The holder reads no password, translates no key and draws nothing.
#include "holder/wayland_holder.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/close_range.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "holder/holder.h"
#include "holder/module_image.h"
#include "platform/hardening/process_hardening.h"
#include "platform/hold/hold_protocol.h"
#include "platform/wayland_hold/held_channel.h"
#include "platform/wayland_hold/held_session.h"

extern char** environ;

namespace {

using wayland_hold::Record;
using wayland_hold::ToHolder;
using wayland_hold::ToModule;

constexpr int EXIT_CANNOT_LOCK = 2;
constexpr int EXIT_DISPLAY_LOST = 3;
// As the X11 holder's: the module's time to answer, to start, to count as
// young, and the pauses between young failures.
constexpr std::uint32_t kAnswerMs = 3000;
constexpr std::uint32_t kStartingMs = 5000;
constexpr std::uint32_t kYoungMs = 2000;
constexpr std::uint32_t kFirstPauseMs = 100;
constexpr std::uint32_t kLongestPauseMs = 5000;
constexpr int kUnlockedExitMs = 1000;

std::uint32_t Now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

bool Reached(std::uint32_t at) { return static_cast<std::int32_t>(Now() - at) >= 0; }

bool IsPress(const Record& record) {
    return (record.kind == static_cast<std::uint8_t>(ToModule::Key) ||
            record.kind == static_cast<std::uint8_t>(ToModule::Button)) &&
           record.flags != 0;
}

struct Module {
    pid_t pid = -1;
    int channel = -1;
    std::uint32_t startedAt = 0;
    std::uint32_t sent = 0;
    std::uint32_t read = 0;
    std::optional<std::uint32_t> unreadSince;
    std::optional<Record> unreadPress;
    bool unlocked = false;
};

class WaylandHolder {
public:
    int Run(const WaylandHolderStart& start);

private:
    void Start();
    void Pass(const Record& record, int fd);
    void Serve(bool ending = false);
    bool Take(const Record& record);
    void Reap();
    void Stop(const char* why);
    void Ended();
    void Note(const std::string& why);
    std::optional<std::uint32_t> Deadline() const;
    std::uint32_t AnswerDue() const;
    int Lost();

    wayland_hold::HeldSession session_;
    int settingsAtStart_ = -1;
    int moduleImage_ = -1;
    bool loginLock_ = false;
    int childSignals_ = -1;
    Module module_;
    bool unlocked_ = false;
    unsigned wrongAttempts_ = 0;
    std::uint32_t wrongAttemptAt_ = 0;
    unsigned youngFailures_ = 0;
    std::optional<std::uint32_t> startAt_;
    std::optional<Record> pendingPress_;  // pressed while no module took it
    bool pendingReleased_ = false;        // and let go of since
    std::uint32_t lastNoteAt_ = 0;
};

int WaylandHolder::Run(const WaylandHolderStart& start) {
    // closed to the user's other processes before the compositor is even
    // reached: a tracer attached now would read every key of the lock
    hardening::SealLockProcess();
    loginLock_ = start.loginLock;
    if (!session_.Open()) {
        const char* name = std::getenv("WAYLAND_DISPLAY");
        std::fprintf(stderr, "scurrimps: cannot connect to the Wayland compositor \"%s\"\n", name ? name : "");
        return 1;
    }
    if (start.anotherSaverRuns(session_.CompositorIdentity()) && !loginLock_) return 0;
    settingsAtStart_ = start.sealSettings();
    if (settingsAtStart_ < 0 && !loginLock_) {
        std::fputs("scurrimps: control.ini cannot be read (not a regular file, unreadable or too large); "
                   "not locking the screen\n",
                   stderr);
        return EXIT_CANNOT_LOCK;
    }
    sigset_t childSignal;
    sigemptyset(&childSignal);
    sigaddset(&childSignal, SIGCHLD);
    sigprocmask(SIG_BLOCK, &childSignal, nullptr);
    childSignals_ = signalfd(-1, &childSignal, SFD_NONBLOCK | SFD_CLOEXEC);
    if (childSignals_ < 0) {
        std::perror("scurrimps: cannot watch the lock's module; not locking the screen");
        return EXIT_CANNOT_LOCK;
    }
    // a press while the compositor locks is kept for the module, as one
    // while no module runs: the first key brings the prompt
    session_.SetSink([this](const Record& record, int fd) { Pass(record, fd); });
    switch (session_.Lock()) {
    case wayland_hold::HeldSession::LockResult::Locked: break;
    case wayland_hold::HeldSession::LockResult::NoProtocol:
        std::fputs("scurrimps: the compositor offers neither ext-session-lock-v1 nor the layer shell with the "
                   "input inhibitor; not locking the screen\n",
                   stderr);
        return EXIT_CANNOT_LOCK;
    case wayland_hold::HeldSession::LockResult::Refused:
        std::fputs("scurrimps: the compositor refused the lock (another locker holds the session); "
                   "not locking the screen\n",
                   stderr);
        return EXIT_CANNOT_LOCK;
    case wayland_hold::HeldSession::LockResult::Lost: return Lost();
    }
    if (start.locked != nullptr) start.locked();
    moduleImage_ = MakeModuleImage();
    if (moduleImage_ < 0) {
        std::perror("scurrimps: cannot copy the program for the lock's module; it starts from the program's file");
    }
    startAt_ = Now();

    while (!unlocked_) {
        if (startAt_ && Reached(*startAt_)) Start();
        int timeout = -1;
        if (const std::optional<std::uint32_t> deadline = Deadline()) {
            timeout = std::max(0, static_cast<std::int32_t>(*deadline - Now()));
        }
        if (!session_.BeforeSleep()) return Lost();
        pollfd fds[3] = {{session_.Descriptor(), POLLIN, 0}, {childSignals_, POLLIN, 0}, {module_.channel, POLLIN, 0}};
        const int ready = poll(fds, module_.channel >= 0 ? 3 : 2, timeout);
        if (!session_.AfterSleep(ready > 0 && fds[0].revents != 0)) return Lost();
        if (module_.pid > 0 && (fds[2].revents & (POLLIN | POLLHUP | POLLERR)) != 0) Serve();
        if (fds[1].revents != 0) Reap();
        if (module_.pid > 0 && module_.unreadSince && Reached(AnswerDue())) {
            Stop("the module has not read its input for seconds");
        }
    }
    // the module is ending by itself; it is not waited for long
    for (int waited = 0; module_.pid > 0 && waited < kUnlockedExitMs; waited += 10) {
        if (waitpid(module_.pid, nullptr, WNOHANG) == module_.pid) module_.pid = -1;
        usleep(10 * 1000);
    }
    if (module_.pid > 0) kill(module_.pid, SIGKILL);
    session_.Unlock();
    return 0;
}

std::optional<std::uint32_t> WaylandHolder::Deadline() const {
    std::optional<std::uint32_t> deadline = startAt_;
    if (const std::optional<std::uint32_t> due = session_.Due()) {
        if (!deadline || static_cast<std::int32_t>(*due - *deadline) < 0) deadline = due;
    }
    if (module_.pid > 0 && module_.unreadSince) {
        const std::uint32_t due = AnswerDue();
        if (!deadline || static_cast<std::int32_t>(due - *deadline) < 0) deadline = due;
    }
    return deadline;
}

std::uint32_t WaylandHolder::AnswerDue() const {
    const std::uint32_t ready = module_.startedAt + kStartingMs;
    const std::uint32_t since = *module_.unreadSince;
    return (static_cast<std::int32_t>(since - ready) > 0 ? since : ready) + kAnswerMs;
}

// The module process: this program again, told its channel.
void WaylandHolder::Start() {
    startAt_.reset();
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) {
        startAt_ = Now() + kLongestPauseMs;
        return;
    }
    // room for a burst of input while the module is busy
    const int room = 1 << 20;
    setsockopt(pair[0], SOL_SOCKET, SO_SNDBUF, &room, sizeof room);
    module_ = Module{};
    module_.channel = pair[0];
    module_.startedAt = Now();
    module_.pid = 0;  // the greeting waits in the socket for the module to read
    Record hello;
    hello.kind = static_cast<std::uint8_t>(ToModule::Hello);
    hello.flags = 1;
    hello.value[0] = wrongAttempts_;
    hello.value[1] = wrongAttempts_ > 0 ? Now() - wrongAttemptAt_ : 0;
    Pass(hello, -1);
    session_.Greet();
    if (pendingPress_) {
        const Record press = *pendingPress_;
        pendingPress_.reset();
        Pass(press, -1);
        // its release too, else the module takes the key as held and repeats it
        if (pendingReleased_) {
            Record release = press;
            release.flags = 0;
            Pass(release, -1);
        }
    }

    // made before the fork: the child only calls what is safe there
    std::vector<std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (!hold::IsProtocolEntry(*entry)) variables.push_back(*entry);
    }
    for (std::string& entry : hold::WaylandModuleEntries(pair[1], settingsAtStart_)) variables.push_back(std::move(entry));
    std::vector<char*> environment;
    for (std::string& variable : variables) environment.push_back(variable.data());
    environment.push_back(nullptr);
    char name[] = "scurrimps";
    char saverMode[] = "/s";
    char loginLock[] = "--lock";
    char* arguments[] = {name, saverMode, loginLock_ ? loginLock : nullptr, nullptr};
    const pid_t holder = getpid();

    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != holder) _exit(127);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        // the standard streams, the channel and the settings are all it keeps
        close_range(STDERR_FILENO + 1, ~0U, CLOSE_RANGE_CLOEXEC);
        fcntl(pair[1], F_SETFD, 0);
        if (settingsAtStart_ >= 0) fcntl(settingsAtStart_, F_SETFD, 0);
        if (moduleImage_ >= 0) fexecve(moduleImage_, arguments, environment.data());
        execve("/proc/self/exe", arguments, environment.data());
        _exit(127);
    }
    close(pair[1]);
    if (pid < 0) {
        module_.pid = -1;
        Note("the module could not be started");
        Ended();
        return;
    }
    module_.pid = pid;
}

// What the session has for the module, or a press kept for the next one.
void WaylandHolder::Pass(const Record& record, int fd) {
    if (module_.pid < 0) {
        if (IsPress(record)) {
            pendingPress_ = record;
            pendingReleased_ = false;
            if (startAt_) startAt_ = Now();
        } else if (pendingPress_ && record.kind == pendingPress_->kind && record.value[0] == pendingPress_->value[0]) {
            pendingReleased_ = true;
        }
        return;
    }
    const bool motion = record.kind == static_cast<std::uint8_t>(ToModule::Motion);
    if (!wayland_hold::Send(module_.channel, record, fd, motion ? 0 : 50)) {
        // a busy module may miss a movement of the pointer; one that takes
        // no key or picture any more is ended
        if (motion) return;
        Stop("the module does not read its input");
        if (IsPress(record) && !pendingPress_) {
            pendingPress_ = record;
            pendingReleased_ = false;
        }
        return;
    }
    ++module_.sent;
    if (record.kind == static_cast<std::uint8_t>(ToModule::Hello)) return;
    if (IsPress(record)) module_.unreadPress = record;
    if (!module_.unreadSince) module_.unreadSince = Now();
}

void WaylandHolder::Serve(bool ending) {
    for (;;) {
        int fd = -1;
        bool closed = false;
        const std::optional<Record> record = wayland_hold::Receive(module_.channel, &fd, &closed);
        if (fd >= 0) {
            close(fd);
            Stop("the module sent a descriptor");
            return;
        }
        if (closed) {
            if (!module_.unlocked && !ending) Stop("the module closed its channel");
            return;
        }
        if (!record) return;
        if (!Take(*record)) {
            Stop("the module sent what is no record");
            return;
        }
    }
}

bool WaylandHolder::Take(const Record& record) {
    switch (static_cast<ToHolder>(record.kind)) {
    case ToHolder::Read:
        if (record.value[0] > module_.sent || record.value[0] < module_.read) return false;
        module_.read = record.value[0];
        if (module_.read == module_.sent) {
            module_.unreadSince.reset();
            module_.unreadPress.reset();
        }
        return true;
    case ToHolder::Frame: return session_.TakeFrame(record);
    case ToHolder::Damage: return session_.TakeDamage(record);
    case ToHolder::Cursor: return session_.TakeCursor(record);
    case ToHolder::WrongAttempt:
        if (record.value[0] > wrongAttempts_) {
            wrongAttempts_ = record.value[0];
            wrongAttemptAt_ = Now();
        }
        return true;
    case ToHolder::Unlocked:
        module_.unlocked = true;
        unlocked_ = true;
        return true;
    }
    return false;
}

void WaylandHolder::Reap() {
    signalfd_siginfo info;
    while (read(childSignals_, &info, sizeof info) == sizeof info) {
    }
    int status = 0;
    pid_t pid;
    while ((pid = waitpid(-1, &status, WNOHANG | WUNTRACED)) > 0) {
        if (pid != module_.pid) continue;
        if (WIFSTOPPED(status)) {
            Stop("the module was stopped");
            continue;
        }
        // its last words may still be in the channel
        Serve(true);
        if (module_.pid <= 0) continue;
        module_.pid = -1;
        if (unlocked_) return;
        Note(WIFSIGNALED(status) ? "the module ended by signal " + std::to_string(WTERMSIG(status))
                                 : "the module ended with code " + std::to_string(WEXITSTATUS(status)));
        Ended();
    }
}

// Ends a module that no longer does its part.
void WaylandHolder::Stop(const char* why) {
    if (module_.pid <= 0) return;
    unlocked_ = false;
    Note(why);
    kill(module_.pid, SIGKILL);
    waitpid(module_.pid, nullptr, 0);
    module_.pid = -1;
    Ended();
}

// The module is gone: black again, and the next one on its way.
void WaylandHolder::Ended() {
    // a press the module never read goes to the next one, so that the key
    // that found it hung still brings the prompt
    if (module_.unreadPress && !pendingPress_) {
        pendingPress_ = module_.unreadPress;
        pendingReleased_ = false;
    }
    if (module_.channel >= 0) close(module_.channel);
    module_.channel = -1;
    module_.pid = -1;
    session_.Blacken();
    const std::uint32_t lived = Now() - module_.startedAt;
    youngFailures_ = lived < kYoungMs ? youngFailures_ + 1 : 0;
    std::uint32_t pause = 0;
    if (youngFailures_ > 1) pause = std::min(kFirstPauseMs << std::min(youngFailures_ - 2, 6u), kLongestPauseMs);
    startAt_ = Now() + pause;
}

// Why the module is started again, at most one line a second.
void WaylandHolder::Note(const std::string& why) {
    if (lastNoteAt_ != 0 && !Reached(lastNoteAt_ + 1000)) return;
    lastNoteAt_ = Now();
    std::fprintf(stderr, "scurrimps: %s; starting it again\n", why.c_str());
}

// The compositor keeps an ext-session-lock session locked without us.
int WaylandHolder::Lost() {
    std::fprintf(stderr, "scurrimps: %s\n", session_.LostReason().c_str());
    if (module_.pid > 0) kill(module_.pid, SIGKILL);
    return EXIT_DISPLAY_LOST;
}

}  // namespace

int RunWaylandHolder(const WaylandHolderStart& start) {
    WaylandHolder holder;
    return holder.Run(start);
}
