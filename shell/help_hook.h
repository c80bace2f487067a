// The F1 message-filter hook, exported by the module: F1 in any of the
// program's dialogs becomes a help request to that dialog's top-level window.
#pragma once

#include "platform/types.h"

LRESULT HELPMESSAGEFILTERHOOKFUNCTION(int code, WPARAM wParam, LPARAM lParam);
