// The headless hooks on the module's bitmap resources; the core keeps them.
#include "platform/core/kernel/kernel_internal.h"
#include "platform/headless/headless.h"

namespace headless {

void OverrideBitmapResource(const char* name, std::vector<std::uint8_t> dib) {
    platform::OverrideBitmap(name, std::move(dib));
}

void RemoveBitmapResource(const char* name) { platform::HideBitmap(name); }

}  // namespace headless
