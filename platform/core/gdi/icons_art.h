// The pictures of the system icons.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/types.h"

namespace platform {

// 32 x 32 pixels of the system icon id (IDI_...), rows from the top,
// 0x00RRGGBB with 0xFF000000 for transparent; empty for an unknown id.
std::vector<std::uint32_t> PaintSystemIcon(WORD id);

}  // namespace platform
