#include "platform/hold/x11_module_channel.h"

#include <errno.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace x11 {
namespace {

// Key and button flags.
constexpr std::uint8_t kDown = 1;

// Bytes 0 kind, 1 flags, 2-3 a 16-bit value, 4-7, 8-11 and 12-15 32-bit ones,
// little-endian; whatever a record does not use is zero.
void Put16(ChannelBytes& bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<std::uint8_t>(value);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}
void Put32(ChannelBytes& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}
std::uint16_t Get16(const std::uint8_t* bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}
std::uint32_t Get32(const std::uint8_t* bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | bytes[at + i];
    return value;
}
bool ZeroFrom(const std::uint8_t* bytes, std::size_t at) {
    for (std::size_t i = at; i < kChannelRecordSize; ++i) {
        if (bytes[i] != 0) return false;
    }
    return true;
}

}  // namespace

ChannelBytes Encode(const HolderRecord& record) {
    ChannelBytes bytes{};
    bytes[0] = static_cast<std::uint8_t>(record.kind);
    switch (record.kind) {
    case ToModule::Hello:
        bytes[1] = record.grabsHeld ? 1 : 0;
        Put16(bytes, 2, record.wrongAttempts);
        Put32(bytes, 4, record.sinceWrongMs);
        break;
    case ToModule::Grabs: bytes[1] = record.grabsHeld ? 1 : 0; break;
    case ToModule::Key:
        bytes[1] = record.down ? kDown : 0;
        Put16(bytes, 2, static_cast<std::uint16_t>(record.keycode));
        Put32(bytes, 4, record.state);
        break;
    case ToModule::Button:
        bytes[1] = record.down ? kDown : 0;
        Put16(bytes, 2, static_cast<std::uint16_t>(record.button));
        [[fallthrough]];
    case ToModule::Motion:
        Put32(bytes, 4, static_cast<std::uint32_t>(record.rootX));
        Put32(bytes, 8, static_cast<std::uint32_t>(record.rootY));
        break;
    }
    return bytes;
}

ChannelBytes Encode(const ModuleRecord& record) {
    ChannelBytes bytes{};
    bytes[0] = static_cast<std::uint8_t>(record.kind);
    Put32(bytes, 4, record.value);
    return bytes;
}

std::optional<HolderRecord> DecodeHolderRecord(const std::uint8_t* bytes) {
    HolderRecord record;
    const std::uint8_t flags = bytes[1];
    switch (bytes[0]) {
    case static_cast<std::uint8_t>(ToModule::Hello):
        if (flags > 1 || !ZeroFrom(bytes, 8)) return std::nullopt;
        record.kind = ToModule::Hello;
        record.grabsHeld = flags != 0;
        record.wrongAttempts = Get16(bytes, 2);
        record.sinceWrongMs = Get32(bytes, 4);
        return record;
    case static_cast<std::uint8_t>(ToModule::Grabs):
        if (flags > 1 || !ZeroFrom(bytes, 2)) return std::nullopt;
        record.kind = ToModule::Grabs;
        record.grabsHeld = flags != 0;
        return record;
    case static_cast<std::uint8_t>(ToModule::Key):
        if (flags > kDown || Get16(bytes, 2) < 8 || Get16(bytes, 2) > 0xFF || Get32(bytes, 4) > 0xFFFF ||
            !ZeroFrom(bytes, 8)) {
            return std::nullopt;
        }
        record.kind = ToModule::Key;
        record.down = flags != 0;
        record.keycode = Get16(bytes, 2);
        record.state = Get32(bytes, 4);
        return record;
    case static_cast<std::uint8_t>(ToModule::Button):
        if (flags > kDown || Get16(bytes, 2) < 1 || Get16(bytes, 2) > 0xFF) return std::nullopt;
        record.kind = ToModule::Button;
        record.button = Get16(bytes, 2);
        record.down = flags != 0;
        break;
    case static_cast<std::uint8_t>(ToModule::Motion):
        if (flags != 0 || Get16(bytes, 2) != 0) return std::nullopt;
        record.kind = ToModule::Motion;
        break;
    default: return std::nullopt;
    }
    // a pointer inside the 16-bit coordinates of the X protocol
    const auto x = static_cast<std::int32_t>(Get32(bytes, 4)), y = static_cast<std::int32_t>(Get32(bytes, 8));
    if (!ZeroFrom(bytes, 12) || x < -32768 || x > 32767 || y < -32768 || y > 32767) return std::nullopt;
    record.rootX = x;
    record.rootY = y;
    return record;
}

std::optional<ModuleRecord> DecodeModuleRecord(const std::uint8_t* bytes) {
    if (bytes[0] < static_cast<std::uint8_t>(ToHolder::Read) ||
        bytes[0] > static_cast<std::uint8_t>(ToHolder::Unlocked)) {
        return std::nullopt;
    }
    for (std::size_t i : {1, 2, 3}) {
        if (bytes[i] != 0) return std::nullopt;
    }
    if (!ZeroFrom(bytes, 8)) return std::nullopt;
    ModuleRecord record;
    record.kind = static_cast<ToHolder>(bytes[0]);
    record.value = Get32(bytes, 4);
    if (record.kind == ToHolder::Unlocked && record.value != 0) return std::nullopt;
    if (record.kind == ToHolder::OwnWindow && record.value == 0) return std::nullopt;
    return record;
}

void RecordReader::Append(const std::uint8_t* bytes, std::size_t count) {
    if (consumed_ > 0) {
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(consumed_));
        consumed_ = 0;
    }
    buffer_.insert(buffer_.end(), bytes, bytes + count);
}

const std::uint8_t* RecordReader::Next() {
    if (buffer_.size() - consumed_ < kChannelRecordSize) return nullptr;
    const std::uint8_t* record = buffer_.data() + consumed_;
    consumed_ += kChannelRecordSize;
    return record;
}

bool ReadAvailable(int fd, RecordReader* reader) {
    std::uint8_t chunk[64 * kChannelRecordSize];
    for (;;) {
        const ssize_t got = recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
        if (got > 0) {
            reader->Append(chunk, static_cast<std::size_t>(got));
            continue;
        }
        if (got == 0) return false;
        if (errno == EINTR) continue;
        return errno == EAGAIN || errno == EWOULDBLOCK;
    }
}

bool WriteRecord(int fd, const ChannelBytes& bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t sent =
            send(fd, bytes.data() + written, bytes.size() - written, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent > 0) {
            written += static_cast<std::size_t>(sent);
        } else if (sent < 0 && errno == EINTR) {
            continue;
        } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && written > 0) {
            // the rest of a record begun; a full socket with nothing begun
            // is a reader that no longer reads
            pollfd out{fd, POLLOUT, 0};
            if (poll(&out, 1, 50) <= 0) return false;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace x11
