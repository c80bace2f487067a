#include "platform/x11/x11_plain_requests.h"

#include <X11/Xlibint.h>
#include <X11/Xproto.h>

namespace x11 {

// The request as XCreatePixmap sends it (Xlib's macros name the display dpy).
Pixmap CreatePlainBitmap(Display* dpy, Drawable screen, unsigned width, unsigned height) {
    LockDisplay(dpy);
    xCreatePixmapReq* request;
    GetReq(CreatePixmap, request);
    const Pixmap bitmap = XAllocID(dpy);
    request->pid = bitmap;
    request->drawable = screen;
    request->depth = 1;
    request->width = static_cast<CARD16>(width);
    request->height = static_cast<CARD16>(height);
    UnlockDisplay(dpy);
    SyncHandle();
    return bitmap;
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

    // The request as XCreatePixmapCursor sends it; black on black, all masked.
    LockDisplay(dpy);
    xCreateCursorReq* request;
    GetReq(CreateCursor, request);
    const Cursor cursor = XAllocID(dpy);
    request->cid = cursor;
    request->source = blank;
    request->mask = blank;
    request->foreRed = request->foreGreen = request->foreBlue = 0;
    request->backRed = request->backGreen = request->backBlue = 0;
    request->x = request->y = 0;
    UnlockDisplay(dpy);
    SyncHandle();
    XFreePixmap(dpy, blank);
    return cursor;
}

}  // namespace x11
