// The four dialog templates, in dialog units.
#include "resources/module_parts.h"

const DialogTemplate moduleDialogs[] = {
    {0, 0, 0, 0, 0, 0, nullptr, nullptr, 0, nullptr, 0},  // placeholder until the templates land
};
const std::size_t moduleDialogCount = 0;
