// A lock's module process's end of the channel to its holder: the greeting
// that opens it, every later record handed on in order, and each time some
// were read, how many in all, which the holder takes for the module's sign
// of life. The module's own words go the other way.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/hold/x11_module_channel.h"

namespace x11 {

class HolderLink {
public:
    // Waits up to five seconds for the holder's greeting on fd, which the
    // holder wrote before it started this process. False when none came
    // whole; the link stays closed then.
    bool Open(int fd);
    bool IsOpen() const { return fd_ >= 0; }
    // -1 until it is open.
    int Descriptor() const { return fd_; }
    // The greeting: the grabs held then, the wrong attempts so far.
    const HolderRecord& Greeting() const { return greeting_; }
    // Records read from the socket already, which wake no poll.
    bool HasRecord() const { return reader_.HasRecord(); }
    // Reads what the channel has now, hands each record to deliver, then
    // tells the holder how many it has read. Nullptr, or why the link is
    // over: the holder gone, or bytes that are no record (nothing after
    // them is handed on).
    const char* Serve(const std::function<void(const HolderRecord&)>& deliver);
    // False when it could not be sent.
    bool Tell(const ModuleRecord& record) const;

private:
    int fd_ = -1;
    RecordReader reader_;
    std::uint32_t read_ = 0;
    HolderRecord greeting_;
};

}  // namespace x11
