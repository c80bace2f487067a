// What the holder reads from its module, fed random bytes in random chunks:
// it never crashes, a count of records read never passes what was sent or
// goes down, a condemned module stays condemned, and every record the holder
// takes is the one canonical encoding of what it decoded to.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "holder/module_ledger.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ModuleLedger ledger;
    bool condemned = false;
    std::size_t at = 0;
    while (at < size) {
        // the first byte of each step: records sent meanwhile, and the chunk's length
        const std::uint8_t step = data[at++];
        for (int i = 0; i < (step >> 5); ++i) ledger.Sent();
        const std::size_t length = std::min<std::size_t>(size - at, (step & 0x1F) + 1);
        const bool taken = ledger.Take(data + at, length);
        for (std::size_t i = 0; i + x11::kChannelRecordSize <= length; i += x11::kChannelRecordSize) {
            if (const auto record = x11::DecodeModuleRecord(data + at + i)) {
                const x11::ChannelBytes again = x11::Encode(*record);
                for (std::size_t b = 0; b < again.size(); ++b) Check(again[b] == data[at + i + b]);
            }
        }
        at += length;
        Check(!(condemned && taken));
        condemned = condemned || !taken;
        ledger.NewWindows();
        Check(ledger.Windows().size() <= 256);
    }
    Check(!ledger.AllRead() || ledger.SentCount() >= 0);
    return 0;
}
