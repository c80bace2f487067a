// A classic modal frame: a two-pixel bevel around a face-coloured border, a
// caption bar (dark blue with white text when active, grey when not) and a
// close box, greyed while the system menu's Close is disabled.
#include "platform/core/dialog/dialog_frame.h"

#include <string>

#include "platform/core/dialog/classic_look.h"
#include "platform/core/dialog/system_menu.h"
#include "platform/core/kernel/kernel_internal.h"
#include "platform/core/user/user_internal.h"
#include "platform/user.h"

namespace platform {
namespace {

// Paints a dialog's border, caption bar, close box and title through the backend, in coordinates
// that start at the window's top left corner. PaintDialogFrame works from the outside in and ends
// with the title; RepaintDialogFrame runs the same painting for a visible window. A FramePen
// carries the native window and the clip rectangle through the steps that fill rectangles.
constexpr Color ToColor(COLORREF c) {
    // COLORREF keeps red in its low byte, while Color gets it in bits 16 to 23: RGB(1, 2, 3) is
    // 0x030201 and becomes 0x010203.
    return (static_cast<Color>(GetRValue(c)) << 16) | (static_cast<Color>(GetGValue(c)) << 8) |
           GetBValue(c);
}

class FramePen {
public:
    FramePen(NativeWindow native, Rect clip) : native_(native), clip_(clip) {}
    void Fill(int left, int top, int right, int bottom, COLORREF color) const {
        // Empty or inverted rectangles are dropped, as when the rings of a very small window
        // cross.
        if (right > left && bottom > top)
            CurrentBackend().FillRect(native_, Rect{left, top, right, bottom}, ToColor(color), clip_);
    }
    // The top and left lines stop one pixel short, so the top right and bottom left corners belong
    // to bottomRight.
    void Edge(Rect r, COLORREF topLeft, COLORREF bottomRight) const {
        Fill(r.left, r.top, r.right - 1, r.top + 1, topLeft);
        Fill(r.left, r.top, r.left + 1, r.bottom - 1, topLeft);
        Fill(r.left, r.bottom - 1, r.right, r.bottom, bottomRight);
        Fill(r.right - 1, r.top, r.right, r.bottom, bottomRight);
    }
    NativeWindow native() const { return native_; }
    Rect clip() const { return clip_; }

private:
    NativeWindow native_;
    Rect clip_;
};

FontSpec CaptionFont() { return FontSpec{"MS Sans Serif", 8, true}; }

// An "x" of two-pixel strokes, centred in box.
void PaintCross(const FramePen& pen, Rect box, COLORREF color, int shift) {
    int size = 8;
    int left = box.left + (box.Width() - size) / 2 + shift;
    int top = box.top + (box.Height() - size) / 2 + shift;
    for (int i = 0; i < size; ++i) {
        // Each row is two pixels wide, so the strokes cover 9 columns and 8 rows: at i = 7 the
        // first one ends before left + 9.
        pen.Fill(left + i, top + i, left + i + 2, top + i + 1, color);
        pen.Fill(left + size - i - 1, top + i, left + size - i + 1, top + i + 1, color);
    }
}

void PaintCloseBox(const FramePen& pen, Rect box, bool disabled) {
    pen.Fill(box.left, box.top, box.right, box.bottom, look::kFace);
    pen.Edge(box, look::kLight, look::kDarkShadow);
    pen.Edge(Rect{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1}, look::kFace,
             look::kShadow);
    if (disabled) {
        // The light cross goes first, one pixel right and down; the shadow cross then covers it in
        // part, which gives the engraved look.
        PaintCross(pen, box, look::kLight, 1);
        PaintCross(pen, box, look::kShadow, 0);
    } else {
        PaintCross(pen, box, look::kText, 0);
    }
}

}  // namespace

Rect CloseBoxOf(HWND window) { return CaptionCloseBoxOf(window); }

void PaintDialogFrame(HWND window, bool active) {
    NativeWindow native = NativeOf(window);
    if (native == 0 || !DrawsOwnFrame(window)) return;
    RECT outer;
    GetWindowRect(window, &outer);
    // GetWindowRect answers in screen coordinates; just the size is kept, since painting starts at
    // 0, 0.
    int width = outer.right - outer.left, height = outer.bottom - outer.top;
    FramePen pen(native, Rect{0, 0, width, height});

    // Border: bevel outside, face between bevel and client area.
    pen.Edge(Rect{0, 0, width, height}, look::kFace, look::kDarkShadow);
    pen.Edge(Rect{1, 1, width - 1, height - 1}, look::kLight, look::kShadow);
    for (int ring = 2; ring < kFrameWidth; ++ring)
        pen.Edge(Rect{ring, ring, width - ring, height - ring}, look::kFace, look::kFace);

    // Caption bar.
    Rect bar = CaptionBarOf(window);
    pen.Fill(bar.left, bar.top, bar.right, bar.bottom,
             active ? look::kActiveCaption : look::kInactiveCaption);
    Rect closeBox = CloseBoxOf(window);
    PaintCloseBox(pen, closeBox, IsCloseDisabled(window));

    int length = GetWindowTextLength(window);
    std::string title(static_cast<std::size_t>(length) + 1, '\0');
    // GetWindowText returns the count without the null, so resizing to it drops the spare byte.
    title.resize(static_cast<std::size_t>(GetWindowText(window, title.data(), length + 1)));
    std::string utf8 = Windows1252ToUtf8(title);
    FontSpec font = CaptionFont();
    Backend& backend = CurrentBackend();
    FontMetrics metrics = backend.MeasureFont(font);
    int textWidth = backend.TextWidth(font, utf8);
    int available = closeBox.left - 4 - bar.left;
    // A title is centred while it leaves 4 pixels to spare, otherwise it starts 4 pixels in. With
    // bar.left 3 and closeBox.left 203, available is 196: a title 100 wide starts at 51, one 193
    // wide at 7.
    int left = bar.left + (textWidth <= available - 4 ? (available - textWidth) / 2 : 4);
    int top = bar.top + (kCaptionHeight - metrics.height) / 2;
    // A long title is cut off 2 pixels before the close box instead of running under it.
    Rect textClip{bar.left, bar.top, closeBox.left - 2, bar.bottom};
    backend.DrawText(native, font, Point{left, top}, utf8,
                     ToColor(active ? look::kActiveCaptionText : look::kInactiveCaptionText),
                     textClip);
}

void RepaintDialogFrame(HWND window) {
    if (!window || !DrawsOwnFrame(window) || !IsWindowVisible(window)) return;
    PaintDialogFrame(window, GetActiveWindow() == window);
}

}  // namespace platform
