// The holder: the screen covered and the input held first, then the module
// started in a process of its own, then for as long as the lock lasts:
//
//   - the input the grabs bring goes to the module over a socket pair, the
//     only channel it has; the module says what it has read, names its own
//     windows before showing them, and tells each wrong password;
//   - a module that ends without saying "unlocked", stops, breaks the
//     channel, or leaves input unread for kAnswerMs is ended and started
//     again, at once the first time, then after a growing pause while it
//     keeps failing young; the screen stays black and held meanwhile;
//   - "unlocked" ends the holder with 0.
//
// The holder reads no password, translates no key and draws nothing but
// black: HeldScreen (the window, the grabs and the defence) is all it has of
// X, and the module reads the keys with its own keyboard map.
#include "holder/holder.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <linux/close_range.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <poll.h>
#include <set>
#include <string>
#include <vector>

#include "holder/answer_time.h"
#include "holder/held_screen.h"
#include "holder/module_image.h"
#include "holder/module_ledger.h"
#include "platform/hardening/process_hardening.h"
#include "platform/hold/hold_protocol.h"
#include "platform/hold/x11_module_channel.h"
#include "platform/x11_hold/x11_error_report.h"

extern char** environ;

namespace {

constexpr int EXIT_CANNOT_LOCK = 2;
constexpr int EXIT_DISPLAY_LOST = 3;
// A module that ends younger than this failed at once; the pause before the
// next start doubles from kFirstPauseMs up to kLongestPauseMs.
constexpr std::uint32_t kYoungMs = 2000;
constexpr std::uint32_t kFirstPauseMs = 100;
constexpr std::uint32_t kLongestPauseMs = 5000;
// Records the module has not taken yet, at most: more is a module that
// does not read.
constexpr std::size_t kOutboxLimit = 256 * 1024;
// How long the module may take to end after "unlocked".
constexpr int kUnlockedExitMs = 1000;

x11::HolderRecord RecordOf(x11::ToModule kind) {
    x11::HolderRecord record;
    record.kind = kind;
    return record;
}

struct Module {
    pid_t pid = -1;
    int channel = -1;
    std::uint32_t startedAt = 0;
    std::optional<std::uint32_t> unreadSince;  // input waiting since
    std::optional<x11::HolderRecord> unreadPress;  // the last press sent, until all is read
    ModuleLedger ledger;                       // what it has said
    std::string outbox;                        // records not yet taken by the socket
};

class Holder {
public:
    int Run(const HolderStart& start);

    // Input through the grabs goes to the module as the server told it.
    void Key(bool down, unsigned keycode, unsigned state) {
        x11::HolderRecord record = RecordOf(x11::ToModule::Key);
        record.down = down;
        record.keycode = keycode & 0xFF;
        record.state = state & 0xFFFF;
        Send(record);
    }
    void Button(bool down, unsigned button, int rootX, int rootY) {
        if (button < 1 || button > 0xFF) return;
        x11::HolderRecord record = RecordOf(x11::ToModule::Button);
        record.down = down;
        record.button = button;
        record.rootX = rootX;
        record.rootY = rootY;
        Send(record);
    }
    void Motion(int rootX, int rootY) {
        x11::HolderRecord record = RecordOf(x11::ToModule::Motion);
        record.rootX = rootX;
        record.rootY = rootY;
        Send(record);
    }

private:
    void Start();
    void Serve();
    bool Drain(bool* open);
    void Send(const x11::HolderRecord& record);
    void Flush();
    void ReapModule();
    void Ended(const char* how);
    void StartFailed(const char* what);
    std::uint32_t PauseAfterYoungFailure();
    void Stop(const char* why);
    std::optional<std::uint32_t> Deadline() const;
    void CheckAnswer();
    void Note(const std::string& why);
    void TellHeldBackNotes();
    void FollowGrabs();
    bool CoverAgain();
    int DisplayLost();

    void ServeOnce(int timeout);

    HeldScreen screen_;
    HeldScreen::Input input_;
    bool (*markRunning_)(Display* display) = nullptr;
    int settingsAtStart_ = -1;
    int moduleImage_ = -1;
    bool loginLock_ = false;
    int childSignals_ = -1;
    Module module_;
    bool grabsHeld_ = false;
    bool unlocked_ = false;
    unsigned wrongAttempts_ = 0;
    std::uint32_t wrongAttemptAt_ = 0;
    unsigned youngFailures_ = 0;
    std::optional<std::uint32_t> startAt_;  // when the next module starts
    x11::ErrorThrottle notes_;
    std::optional<x11::HolderRecord> pendingPress_;  // pressed while no module took it
    std::set<std::pair<std::string, int>> startFailuresTold_;
};

int Holder::Run(const HolderStart& start) {
    // Closed to the user's other processes before the display is even
    // opened: a tracer attached now would read every key of the lock.
    hardening::SealLockProcess();
    // A file-size limit fails the write of the module's copy of the program
    // (which then starts from the program's file) instead of ending the lock.
    signal(SIGXFSZ, SIG_IGN);
    loginLock_ = start.loginLock;
    markRunning_ = start.anotherSaverRuns;
    if (!screen_.Open()) {
        start.sayNoDisplay();
        return 1;
    }
    // Another saver holds the screen already.
    if (start.anotherSaverRuns(screen_.Connection()) && !loginLock_) return 0;
    // What a saver needs before it locks: the settings read whole (and kept
    // for the modules to come), and the means to hear of its module's end.
    settingsAtStart_ = start.sealSettings();
    if (settingsAtStart_ < 0 && !loginLock_) {
        start.saySettingsUnreadable();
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
    screen_.Prepare();
    input_.key = [this](bool down, unsigned keycode, unsigned state) { Key(down, keycode, state); };
    input_.button = [this](bool down, unsigned button, int x, int y) { Button(down, button, x, y); };
    input_.motion = [this](int x, int y) { Motion(x, y); };
    const bool covered = screen_.Cover();
    if (screen_.ConnectionLost()) return DisplayLost();
    if (!covered) {
        std::fputs("scurrimps: cannot grab the keyboard and mouse; not locking the screen\n", stderr);
        return EXIT_CANNOT_LOCK;
    }
    grabsHeld_ = true;
    screen_.TellCovered();
    moduleImage_ = MakeModuleImage();
    if (moduleImage_ < 0) {
        std::perror("scurrimps: cannot copy the program for the lock's module; it starts from the program's file");
    }
    startAt_ = screen_.Now();

    while (!unlocked_) {
        if (screen_.ConnectionLost() && !CoverAgain()) return DisplayLost();
        if (startAt_ && static_cast<std::int32_t>(screen_.Now() - *startAt_) >= 0) Start();
        int timeout = -1;
        if (const std::optional<std::uint32_t> deadline = Deadline()) {
            timeout = std::max(0, static_cast<std::int32_t>(*deadline - screen_.Now()));
        }
        ServeOnce(screen_.Tick(timeout));
    }
    // The module is ending by itself; it is not waited for long.
    for (int waited = 0; module_.pid > 0 && waited < kUnlockedExitMs; waited += 10) {
        if (waitpid(module_.pid, nullptr, WNOHANG) == module_.pid) module_.pid = -1;
        usleep(10 * 1000);
    }
    if (module_.pid > 0) kill(module_.pid, SIGKILL);
    screen_.Uncover();
    return 0;
}

// One sleep on the display, the module's channel and its end, and then
// what each brought: the events first, then the module's words (so that a
// window it named before showing it is known before the covers are made).
void Holder::ServeOnce(int timeout) {
    const short channelEvents = static_cast<short>(POLLIN | (module_.outbox.empty() ? 0 : POLLOUT));
    pollfd fds[3] = {{screen_.Descriptor(), POLLIN, 0}, {childSignals_, POLLIN, 0}, {module_.channel, channelEvents, 0}};
    // events that Xlib has read already wake no poll
    poll(fds, module_.channel >= 0 ? 3 : 2, screen_.EventsQueued() ? 0 : timeout);
    if (module_.pid > 0 && (fds[2].revents & POLLOUT) != 0) Flush();
    if (screen_.Deliver(input_)) Stop("the saver window was destroyed");
    Serve();
    if (fds[1].revents != 0) ReapModule();
    screen_.CoverIfDue();
    FollowGrabs();
    CheckAnswer();
    TellHeldBackNotes();
}

std::optional<std::uint32_t> Holder::Deadline() const {
    std::optional<std::uint32_t> deadline = startAt_;
    if (module_.pid > 0 && module_.unreadSince) {
        const std::uint32_t due = AnswerDue(module_.startedAt, *module_.unreadSince);
        if (!deadline || static_cast<std::int32_t>(due - *deadline) < 0) deadline = due;
    }
    return deadline;
}

// The module process: this program again, told its channel and window.
void Holder::Start() {
    startAt_.reset();
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        StartFailed("no channel for it");
        return;
    }
    module_ = Module{};
    module_.channel = pair[0];
    module_.startedAt = screen_.Now();
    // The greeting waits in the socket for the module to read.
    x11::HolderRecord hello = RecordOf(x11::ToModule::Hello);
    hello.grabsHeld = grabsHeld_;
    hello.wrongAttempts = static_cast<std::uint16_t>(std::min(wrongAttempts_, 0xFFFFu));
    hello.sinceWrongMs = wrongAttempts_ > 0 ? screen_.Now() - wrongAttemptAt_ : 0;
    const x11::ChannelBytes greeting = x11::Encode(hello);
    module_.outbox.assign(greeting.begin(), greeting.end());
    module_.ledger.Sent();
    Flush();

    // Made before the fork: the child only calls what is safe there.
    const int authority = screen_.Authority().Descriptor();
    std::vector<std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        if (hold::IsProtocolEntry(text)) continue;
        if (authority >= 0 && text.rfind(kAuthorityVariable + std::string("="), 0) == 0) continue;
        variables.push_back(text);
    }
    if (authority >= 0) variables.push_back(std::string(kAuthorityVariable) + "=" + screen_.Authority().CopyPath());
    for (std::string& entry : hold::ModuleEntries(pair[1], screen_.SaverWindow(), settingsAtStart_)) {
        variables.push_back(std::move(entry));
    }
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
        // the standard streams, the channel, the settings and the X
        // authority are all it keeps
        close_range(STDERR_FILENO + 1, ~0U, CLOSE_RANGE_CLOEXEC);
        fcntl(pair[1], F_SETFD, 0);
        if (settingsAtStart_ >= 0) fcntl(settingsAtStart_, F_SETFD, 0);
        if (authority >= 0) fcntl(authority, F_SETFD, 0);
        if (moduleImage_ >= 0) fexecve(moduleImage_, arguments, environment.data());
        execve("/proc/self/exe", arguments, environment.data());
        _exit(127);
    }
    close(pair[1]);
    if (pid < 0) {
        const int error = errno;
        close(module_.channel);
        module_ = Module{};
        errno = error;
        StartFailed("no process for it");
        return;
    }
    module_.pid = pid;
    if (pendingPress_) {
        Send(*pendingPress_);
        pendingPress_.reset();
    }
}

void Holder::Send(const x11::HolderRecord& record) {
    if (module_.pid <= 0) {
        // Between two modules: the next one starts now, and gets the last
        // press, so that a key brings the prompt back; the rest is dropped.
        const bool press = (record.kind == x11::ToModule::Key || record.kind == x11::ToModule::Button) && record.down;
        if (press) {
            pendingPress_ = record;
            if (startAt_) startAt_ = screen_.Now();
        }
        return;
    }
    if ((record.kind == x11::ToModule::Key || record.kind == x11::ToModule::Button) && record.down) {
        module_.unreadPress = record;
    }
    const x11::ChannelBytes bytes = x11::Encode(record);
    module_.outbox.append(bytes.begin(), bytes.end());
    module_.ledger.Sent();
    if (!module_.unreadSince) module_.unreadSince = screen_.Now();
    Flush();
    if (module_.outbox.size() > kOutboxLimit) Stop("the module does not read its input");
}

// As much of the outbox as the socket takes now, without waiting.
void Holder::Flush() {
    while (!module_.outbox.empty()) {
        const ssize_t sent = send(module_.channel, module_.outbox.data(), module_.outbox.size(),
                                  MSG_DONTWAIT | MSG_NOSIGNAL);
        if (sent > 0) {
            module_.outbox.erase(0, static_cast<std::size_t>(sent));
        } else if (sent < 0 && errno == EINTR) {
            continue;
        } else {
            return;  // full, or broken: the channel's end tells
        }
    }
}

void Holder::Serve() {
    if (module_.pid <= 0) return;
    bool open = true;
    if (!Drain(&open)) {
        Stop("the module sent what is no record");
    } else if (!open && !unlocked_) {
        Stop("the module closed its channel");
    }
}

// What the module has sent by now; false when it condemned itself.
bool Holder::Drain(bool* open) {
    std::uint8_t chunk[64 * x11::kChannelRecordSize];
    *open = true;
    for (;;) {
        const ssize_t got = recv(module_.channel, chunk, sizeof chunk, MSG_DONTWAIT);
        if (got > 0) {
            if (!module_.ledger.Take(chunk, static_cast<std::size_t>(got))) return false;
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        *open = got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        break;
    }
    for (Window window : module_.ledger.NewWindows()) screen_.Trust(window);
    if (module_.ledger.AllRead()) {
        module_.unreadSince.reset();
        module_.unreadPress.reset();
    }
    if (module_.ledger.WrongAttempts() > wrongAttempts_) {
        wrongAttempts_ = module_.ledger.WrongAttempts();
        wrongAttemptAt_ = screen_.Now();
    }
    unlocked_ = module_.ledger.Unlocked();
    return true;
}

void Holder::ReapModule() {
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
        bool open = true;
        const bool wellFormed = Drain(&open);
        module_.pid = -1;
        if (unlocked_ && wellFormed) return;
        unlocked_ = false;
        if (WIFSIGNALED(status)) {
            Note("the module ended by signal " + std::to_string(WTERMSIG(status)));
        } else {
            Note("the module ended with code " + std::to_string(WEXITSTATUS(status)));
        }
        Ended(nullptr);
    }
}

// Ends a module that no longer does its part; ReapModule sees it go.
void Holder::Stop(const char* why) {
    if (module_.pid <= 0) return;
    Note(why);
    kill(module_.pid, SIGKILL);
    // Reaped when it is gone (ReapModule takes every child): a frozen one
    // dies only once thawed, and waiting for it would stop the lock.
    waitpid(module_.pid, nullptr, WNOHANG);
    module_.pid = -1;
    Ended(nullptr);
}

// The module is gone: black again, nothing of its own trusted, and the next
// one on its way.
void Holder::Ended(const char* how) {
    if (how != nullptr) Note(std::string("the module ") + how);
    // A press the module never read goes to the next one, so that the key
    // that found it hung still brings the prompt.
    if (module_.unreadPress && !pendingPress_) pendingPress_ = module_.unreadPress;
    module_.pid = -1;
    close(module_.channel);
    module_.channel = -1;
    for (Window window : module_.ledger.Windows()) screen_.Forget(window);
    module_.ledger = ModuleLedger{};
    module_.unreadSince.reset();
    screen_.Blacken();
    const std::uint32_t lived = screen_.Now() - module_.startedAt;
    if (lived >= kYoungMs) youngFailures_ = 0;
    startAt_ = screen_.Now() + PauseAfterYoungFailure();
}

std::uint32_t Holder::PauseAfterYoungFailure() {
    ++youngFailures_;
    if (youngFailures_ <= 1) return 0;
    return std::min(kFirstPauseMs << std::min(youngFailures_ - 2, 6u), kLongestPauseMs);
}

// The module could not even be started (descriptors or processes short):
// told once for each cause, and tried again after the growing pause, the
// screen black and held meanwhile.
void Holder::StartFailed(const char* what) {
    const int error = errno;
    if (startFailuresTold_.insert({what, error}).second) {
        std::fprintf(stderr, "scurrimps: cannot start the lock's module: %s (%s); trying again\n", what,
                     std::strerror(error));
    }
    startAt_ = screen_.Now() + std::max(kFirstPauseMs, PauseAfterYoungFailure());
}

// Why the module is started again, each kind at most once a second: a client
// that keeps destroying the window must not fill the disk.
void Holder::Note(const std::string& why) {
    const auto kind = std::hash<std::string>{}(why.substr(0, why.find_first_of("0123456789")));
    const auto heldBack = notes_.Admit({static_cast<int>(kind & 0x7FFFFFFF), 0, 0}, why, screen_.Now());
    if (!heldBack) return;
    std::fprintf(stderr, "scurrimps: %s; starting it again", why.c_str());
    if (*heldBack > 0) std::fprintf(stderr, ", after %d more of this kind", *heldBack);
    std::fputc('\n', stderr);
}

void Holder::TellHeldBackNotes() {
    for (const auto& kind : notes_.Overdue(screen_.Now())) {
        std::fprintf(stderr, "scurrimps: %s: %d more of this kind\n", kind.description.c_str(), kind.count);
    }
}

void Holder::CheckAnswer() {
    if (module_.pid > 0 && module_.unreadSince &&
        AnswerOverdue(module_.startedAt, *module_.unreadSince, screen_.Now())) {
        Stop("the module has not read its input for seconds");
    }
}

// Another client had the server close our connection, and the window and
// the grabs went with it: they are taken again on a new one, the spare
// connection covering the screen meanwhile. The module
// drew in the old window; a new one starts at once, and the wrong attempts
// stand.
bool Holder::CoverAgain() {
    Stop("the X server closed the lock's connection");
    if (!screen_.Reconnect()) return false;
    markRunning_(screen_.Connection());  // held by this lock whatever it says
    grabsHeld_ = screen_.HoldsInput();
    startAt_ = screen_.Now();
    return true;
}

int Holder::DisplayLost() {
    std::fputs("scurrimps: lost the connection to the X display\n", stderr);
    if (module_.pid > 0) kill(module_.pid, SIGKILL);
    return EXIT_DISPLAY_LOST;
}

void Holder::FollowGrabs() {
    const bool held = screen_.HoldsInput();
    if (held == grabsHeld_) return;
    grabsHeld_ = held;
    x11::HolderRecord record = RecordOf(x11::ToModule::Grabs);
    record.grabsHeld = held;
    Send(record);
}

}  // namespace

int RunHolder(const HolderStart& start) {
    Holder holder;
    return holder.Run(start);
}
