// The holder on X11: HeldScreen covers the screen with one black window,
// holds the keyboard and pointer and defends the window; the module loop
// (module_loop.h) runs the modules. The input the grabs bring goes to the
// module as the server told it, over a stream socket; the module says what
// it has read, names its own windows before showing them, and tells each
// wrong password.
//
// The holder reads no password, translates no key and draws nothing but
// black: HeldScreen is all it has of X, and the module reads the keys with
// its own keyboard map.
#include "holder/holder.h"

#include <errno.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "holder/held_display.h"
#include "holder/held_screen.h"
#include "holder/module_ledger.h"
#include "holder/module_loop.h"
#include "platform/hold/hold_protocol.h"
#include "platform/hold/x11_module_channel.h"

namespace {

constexpr int EXIT_CANNOT_LOCK = 2;
// Records the module has not taken yet, at most: more is a module that
// does not read.
constexpr std::size_t kOutboxLimit = 256 * 1024;

ModuleInput InputOf(const x11::HolderRecord& record) {
    ModuleInput input;
    const x11::ChannelBytes bytes = x11::Encode(record);
    std::copy(bytes.begin(), bytes.end(), input.bytes.begin());
    input.size = static_cast<std::uint8_t>(bytes.size());
    input.press = (record.kind == x11::ToModule::Key || record.kind == x11::ToModule::Button) && record.down;
    return input;
}

x11::HolderRecord RecordOf(x11::ToModule kind) {
    x11::HolderRecord record;
    record.kind = kind;
    return record;
}

class X11Hold final : public HeldDisplay {
public:
    int Run(const HolderStart& start);

    bool Hold() override;
    int Descriptor() const override { return screen_.Descriptor(); }
    std::optional<int> BeforeSleep(int timeout) override {
        const int sleep = screen_.Tick(timeout);
        // events that Xlib has read already wake no poll
        return screen_.EventsQueued() ? 0 : sleep;
    }
    bool AfterSleep(bool) override {
        if (screen_.Deliver(input_)) loop_.Restart("the saver window was destroyed");
        return true;
    }
    void AfterModule() override {
        screen_.CoverIfDue();
        FollowGrabs();
    }
    std::string LostReason() const override { return "lost the connection to the X display"; }
    void Release() override { screen_.Uncover(); }

    int ChannelType() const override { return SOCK_STREAM; }
    ModuleInput Hello(const Greeting& greeting) override {
        x11::HolderRecord hello = RecordOf(x11::ToModule::Hello);
        hello.grabsHeld = grabsHeld_;
        hello.wrongAttempts = static_cast<std::uint16_t>(std::min(greeting.wrongAttempts, 0xFFFFu));
        hello.sinceWrongMs = greeting.sinceWrongMs;
        return InputOf(hello);
    }
    ModuleEnvironment ForModule(int channel, int settingsAtStart) override;
    void ModuleStarting(int) override {
        ledger_ = ModuleLedger{};
        outbox_.clear();
    }
    void ModuleEnded() override {
        for (Window window : ledger_.Windows()) screen_.Forget(window);
        ledger_ = ModuleLedger{};
        outbox_.clear();
        screen_.Blacken();
    }
    Sent Send(int channel, const ModuleInput& input) override {
        outbox_.append(input.bytes.begin(), input.bytes.begin() + input.size);
        ledger_.Sent();
        Flush(channel);
        return outbox_.size() > kOutboxLimit ? Sent::NotRead : Sent::Yes;
    }
    bool Waiting() const override { return !outbox_.empty(); }
    void Flush(int channel) override;
    ModuleWords Hear(int channel) override;

private:
    void FollowGrabs();

    HeldScreen screen_;
    HeldScreen::Input input_;
    ModuleLoop loop_{*this};
    bool (*markRunning_)(Display* display) = nullptr;
    bool grabsHeld_ = false;
    ModuleLedger ledger_;  // what the module has said
    std::string outbox_;   // records not yet taken by the socket
};

int X11Hold::Run(const HolderStart& start) {
    SealHolderProcess();
    markRunning_ = start.anotherSaverRuns;
    if (!screen_.Open()) {
        start.sayNoDisplay();
        return 1;
    }
    // Another saver holds the screen already.
    if (start.anotherSaverRuns(screen_.Connection()) && !start.loginLock) return 0;
    // What a saver needs before it locks: the settings read whole (and kept
    // for the modules to come), and the means to hear of its module's end.
    const int settingsAtStart = start.sealSettings();
    if (settingsAtStart < 0 && !start.loginLock) {
        start.saySettingsUnreadable();
        return EXIT_CANNOT_LOCK;
    }
    if (!loop_.Prepare()) return EXIT_CANNOT_LOCK;
    screen_.Prepare();
    input_.key = [this](bool down, unsigned keycode, unsigned state) {
        x11::HolderRecord record = RecordOf(x11::ToModule::Key);
        record.down = down;
        record.keycode = keycode & 0xFF;
        record.state = state & 0xFFFF;
        loop_.Pass(InputOf(record));
    };
    input_.button = [this](bool down, unsigned button, int rootX, int rootY) {
        if (button < 1 || button > 0xFF) return;
        x11::HolderRecord record = RecordOf(x11::ToModule::Button);
        record.down = down;
        record.button = button;
        record.rootX = rootX;
        record.rootY = rootY;
        loop_.Pass(InputOf(record));
    };
    input_.motion = [this](int rootX, int rootY) {
        x11::HolderRecord record = RecordOf(x11::ToModule::Motion);
        record.rootX = rootX;
        record.rootY = rootY;
        loop_.Pass(InputOf(record));
    };
    const bool covered = screen_.Cover();
    if (screen_.ConnectionLost()) return loop_.Lost();
    if (!covered) {
        std::fputs("scurrimps: cannot grab the keyboard and mouse; not locking the screen\n", stderr);
        return EXIT_CANNOT_LOCK;
    }
    grabsHeld_ = true;
    screen_.TellCovered();
    return loop_.Run(settingsAtStart, start.loginLock);
}

// Another client had the server close our connection, and the window and
// the grabs went with it: they are taken again on a new one, the spare
// connection covering the screen meanwhile. The module drew in the old
// window; a new one starts at once, and the wrong attempts stand.
bool X11Hold::Hold() {
    if (!screen_.ConnectionLost()) return true;
    loop_.Restart("the X server closed the lock's connection");
    if (!screen_.Reconnect()) return false;
    markRunning_(screen_.Connection());  // held by this lock whatever it says
    grabsHeld_ = screen_.HoldsInput();
    loop_.StartNow();
    return true;
}

// The module gets the channel and the saver window, and a copy of the X
// authority in place of the holder's file, which may go meanwhile.
ModuleEnvironment X11Hold::ForModule(int channel, int settingsAtStart) {
    ModuleEnvironment environment;
    const KeptAuthority& authority = screen_.Authority();
    if (authority.Descriptor() >= 0) {
        environment.replaced = kAuthorityVariable;
        environment.entries.push_back(std::string(kAuthorityVariable) + "=" + authority.CopyPath());
        environment.kept = authority.Descriptor();
    }
    for (std::string& entry : hold::ModuleEntries(channel, screen_.SaverWindow(), settingsAtStart)) {
        environment.entries.push_back(std::move(entry));
    }
    return environment;
}

// As much of the outbox as the socket takes now, without waiting.
void X11Hold::Flush(int channel) {
    while (!outbox_.empty()) {
        const ssize_t sent = send(channel, outbox_.data(), outbox_.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (sent > 0) {
            outbox_.erase(0, static_cast<std::size_t>(sent));
        } else if (sent < 0 && errno == EINTR) {
            continue;
        } else {
            return;  // full, or broken: the channel's end tells
        }
    }
}

ModuleWords X11Hold::Hear(int channel) {
    ModuleWords words;
    std::uint8_t chunk[64 * x11::kChannelRecordSize];
    for (;;) {
        const ssize_t got = recv(channel, chunk, sizeof chunk, MSG_DONTWAIT);
        if (got > 0) {
            if (!ledger_.Take(chunk, static_cast<std::size_t>(got))) {
                words.condemned = "the module sent what is no record";
                return words;
            }
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        words.closed = !(got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
        break;
    }
    for (Window window : ledger_.NewWindows()) screen_.Trust(window);
    words.allRead = ledger_.AllRead();
    words.wrongAttempts = ledger_.WrongAttempts();
    words.unlocked = ledger_.Unlocked();
    return words;
}

void X11Hold::FollowGrabs() {
    const bool held = screen_.HoldsInput();
    if (held == grabsHeld_) return;
    grabsHeld_ = held;
    x11::HolderRecord record = RecordOf(x11::ToModule::Grabs);
    record.grabsHeld = held;
    loop_.Pass(InputOf(record));
}

}  // namespace

int RunHolder(const HolderStart& start) {
    X11Hold hold;
    return hold.Run(start);
}
