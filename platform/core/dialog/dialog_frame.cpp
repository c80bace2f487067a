// A classic frame: a black line, a band and a black line again around the
// client area (the band in the caption's colour for a dialog's frame, grey
// for a sizing frame), and a caption bar (dark blue with white text when
// active, white with black text when not) over a black line, with the
// control-menu box at its left end: a grey square with a bar across it.
#include "platform/core/dialog/dialog_frame.h"

#include <string>

#include "platform/core/dialog/classic_look.h"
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
        if (right > left && bottom > top)
            CurrentBackend().FillRect(native_, Rect{left, top, right, bottom}, ToColor(color), clip_);
    }
    void Ring(Rect r, COLORREF color) const {
        Fill(r.left, r.top, r.right, r.top + 1, color);
        Fill(r.left, r.bottom - 1, r.right, r.bottom, color);
        Fill(r.left, r.top, r.left + 1, r.bottom, color);
        Fill(r.right - 1, r.top, r.right, r.bottom, color);
    }

private:
    NativeWindow native_;
    Rect clip_;
};

FontSpec CaptionFont() { return FontSpec{"MS Sans Serif", 8, true}; }

// The control-menu box: grey, a black line at its right, and in its middle a
// white bar in a black outline casting a dark-grey shadow.
constexpr int kMenuBarWidth = 13;
constexpr int kMenuBarHeight = 4;

void PaintMenuBox(const FramePen& pen, Rect box) {
    pen.Fill(box.left, box.top, box.right - 1, box.bottom, look::kButtonFace);
    pen.Fill(box.right - 1, box.top, box.right, box.bottom, look::kWindowFrame);
    int left = box.left + (box.Width() - 1 - kMenuBarWidth - 1) / 2;
    int top = box.top + (box.Height() - kMenuBarHeight - 1) / 2;
    Rect bar{left, top, left + kMenuBarWidth, top + kMenuBarHeight};
    pen.Fill(bar.left + 1, bar.top + 1, bar.right + 1, bar.bottom + 1, look::kButtonShadow);
    pen.Fill(bar.left, bar.top, bar.right, bar.bottom, look::kWindowFrame);
    pen.Fill(bar.left + 1, bar.top + 1, bar.right - 1, bar.bottom - 1, look::kButtonHighlight);
}

}  // namespace

void PaintDialogFrame(HWND window, bool active) {
    NativeWindow native = NativeOf(window);
    if (native == 0 || !DrawsOwnFrame(window)) return;
    RECT outer;
    GetWindowRect(window, &outer);
    int width = outer.right - outer.left, height = outer.bottom - outer.top;
    FramePen pen(native, Rect{0, 0, width, height});

    // Border: black outside and inside, the band between.
    bool sizing = (GetWindowLong(window, GWL_STYLE) & WS_THICKFRAME) != 0;
    COLORREF caption = active ? look::kActiveCaption : look::kInactiveCaption;
    COLORREF band = sizing ? look::kBorder : caption;
    pen.Ring(Rect{0, 0, width, height}, look::kWindowFrame);
    for (int ring = 1; ring < kFrameWidth - 1; ++ring)
        pen.Ring(Rect{ring, ring, width - ring, height - ring}, band);
    int inner = kFrameWidth - 1;
    pen.Ring(Rect{inner, inner, width - inner, height - inner}, look::kWindowFrame);

    // Caption bar over its line, the control-menu box at its left.
    Rect bar = CaptionBarOf(window);
    pen.Fill(bar.left, bar.bottom - 1, bar.right, bar.bottom, look::kWindowFrame);
    pen.Fill(bar.left, bar.top, bar.right, bar.bottom - 1, caption);
    Rect menuBox = CaptionMenuBoxOf(window);
    PaintMenuBox(pen, menuBox);

    int length = GetWindowTextLength(window);
    std::string title(static_cast<std::size_t>(length) + 1, '\0');
    title.resize(static_cast<std::size_t>(GetWindowText(window, title.data(), length + 1)));
    std::string utf8 = Windows1252ToUtf8(title);
    FontSpec font = CaptionFont();
    Backend& backend = CurrentBackend();
    FontMetrics metrics = backend.MeasureFont(font);
    int textWidth = backend.TextWidth(font, utf8);
    int start = menuBox.right;
    int available = bar.right - start;
    int left = start + (textWidth <= available - 8 ? (available - textWidth) / 2 : 4);
    int top = bar.top + (kCaptionHeight - 1 - metrics.height) / 2;
    Rect textClip{start, bar.top, bar.right - 2, bar.bottom - 1};
    backend.DrawText(native, font, Point{left, top}, utf8,
                     ToColor(active ? look::kActiveCaptionText : look::kInactiveCaptionText),
                     textClip);
}

void RepaintDialogFrame(HWND window) {
    if (!window || !DrawsOwnFrame(window) || !IsWindowVisible(window)) return;
    PaintDialogFrame(window, GetActiveWindow() == window);
}

}  // namespace platform
