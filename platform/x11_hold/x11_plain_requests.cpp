#include "platform/x11_hold/x11_plain_requests.h"

#include <X11/Xlibint.h>
#include <X11/Xproto.h>

#include <cstddef>

namespace x11 {

namespace {

// Sends a request that makes a resource the way Xlib's own calls do, and
// gives the new resource's id; fill sets the request's fields.
template <class Request, class Fill>
XID SendCreate(Display* dpy, CARD8 opcode, std::size_t size, Fill fill) {
    LockDisplay(dpy);
    auto* request = static_cast<Request*>(_XGetRequest(dpy, opcode, size));
    const XID id = XAllocID(dpy);
    fill(*request, id);
    UnlockDisplay(dpy);
    SyncHandle();
    return id;
}

}  // namespace

// The request that XCreatePixmap sends.
Pixmap CreatePlainBitmap(Display* dpy, Drawable screen, unsigned width, unsigned height) {
    return SendCreate<xCreatePixmapReq>(
        dpy, X_CreatePixmap, sz_xCreatePixmapReq, [&](xCreatePixmapReq& request, XID id) {
            request.pid = id;
            request.drawable = screen;
            request.depth = 1;
            request.width = static_cast<CARD16>(width);
            request.height = static_cast<CARD16>(height);
        });
}

// Or-ing the image onto a cleared bitmap draws the same as copying it, and
// Xlib offers only plain copies to libXcursor.
void PutPlainBitmap(Display* dpy, Pixmap bitmap, GC gc, XImage* image) {
    XGCValues saved{};
    XGetGCValues(dpy, gc, GCFunction, &saved);
    const auto width = static_cast<unsigned>(image->width);
    const auto height = static_cast<unsigned>(image->height);
    XSetFunction(dpy, gc, GXclear);
    XFillRectangle(dpy, bitmap, gc, 0, 0, width, height);
    XSetFunction(dpy, gc, GXor);
    XPutImage(dpy, bitmap, gc, image, 0, 0, 0, 0, width, height);
    XSetFunction(dpy, gc, saved.function);
}

Cursor CreateBlankCursor(Display* dpy, Drawable screen) {
    const Pixmap blank = CreatePlainBitmap(dpy, screen, 1, 1);
    XGCValues values{};
    values.function = GXclear;
    GC gc = XCreateGC(dpy, blank, GCFunction, &values);
    XFillRectangle(dpy, blank, gc, 0, 0, 1, 1);
    XFreeGC(dpy, gc);

    // The request that XCreatePixmapCursor sends: black on black, all masked.
    const Cursor cursor = SendCreate<xCreateCursorReq>(
        dpy, X_CreateCursor, sz_xCreateCursorReq, [&](xCreateCursorReq& request, XID id) {
            request.cid = id;
            request.source = request.mask = blank;
            request.foreRed = request.foreGreen = request.foreBlue = 0;
            request.backRed = request.backGreen = request.backBlue = 0;
            request.x = request.y = 0;
        });
    XFreePixmap(dpy, blank);
    return cursor;
}

}  // namespace x11
