// The login lock's prompt and notice made to hold their own text: the
// prompt's description names the user, and a long name wraps onto more lines
// than the module's text; the notice may say why a check failed.
#pragma once

#include "platform/types.h"

// Fits the description to its text, kept off the prompt's right edge by the
// icon's margin on the left and clear of the password's label by half a
// line; everything from the label down moves down and the prompt grows as
// far as the text needs. The prompt is centred after it.
void FitLoginDescription(HWND dialog);
// The same for the wrong-password notice's text, above its OK.
void FitLoginNotice(HWND notice);
