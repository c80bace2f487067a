// What a module process has told its holder: how much of its input it has
// read, the windows of its own it has named, its wrong passwords, and
// whether it said "unlocked". Fed the bytes as they come from the channel;
// anything that is no record, or a count of more records read than were
// sent, condemns the module. Pure, so that it can be fuzzed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

#include "platform/hold/x11_module_channel.h"

// Windows are X ids, 32 bits on the wire.
class ModuleLedger {
public:
    // False when the module is to be ended for what it sent.
    bool Take(const std::uint8_t* bytes, std::size_t count);
    void Sent() { ++sent_; }

    std::uint32_t SentCount() const { return sent_; }
    bool AllRead() const { return read_ == sent_; }
    const std::set<std::uint32_t>& Windows() const { return windows_; }
    // The windows named since the last call.
    std::vector<std::uint32_t> NewWindows();
    unsigned WrongAttempts() const { return wrongAttempts_; }
    bool Unlocked() const { return unlocked_; }

private:
    bool TakeRecord(const x11::ModuleRecord& record);

    x11::RecordReader reader_;
    std::uint32_t sent_ = 0;
    std::uint32_t read_ = 0;
    std::set<std::uint32_t> windows_;
    std::vector<std::uint32_t> newWindows_;
    unsigned wrongAttempts_ = 0;
    bool unlocked_ = false;
    bool condemned_ = false;
};
