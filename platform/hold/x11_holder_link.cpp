#include "platform/hold/x11_holder_link.h"

#include <poll.h>

#include <optional>

namespace x11 {

bool HolderLink::Open(int fd) {
    if (fd < 0) return false;
    pollfd hello{fd, POLLIN, 0};
    if (poll(&hello, 1, 5000) != 1 || !ReadAvailable(fd, &reader_)) return false;
    const std::uint8_t* bytes = reader_.Next();
    const std::optional<HolderRecord> record = bytes ? DecodeHolderRecord(bytes) : std::nullopt;
    if (!record || record->kind != ToModule::Hello) return false;
    greeting_ = *record;
    read_ = 1;
    fd_ = fd;
    return true;
}

const char* HolderLink::Serve(const std::function<void(const HolderRecord&)>& deliver) {
    if (!ReadAvailable(fd_, &reader_)) return "the holder is gone";
    const std::uint32_t before = read_;
    while (const std::uint8_t* bytes = reader_.Next()) {
        const std::optional<HolderRecord> record = DecodeHolderRecord(bytes);
        if (!record) return "the holder sent what is no record";
        ++read_;
        deliver(*record);
    }
    if (read_ != before) Tell(ModuleRecord{ToHolder::Read, read_});
    return nullptr;
}

bool HolderLink::Tell(const ModuleRecord& record) const { return WriteRecord(fd_, Encode(record)); }

}  // namespace x11
