// Icons: the system's four message icons, drawn in code, 32 x 32.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace platform {

constexpr int kIconSize = 32;

// The icon's pixels, rows from the top, 0x00RRGGBB, 0xFF000000 set where the
// icon is transparent; false for a bad handle.
bool IconPixels(HICON icon, const std::uint32_t** pixels, int* width, int* height);

}  // namespace platform
