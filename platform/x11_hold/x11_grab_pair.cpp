#include "platform/x11_hold/x11_grab_pair.h"

#include <X11/Xlibint.h>
#include <X11/Xproto.h>

#include <cstdint>

namespace x11 {
namespace {

struct KeyboardAnswer {
    std::uint64_t sequence = 0;
    bool granted = false;
};

// Xlib hands each reply that no call waits for to its handlers in turn; this
// one takes the keyboard grab's and no other. An error is no reply: it goes
// to the error handler, and the grab stays refused.
Bool TakeKeyboardAnswer(Display* dpy, xReply* reply, char*, int, XPointer data) {
    auto* answer = reinterpret_cast<KeyboardAnswer*>(data);
    if (reply->generic.type != X_Reply || X_DPY_GET_LAST_REQUEST_READ(dpy) != answer->sequence) return False;
    answer->granted = reply->grabKeyboard.status == GrabSuccess;
    return True;  // a grab's reply is the 32 bytes alone: nothing more to read
}

}  // namespace

GrabAnswers GrabKeyboardAndPointer(Display* dpy, Window window, unsigned int pointerEvents) {
    LockDisplay(dpy);
    // What is buffered goes first, on its own: sent while the handler is in
    // place, each of those requests would be read for an answer, one read
    // of the connection each.
    _XSend(dpy, nullptr, 0);
    xGrabKeyboardReq* keyboard = nullptr;
    GetReq(GrabKeyboard, keyboard);
    keyboard->ownerEvents = False;
    keyboard->grabWindow = window;
    keyboard->time = CurrentTime;
    keyboard->pointerMode = GrabModeAsync;
    keyboard->keyboardMode = GrabModeAsync;
    KeyboardAnswer keyboardAnswer{X_DPY_GET_REQUEST(dpy)};
    // In place before the request is sent: only then does Xlib read its
    // answer for the handlers instead of leaving it unread.
    _XAsyncHandler handler{dpy->async_handlers, TakeKeyboardAnswer, reinterpret_cast<XPointer>(&keyboardAnswer)};
    dpy->async_handlers = &handler;

    xGrabPointerReq* pointer = nullptr;
    GetReq(GrabPointer, pointer);
    pointer->ownerEvents = True;
    pointer->grabWindow = window;
    pointer->eventMask = static_cast<CARD16>(pointerEvents);
    pointer->pointerMode = GrabModeAsync;
    pointer->keyboardMode = GrabModeAsync;
    pointer->confineTo = None;
    pointer->cursor = None;
    pointer->time = CurrentTime;
    xGrabPointerReply pointerReply{};
    // Sends both and waits for the second answer, taking the first on the way.
    const bool pointerAnswered = _XReply(dpy, reinterpret_cast<xReply*>(&pointerReply), 0, xTrue) != 0;
    DeqAsyncHandler(dpy, &handler);
    UnlockDisplay(dpy);
    SyncHandle();
    return {keyboardAnswer.granted, pointerAnswered && pointerReply.status == GrabSuccess};
}

}  // namespace x11
