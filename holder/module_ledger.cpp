/*
 * Turns the channel's bytes into records and the running totals that the holder asks for. Take
 * feeds the reader and passes each decoded record to TakeRecord; the first one refused sets
 * condemned_, and from then on all input is turned away unread.
 */
#include "holder/module_ledger.h"

#include <algorithm>

namespace {

// More windows than any run of the dialogs makes: a module naming more is
// not the module.
constexpr std::size_t kMostWindows = 256;

}  // namespace

bool ModuleLedger::Take(const std::uint8_t* bytes, std::size_t count) {
    if (condemned_) return false;
    reader_.Append(bytes, count);
    while (const std::uint8_t* record = reader_.Next()) {
        const std::optional<x11::ModuleRecord> decoded = x11::DecodeModuleRecord(record);
        if (!decoded || !TakeRecord(*decoded)) {
            condemned_ = true;
            return false;
        }
    }
    return true;
}

bool ModuleLedger::TakeRecord(const x11::ModuleRecord& record) {
    switch (record.kind) {
    case x11::ToHolder::Read:
        // The count is a running total that may stand still but not fall: with 5 sent and 3 read,
        // 3 to 5 pass, while 2 or 6 condemns the module.
        if (record.value > sent_ || record.value < read_) return false;
        read_ = record.value;
        return true;
    case x11::ToHolder::OwnWindow:
        // Tested before the insert, so once 256 windows are held even a repeated one is refused.
        if (windows_.size() >= kMostWindows) return false;
        // A window named twice is queued for NewWindows only once.
        if (windows_.insert(record.value).second) newWindows_.push_back(record.value);
        return true;
    case x11::ToHolder::WrongAttempt:
        // a count only grows; the holder keeps the largest
        wrongAttempts_ = std::max(wrongAttempts_, static_cast<unsigned>(record.value));
        return true;
    case x11::ToHolder::Unlocked:
        unlocked_ = true;
        return true;
    }
    return false;
}

std::vector<std::uint32_t> ModuleLedger::NewWindows() {
    std::vector<std::uint32_t> named;
    named.swap(newWindows_);
    return named;
}
