// What the unlock prompt shares with the login lock's part of it.
#pragma once

#include "platform/types.h"

// Runs the wrong-password notice modally over the prompt; it is not shown
// when its procedure instance cannot be made.
void ShowWrongPasswordNotice(HWND prompt);
