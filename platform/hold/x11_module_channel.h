// The channel between the holder of a lock and its module process: a
// socket pair made by the holder, the only way in for the module's words.
// Records of a fixed size each way; what does not parse ends the module.
//
// holder to module: Hello first (grabs held, the wrong attempts so far and
// how long ago the last one was), then the input the grabs bring, as the
// server told it (key codes and modifier state, buttons, the pointer in the
// root's pixels), and each change of the grabs.
// module to holder: how many records it has read (its sign of life), each
// window of its own it is about to show inside the saver window, each wrong
// password, and at last that the right password was given.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace x11 {

constexpr std::size_t kChannelRecordSize = 16;

enum class ToModule : std::uint8_t { Hello = 1, Key, Button, Motion, Grabs };
enum class ToHolder : std::uint8_t { Read = 1, OwnWindow, WrongAttempt, Unlocked };

struct HolderRecord {
    ToModule kind = ToModule::Hello;
    bool grabsHeld = false;              // Hello, Grabs
    std::uint16_t wrongAttempts = 0;     // Hello
    std::uint32_t sinceWrongMs = 0;      // Hello
    bool down = false;                   // Key, Button
    unsigned keycode = 0;                // Key: 8 to 255
    unsigned state = 0;                  // Key: the modifiers and buttons held, 16 bits
    unsigned button = 0;                 // Button: 1 to 255
    int rootX = 0, rootY = 0;            // Button, Motion
};

struct ModuleRecord {
    ToHolder kind = ToHolder::Read;
    std::uint32_t value = 0;  // Read: records read in all; OwnWindow: its id; WrongAttempt: count
};

using ChannelBytes = std::array<std::uint8_t, kChannelRecordSize>;

ChannelBytes Encode(const HolderRecord& record);
ChannelBytes Encode(const ModuleRecord& record);
// Nothing when the bytes are no record of that side.
std::optional<HolderRecord> DecodeHolderRecord(const std::uint8_t* bytes);
std::optional<ModuleRecord> DecodeModuleRecord(const std::uint8_t* bytes);

// Bytes as they come from a stream socket, cut into whole records.
class RecordReader {
public:
    void Append(const std::uint8_t* bytes, std::size_t count);
    // The next whole record's bytes, or nullptr until one is complete.
    const std::uint8_t* Next();
    // A whole record is waiting, read from the socket already.
    bool HasRecord() const { return buffer_.size() - consumed_ >= kChannelRecordSize; }

private:
    std::vector<std::uint8_t> buffer_;
    std::size_t consumed_ = 0;
};

// Reads what the descriptor has now without waiting: false when the other
// side has closed it or it failed.
bool ReadAvailable(int fd, RecordReader* reader);
// The whole record, without waiting for a reader that has stopped reading:
// false when it could not be sent.
bool WriteRecord(int fd, const ChannelBytes& bytes);

}  // namespace x11
