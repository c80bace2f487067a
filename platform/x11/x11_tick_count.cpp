/*
 * Sums clock and process offset in 64 bits; the cast wraps the count modulo 2^32.
 */
#include "platform/x11/x11_tick_count.h"

namespace x11 {

std::uint32_t TickCountAt(std::uint64_t monotonicMs, std::uint32_t processId) {
    return static_cast<std::uint32_t>(monotonicMs +
                                      static_cast<std::uint64_t>(processId) * kTickStartPerProcess);
}

}  // namespace x11
