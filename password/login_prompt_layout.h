// The login lock's prompt made to hold its own text: its description names
// the user, and a long name wraps onto more lines than the module's text.
#pragma once

#include "platform/types.h"

// Fits the description to its text, kept off the prompt's right edge by the
// icon's margin on the left and clear of the password's label by half a
// line; everything from the label down moves down and the prompt grows as
// far as the text needs. The prompt is centred after it.
void FitLoginDescription(HWND dialog);
