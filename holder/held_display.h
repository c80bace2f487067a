// What the module loop (module_loop.h) asks of a display system's side of
// the holder: its connection, which holds the screen and brings the input,
// and the module's channel in that system's records. holder.cpp is the X11
// side, wayland_holder.cpp the Wayland side; the restart policy is the
// loop's alone.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One record for the module, already in the display system's encoding.
struct ModuleInput {
    std::array<std::uint8_t, 32> bytes{};
    std::uint8_t size = 0;
    int fd = -1;         // lent, sent beside the record; -1 none
    bool press = false;  // a key or button going down: what brings the prompt back
    bool release = false;   // one going up
    std::uint32_t which = 0;  // which key or button, to pair a release with its press
};

// What a new module is told first.
struct Greeting {
    unsigned wrongAttempts = 0;
    std::uint32_t sinceWrongMs = 0;  // since the last one
};

// What a module has said so far, as the display read it from the channel.
struct ModuleWords {
    const char* condemned = nullptr;  // why it is to be ended for what it sent; nullptr when it is not
    bool closed = false;              // its end of the channel is gone
    bool allRead = false;             // it has read every record sent to it
    unsigned wrongAttempts = 0;
    bool unlocked = false;
};

// Where a module's environment differs from the holder's.
struct ModuleEnvironment {
    std::vector<std::string> entries;  // added: the protocol's and any replaced
    std::string replaced;              // a variable of the holder's left out ("" none)
    int kept = -1;                     // a descriptor it keeps besides the channel and settings
};

class HeldDisplay {
public:
    virtual ~HeldDisplay() = default;

    // The connection. Hold: at the top of each turn, the screen still
    // held, taken again if it was taken away; false when lost for good.
    virtual bool Hold() { return true; }
    virtual int Descriptor() const = 0;
    // Before a sleep of timeout ms (-1 none): the display's own work, and
    // the timeout shortened to its next moment; nothing when lost for good.
    virtual std::optional<int> BeforeSleep(int timeout) = 0;
    // After it: the events handed on; false when lost for good.
    virtual bool AfterSleep(bool readable) = 0;
    // After the module's words and its end were taken in, each turn.
    virtual void AfterModule() {}
    // The holder's one line when the connection is lost.
    virtual std::string LostReason() const = 0;
    // The right password was given: the screen and input given back.
    virtual void Release() = 0;

    // The module's channel. Its socket type, and what a new module is told
    // before its first turn (sent through ModuleLoop::Pass but Hello).
    virtual int ChannelType() const = 0;
    virtual ModuleInput Hello(const Greeting& greeting) = 0;
    virtual void Introduce() {}
    virtual ModuleEnvironment ForModule(int channel, int settingsAtStart) = 0;
    // A module starts on channel, or has ended: black again, nothing of its own kept.
    virtual void ModuleStarting(int channel) = 0;
    virtual void ModuleEnded() = 0;

    enum class Sent { Yes, Dropped, NotRead };
    // Dropped: a pointer movement a busy module may miss; NotRead: it takes
    // no more, and is ended.
    virtual Sent Send(int channel, const ModuleInput& input) = 0;
    // Records waiting for the socket to take them, and a try to send them.
    virtual bool Waiting() const { return false; }
    virtual void Flush(int /*channel*/) {}
    // What the channel has now, without waiting.
    virtual ModuleWords Hear(int channel) = 0;
};
