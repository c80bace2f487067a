// The record of message boxes: the core tells whoever keeps it (the headless
// backend); and whether boxes answer at once instead of waiting for the user.
#include "platform/core/user/user_internal.h"

namespace platform {
namespace {

MessageBoxObserver observer = nullptr;
bool answerAtOnce = false;

}  // namespace

void SetMessageBoxObserver(MessageBoxObserver newObserver) { observer = newObserver; }

void NoteMessageBox(HWND owner, const char* text, const char* caption, UINT type) {
    if (observer != nullptr) observer(owner, text != nullptr ? text : "", caption != nullptr ? caption : "", type);
}

bool MessageBoxesAnswerAtOnce() { return answerAtOnce; }

void SetMessageBoxesAnswerAtOnce(bool atOnce) { answerAtOnce = atOnce; }

}  // namespace platform
