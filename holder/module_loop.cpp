#include "holder/module_loop.h"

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
#include <cstring>
#include <functional>
#include <vector>

#include "holder/answer_time.h"
#include "holder/module_image.h"
#include "platform/hardening/process_hardening.h"
#include "platform/hold/hold_protocol.h"

extern char** environ;

namespace {

constexpr int EXIT_DISPLAY_LOST = 3;
// A module that ends younger than this failed at once; the pause before the
// next start doubles from kFirstPauseMs up to kLongestPauseMs.
constexpr std::uint32_t kYoungMs = 2000;
constexpr std::uint32_t kFirstPauseMs = 100;
constexpr std::uint32_t kLongestPauseMs = 5000;
// How long the module may take to end after "unlocked".
constexpr int kUnlockedExitMs = 1000;

std::uint32_t Now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                                      static_cast<std::uint64_t>(now.tv_nsec) / 1000000u);
}

bool Reached(std::uint32_t at) { return static_cast<std::int32_t>(Now() - at) >= 0; }

std::optional<std::uint32_t> Earlier(std::optional<std::uint32_t> a, std::optional<std::uint32_t> b) {
    if (!a) return b;
    if (!b) return a;
    return static_cast<std::int32_t>(*b - *a) < 0 ? b : a;
}

}  // namespace

void SealHolderProcess() {
    hardening::SealLockProcess();
    // A file-size limit fails the write of the module's copy of the program
    // (which then starts from the program's file) instead of ending the lock.
    signal(SIGXFSZ, SIG_IGN);
}

bool ModuleLoop::Prepare() {
    sigset_t childSignal;
    sigemptyset(&childSignal);
    sigaddset(&childSignal, SIGCHLD);
    sigprocmask(SIG_BLOCK, &childSignal, nullptr);
    childSignals_ = signalfd(-1, &childSignal, SFD_NONBLOCK | SFD_CLOEXEC);
    if (childSignals_ >= 0) return true;
    std::perror("scurrimps: cannot watch the lock's module; not locking the screen");
    return false;
}

int ModuleLoop::Run(int settingsAtStart, bool loginLock) {
    settingsAtStart_ = settingsAtStart;
    loginLock_ = loginLock;
    moduleImage_ = MakeModuleImage();
    if (moduleImage_ < 0) {
        std::perror("scurrimps: cannot copy the program for the lock's module; it starts from the program's file");
    }
    startAt_ = Now();

    while (!unlocked_) {
        if (!display_.Hold()) return Lost();
        if (startAt_ && Reached(*startAt_)) Start();
        int timeout = -1;
        if (const std::optional<std::uint32_t> deadline = Deadline()) {
            timeout = std::max(0, static_cast<std::int32_t>(*deadline - Now()));
        }
        const std::optional<int> sleep = display_.BeforeSleep(timeout);
        if (!sleep) return Lost();
        const short channelEvents = static_cast<short>(POLLIN | (display_.Waiting() ? POLLOUT : 0));
        pollfd fds[3] = {{display_.Descriptor(), POLLIN, 0}, {childSignals_, POLLIN, 0}, {module_.channel, channelEvents, 0}};
        const int ready = poll(fds, module_.channel >= 0 ? 3 : 2, *sleep);
        if (module_.pid > 0 && (fds[2].revents & POLLOUT) != 0) display_.Flush(module_.channel);
        // the display's events first, then the module's words (so that a
        // window it named before showing it is known before any cover)
        if (!display_.AfterSleep(ready > 0 && fds[0].revents != 0)) return Lost();
        if (module_.pid > 0 && (fds[2].revents & (POLLIN | POLLHUP | POLLERR)) != 0) Serve();
        if (fds[1].revents != 0) Reap();
        display_.AfterModule();
        if (module_.pid > 0 && module_.unreadSince &&
            AnswerOverdue(module_.startedAt, *module_.unreadSince, Now())) {
            Restart("the module has not read its input for seconds");
        }
        TellHeldBackNotes();
    }
    // The module is ending by itself; it is not waited for long.
    for (int waited = 0; module_.pid > 0 && waited < kUnlockedExitMs; waited += 10) {
        if (waitpid(module_.pid, nullptr, WNOHANG) == module_.pid) module_.pid = -1;
        usleep(10 * 1000);
    }
    if (module_.pid > 0) kill(module_.pid, SIGKILL);
    display_.Release();
    return 0;
}

std::optional<std::uint32_t> ModuleLoop::Deadline() const {
    std::optional<std::uint32_t> answerDue;
    if (module_.pid > 0 && module_.unreadSince) answerDue = AnswerDue(module_.startedAt, *module_.unreadSince);
    return Earlier(startAt_, answerDue);
}

// The module process: this program again, told its channel. Its greeting
// and what it needs first wait in the socket for it to read.
void ModuleLoop::Start() {
    startAt_.reset();
    int pair[2];
    if (socketpair(AF_UNIX, display_.ChannelType() | SOCK_CLOEXEC, 0, pair) != 0) {
        StartFailed("no channel for it");
        return;
    }
    module_ = Module{};
    module_.channel = pair[0];
    module_.startedAt = Now();
    display_.ModuleStarting(module_.channel);
    Greeting greeting;
    greeting.wrongAttempts = wrongAttempts_;
    greeting.sinceWrongMs = wrongAttempts_ > 0 ? Now() - wrongAttemptAt_ : 0;
    display_.Send(module_.channel, display_.Hello(greeting));
    display_.Introduce();
    if (pendingPress_) {
        const ModuleInput press = *pendingPress_;
        const std::optional<ModuleInput> release = pendingRelease_;
        pendingPress_.reset();
        pendingRelease_.reset();
        Pass(press);
        // its release too, or a module that repeats held keys would repeat it
        if (release) Pass(*release);
    }
    const bool spawned = Spawn(pair[1]);
    const int error = errno;
    close(pair[1]);
    if (!spawned) {
        Forget();
        errno = error;
        StartFailed("no process for it");
    }
}

// Forks and runs the module; false when no process could be made.
bool ModuleLoop::Spawn(int moduleEnd) {
    // Made before the fork: the child only calls what is safe there.
    const ModuleEnvironment differences = display_.ForModule(moduleEnd, settingsAtStart_);
    const std::string replaced = differences.replaced.empty() ? "" : differences.replaced + "=";
    std::vector<std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        if (hold::IsProtocolEntry(text)) continue;
        if (!replaced.empty() && text.rfind(replaced, 0) == 0) continue;
        variables.push_back(text);
    }
    for (const std::string& entry : differences.entries) variables.push_back(entry);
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
        signal(SIGXFSZ, SIG_DFL);
        // the standard streams, the channel, the settings and what the
        // display keeps for it are all it has
        close_range(STDERR_FILENO + 1, ~0U, CLOSE_RANGE_CLOEXEC);
        fcntl(moduleEnd, F_SETFD, 0);
        if (settingsAtStart_ >= 0) fcntl(settingsAtStart_, F_SETFD, 0);
        if (differences.kept >= 0) fcntl(differences.kept, F_SETFD, 0);
        if (moduleImage_ >= 0) fexecve(moduleImage_, arguments, environment.data());
        execve("/proc/self/exe", arguments, environment.data());
        _exit(127);
    }
    if (pid < 0) return false;
    module_.pid = pid;
    return true;
}

// The module could not even be started (descriptors or processes short):
// told once for each cause, and tried again after the growing pause, the
// screen covered and held meanwhile.
void ModuleLoop::StartFailed(const char* what) {
    const int error = errno;
    if (startFailuresTold_.insert({what, error}).second) {
        std::fprintf(stderr, "scurrimps: cannot start the lock's module: %s (%s); trying again\n", what,
                     std::strerror(error));
    }
    startAt_ = Now() + std::max(kFirstPauseMs, PauseAfterYoungFailure());
}

void ModuleLoop::Pass(const ModuleInput& input) {
    if (module_.channel < 0) {
        // Between two modules: the next one starts now, and gets the last
        // press, so that a key brings the prompt back; the rest is dropped.
        if (input.press) {
            pendingPress_ = input;
            pendingRelease_.reset();
            if (startAt_) startAt_ = Now();
        } else if (input.release && pendingPress_ && input.which == pendingPress_->which) {
            pendingRelease_ = input;
        }
        return;
    }
    if (input.press) module_.unreadPress = input;
    switch (display_.Send(module_.channel, input)) {
    case HeldDisplay::Sent::Yes: break;
    case HeldDisplay::Sent::Dropped: return;
    case HeldDisplay::Sent::NotRead: Restart("the module does not read its input"); return;
    }
    if (!module_.unreadSince) module_.unreadSince = Now();
}

void ModuleLoop::Serve() {
    const ModuleWords words = display_.Hear(module_.channel);
    if (words.condemned != nullptr) {
        Restart(words.condemned);
        return;
    }
    Take(words);
    if (words.closed && !unlocked_) Restart("the module closed its channel");
}

void ModuleLoop::Take(const ModuleWords& words) {
    if (words.allRead) {
        module_.unreadSince.reset();
        module_.unreadPress.reset();
    }
    if (words.wrongAttempts > wrongAttempts_) {
        wrongAttempts_ = words.wrongAttempts;
        wrongAttemptAt_ = Now();
    }
    unlocked_ = words.unlocked;
}

void ModuleLoop::Reap() {
    signalfd_siginfo info;
    while (read(childSignals_, &info, sizeof info) == sizeof info) {
    }
    int status = 0;
    pid_t pid;
    while ((pid = waitpid(-1, &status, WNOHANG | WUNTRACED)) > 0) {
        if (pid != module_.pid) continue;
        if (WIFSTOPPED(status)) {
            Restart("the module was stopped");
            continue;
        }
        module_.pid = -1;
        // its last words may still be in the channel
        const ModuleWords words = display_.Hear(module_.channel);
        if (words.condemned == nullptr) {
            Take(words);
            if (unlocked_) return;
        }
        unlocked_ = false;
        Note(WIFSIGNALED(status) ? "the module ended by signal " + std::to_string(WTERMSIG(status))
                                 : "the module ended with code " + std::to_string(WEXITSTATUS(status)));
        Ended();
    }
}

void ModuleLoop::Restart(const char* why) {
    if (module_.pid <= 0) return;
    unlocked_ = false;
    Note(why);
    kill(module_.pid, SIGKILL);
    // Reaped when it is gone (Reap takes every child): waiting for one that
    // cannot die yet would stop the lock.
    waitpid(module_.pid, nullptr, WNOHANG);
    module_.pid = -1;
    Ended();
}

void ModuleLoop::StartNow() { startAt_ = Now(); }

// The module is gone: covered again, nothing of its own kept, and the next
// one on its way.
void ModuleLoop::Ended() {
    Forget();
    if (Now() - module_.startedAt >= kYoungMs) youngFailures_ = 0;
    startAt_ = Now() + PauseAfterYoungFailure();
}

void ModuleLoop::Forget() {
    // A press the module never read goes to the next one, so that the key
    // that found it hung still brings the prompt.
    if (module_.unreadPress && !pendingPress_) {
        pendingPress_ = module_.unreadPress;
        pendingRelease_.reset();
    }
    if (module_.channel >= 0) close(module_.channel);
    module_.channel = -1;
    module_.pid = -1;
    module_.unreadSince.reset();
    module_.unreadPress.reset();
    display_.ModuleEnded();
}

std::uint32_t ModuleLoop::PauseAfterYoungFailure() {
    ++youngFailures_;
    if (youngFailures_ <= 1) return 0;
    return std::min(kFirstPauseMs << std::min(youngFailures_ - 2, 6u), kLongestPauseMs);
}

// Why the module is started again, each kind at most once a second (the X
// errors' throttle): a client that keeps destroying the window must not
// fill the disk.
void ModuleLoop::Note(const std::string& why) {
    const auto kind = std::hash<std::string>{}(why.substr(0, why.find_first_of("0123456789")));
    const auto heldBack = notes_.Admit({static_cast<int>(kind & 0x7FFFFFFF), 0, 0}, why, Now());
    if (!heldBack) return;
    std::fprintf(stderr, "scurrimps: %s; starting it again", why.c_str());
    if (*heldBack > 0) std::fprintf(stderr, ", after %d more of this kind", *heldBack);
    std::fputc('\n', stderr);
}

void ModuleLoop::TellHeldBackNotes() {
    for (const auto& kind : notes_.Overdue(Now())) {
        std::fprintf(stderr, "scurrimps: %s: %d more of this kind\n", kind.description.c_str(), kind.count);
    }
}

int ModuleLoop::Lost() {
    std::fprintf(stderr, "scurrimps: %s\n", display_.LostReason().c_str());
    if (module_.pid > 0) kill(module_.pid, SIGKILL);
    return EXIT_DISPLAY_LOST;
}
