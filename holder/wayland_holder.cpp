// The holder on Wayland: the session (platform/wayland_hold) locks, covers
// every output with black and takes the seat; the module loop
// (module_loop.h) runs the modules. The module gets the outputs' pools, the
// keymap and the input over a seqpacket pair, and sends back what it has
// read, the pictures to show and each wrong password; a picture it could
// not have drawn ends it like any other fault. "Unlocked" unlocks the
// session.
//
// The holder reads no password, translates no key and draws nothing.
#include "holder/wayland_holder.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "holder/held_display.h"
#include "holder/module_loop.h"
#include "platform/hold/hold_protocol.h"
#include "platform/wayland_hold/held_channel.h"
#include "platform/wayland_hold/held_session.h"

namespace {

using wayland_hold::Record;
using wayland_hold::ToHolder;
using wayland_hold::ToModule;

constexpr int EXIT_CANNOT_LOCK = 2;
// Room in the socket for a burst of input while the module is busy.
constexpr int kChannelRoom = 1 << 20;

ModuleInput InputOf(const Record& record, int fd) {
    ModuleInput input;
    std::memcpy(input.bytes.data(), &record, sizeof record);
    input.size = sizeof record;
    input.fd = fd;
    const bool keyOrButton = record.kind == static_cast<std::uint8_t>(ToModule::Key) ||
                             record.kind == static_cast<std::uint8_t>(ToModule::Button);
    input.press = keyOrButton && record.flags != 0;
    input.release = keyOrButton && record.flags == 0;
    input.which = static_cast<std::uint32_t>(record.kind) << 24 | (record.value[0] & 0xFFFFFF);
    return input;
}

class WaylandHold final : public HeldDisplay {
public:
    int Run(const WaylandHolderStart& start);

    int Descriptor() const override { return session_.Descriptor(); }
    std::optional<int> BeforeSleep(int timeout) override {
        if (const std::optional<std::uint32_t> due = session_.Due()) {
            const int untilDue = std::max(0, static_cast<std::int32_t>(*due - Now()));
            timeout = timeout < 0 ? untilDue : std::min(timeout, untilDue);
        }
        if (!session_.BeforeSleep()) return std::nullopt;
        return timeout;
    }
    bool AfterSleep(bool readable) override { return session_.AfterSleep(readable); }
    std::string LostReason() const override { return session_.LostReason(); }
    void Release() override { session_.Unlock(); }

    int ChannelType() const override { return SOCK_SEQPACKET; }
    ModuleInput Hello(const Greeting& greeting) override {
        Record hello;
        hello.kind = static_cast<std::uint8_t>(ToModule::Hello);
        hello.flags = 1;
        hello.value[0] = greeting.wrongAttempts;
        hello.value[1] = greeting.sinceWrongMs;
        return InputOf(hello, -1);
    }
    // each output's picture, the keymap, the modifiers and the repeat rate
    void Introduce() override { session_.Greet(); }
    ModuleEnvironment ForModule(int channel, int settingsAtStart) override {
        ModuleEnvironment environment;
        environment.entries = hold::WaylandModuleEntries(channel, settingsAtStart);
        return environment;
    }
    void ModuleStarting(int channel) override {
        setsockopt(channel, SOL_SOCKET, SO_SNDBUF, &kChannelRoom, sizeof kChannelRoom);
        sent_ = read_ = 0;
        unlocked_ = false;
        wrongAttempts_ = 0;
    }
    void ModuleEnded() override { session_.Blacken(); }
    Sent Send(int channel, const ModuleInput& input) override;
    ModuleWords Hear(int channel) override;

private:
    static std::uint32_t Now();
    bool Take(const Record& record);

    wayland_hold::HeldSession session_;
    ModuleLoop loop_{*this};
    // what the module has said
    std::uint32_t sent_ = 0;
    std::uint32_t read_ = 0;
    unsigned wrongAttempts_ = 0;
    bool unlocked_ = false;
};

std::uint32_t WaylandHold::Now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

int WaylandHold::Run(const WaylandHolderStart& start) {
    SealHolderProcess();
    if (!session_.Open()) {
        const char* name = std::getenv("WAYLAND_DISPLAY");
        std::fprintf(stderr, "scurrimps: cannot connect to the Wayland compositor \"%s\"\n", name ? name : "");
        return 1;
    }
    if (start.anotherSaverRuns(session_.CompositorIdentity()) && !start.loginLock) return 0;
    const int settingsAtStart = start.sealSettings();
    if (settingsAtStart < 0 && !start.loginLock) {
        std::fputs("scurrimps: control.ini cannot be read (not a regular file, unreadable or too large); "
                   "not locking the screen\n",
                   stderr);
        return EXIT_CANNOT_LOCK;
    }
    if (!loop_.Prepare()) return EXIT_CANNOT_LOCK;
    // a press while the compositor locks is kept for the module, as one
    // while no module runs: the first key brings the prompt
    session_.SetSink([this](const Record& record, int fd) { loop_.Pass(InputOf(record, fd)); });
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
    case wayland_hold::HeldSession::LockResult::Lost: return loop_.Lost();
    }
    if (start.locked != nullptr) start.locked();
    return loop_.Run(settingsAtStart, start.loginLock);
}

WaylandHold::Sent WaylandHold::Send(int channel, const ModuleInput& input) {
    Record record;
    std::memcpy(&record, input.bytes.data(), sizeof record);
    const bool motion = record.kind == static_cast<std::uint8_t>(ToModule::Motion);
    if (!wayland_hold::Send(channel, record, input.fd, motion ? 0 : 50)) {
        // a busy module may miss a movement of the pointer; one that takes
        // no key or picture any more is ended
        return motion ? Sent::Dropped : Sent::NotRead;
    }
    ++sent_;
    return Sent::Yes;
}

ModuleWords WaylandHold::Hear(int channel) {
    ModuleWords words;
    for (;;) {
        int fd = -1;
        bool closed = false;
        const std::optional<Record> record = wayland_hold::Receive(channel, &fd, &closed);
        if (fd >= 0) {
            close(fd);
            words.condemned = "the module sent a descriptor";
            return words;
        }
        if (closed) {
            words.closed = true;
            break;
        }
        if (!record) break;
        if (!Take(*record)) {
            words.condemned = "the module sent what is no record";
            return words;
        }
    }
    words.allRead = read_ == sent_;
    words.wrongAttempts = wrongAttempts_;
    words.unlocked = unlocked_;
    return words;
}

bool WaylandHold::Take(const Record& record) {
    switch (static_cast<ToHolder>(record.kind)) {
    case ToHolder::Read:
        if (record.value[0] > sent_ || record.value[0] < read_) return false;
        read_ = record.value[0];
        return true;
    case ToHolder::Frame: return session_.TakeFrame(record);
    case ToHolder::Damage: return session_.TakeDamage(record);
    case ToHolder::Cursor: return session_.TakeCursor(record);
    case ToHolder::WrongAttempt:
        wrongAttempts_ = std::max(wrongAttempts_, static_cast<unsigned>(record.value[0]));
        return true;
    case ToHolder::Unlocked:
        unlocked_ = true;
        return true;
    }
    return false;
}

}  // namespace

int RunWaylandHolder(const WaylandHolderStart& start) {
    WaylandHold hold;
    return hold.Run(start);
}
