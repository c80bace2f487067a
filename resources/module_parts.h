// The parts of the module definition that live in files of their own.
#pragma once

#include <cstddef>

#include "platform/module.h"

extern const BitmapResource moduleBitmaps[];
extern const std::size_t moduleBitmapCount;
extern const DialogTemplate moduleDialogs[];
extern const std::size_t moduleDialogCount;
extern const HelpFileResource moduleHelpFiles[];
extern const std::size_t moduleHelpFileCount;
