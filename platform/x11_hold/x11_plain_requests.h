// One-bit pixmaps and a cursor made without libXcursor. Xlib hands every
// one-bit pixmap it makes, every image put whole into one with a plain copy,
// and every cursor to libXcursor, which it loads for that (with libXrender and
// libXfixes) to offer a themed cursor instead. The saver's bitmaps are
// sprites and its one cursor is blank: these ask the server directly, and the
// saver alone never maps those libraries.
#pragma once

#include <X11/Xlib.h>

namespace x11 {

// A one-bit pixmap of that size, its content undefined.
Pixmap CreatePlainBitmap(Display* dpy, Drawable screen, unsigned width, unsigned height);

// Draws the image into the bitmap at (0, 0), through gc, which is left as it was.
void PutPlainBitmap(Display* dpy, Pixmap bitmap, GC gc, XImage* image);

// A cursor that shows nothing.
Cursor CreateBlankCursor(Display* dpy, Drawable screen);

}  // namespace x11
