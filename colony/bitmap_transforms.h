// Monochrome bitmap transforms: each makes a new bitmap from an existing one,
// which stays unchanged. The new bitmap belongs to the caller.
#pragma once

#include "platform/types.h"

enum TransformResult : int {
    XFORM_OK = 0,          // the new bitmap was made
    XFORM_NO_INFO = 1,     // the source's description could not be had
    XFORM_BAD_FORMAT = 2,  // not monochrome; for the rotation also not 48 x 48
    XFORM_NO_MEMORY = 3,   // no working memory
    XFORM_NO_PIXELS = 4,   // the source's pixels could not be read; bad rotation angle
    XFORM_NO_BITMAP = 5,   // the new bitmap could not be created
};

// result is written only on XFORM_OK (the new handle) and XFORM_NO_BITMAP
// (the empty handle).
TransformResult InvertBitmap(HBITMAP source, HBITMAP* result);
TransformResult FlipBitmapRows(HBITMAP source, HBITMAP* result);
TransformResult MirrorBitmap(HBITMAP source, HBITMAP* result);
TransformResult TransposeBitmap(HBITMAP source, HBITMAP* result);
// A 48 x 48 picture turned counter-clockwise by 10, 20, 30 or 40 degrees, with
// its bits inverted.
TransformResult RotateBitmap(HBITMAP source, int angle, HBITMAP* result);
