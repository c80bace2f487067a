// Placeholder until the sprite images are embedded at build time.
#include "resources/module_parts.h"

const BitmapResource moduleBitmaps[] = {{"", nullptr, 0}};
const std::size_t moduleBitmapCount = 0;
