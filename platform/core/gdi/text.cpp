// Text through the backend: TextOut, DrawText and the font measures. Text
// arrives in Windows-1252 and goes to the backend as UTF-8. Memory contexts
// have no text rasteriser: text drawn into them is measured but not drawn.
#include <algorithm>
#include <cstring>

#include "platform/core/gdi/gdi_drawing.h"
#include "platform/core/gdi/gdi_internal.h"
#include "platform/core/gdi/text_layout.h"
#include "platform/core/kernel/kernel_internal.h"
#include "platform/gdi.h"

namespace platform {
namespace {

// The part of text to use, as a view into the caller's memory. A negative length means
// zero-terminated, otherwise the span ends at length or at an earlier zero byte: "ab", zero, "cd"
// with length 5 gives "ab".
std::string_view TextSpan(LPCSTR text, int length) {
    if (text == nullptr) return {};
    if (length < 0) return std::string_view(text);
    // memchr looks at no more than length bytes, so a counted string needs no terminator.
    const void* zero = std::memchr(text, 0, static_cast<std::size_t>(length));
    return std::string_view(text, zero ? static_cast<const char*>(zero) - text
                                       : static_cast<std::ptrdiff_t>(length));
}

int Width(const FontSpec& font, std::string_view win1252) {
    return CurrentBackend().TextWidth(font, Windows1252ToUtf8(win1252));
}

// Draws one line with its top-left corner at (x, y), context coordinates,
// clipped to clip (context coordinates) and to the window.
void DrawLine(const DeviceContext& context, const FontSpec& font, const FontMetrics& metrics,
              const TextLine& line, int x, int y, Rect clip) {
    WindowSurface surface;
    // Without a surface nothing is drawn, yet the callers still report success or the measured
    // height.
    if (!ContextSurface(context, &surface)) return;
    Backend& backend = CurrentBackend();
    // clip arrives in context coordinates and surface.clip is in surface coordinates, so clip is
    // moved by the client origin before the two are intersected.
    Rect visible = Intersect(Offset(clip, surface.clientOrigin), surface.clip);
    Point origin{x + surface.clientOrigin.x, y + surface.clientOrigin.y};
    // The background goes down before the glyphs, which it would otherwise cover. It spans
    // line.width, so the caller must have measured the line.
    if (context.backgroundMode == OPAQUE)
        backend.FillRect(surface.native,
                         Rect{origin.x, origin.y, origin.x + line.width, origin.y + metrics.height},
                         ToBackendColor(context.backgroundColor), visible);
    Color color = ToBackendColor(context.textColor);
    backend.DrawText(surface.native, font, origin, Windows1252ToUtf8(line.text), color, visible);
    for (int position : line.underlined) {
        // Windows-1252 has one byte per character, so a position is also a byte offset. For "Save
        // As" with position 5 the underline starts after the width of "Save " and is as wide as
        // "A".
        int left = origin.x + Width(font, std::string_view(line.text).substr(0, position));
        int right = left + Width(font, std::string_view(line.text).substr(position, 1));
        int underlineY = origin.y + metrics.ascent + 1;
        backend.FillRect(surface.native, Rect{left, underlineY, right, underlineY + 1}, color, visible);
    }
}

// Bounds of 2^30 rather than the int limits leave room to add a client origin without overflow.
constexpr Rect kNoClip{-(1 << 30), -(1 << 30), 1 << 30, 1 << 30};

}  // namespace
}  // namespace platform

using namespace platform;

BOOL TextOut(HDC dc, int x, int y, LPCSTR text, int length) {
    const DeviceContext* context = FindDC(dc);
    if (context == nullptr) return false;
    FontSpec font = FontSpecOf(dc);
    // No underline positions are passed, so an "&" in the text is drawn as it stands.
    TextLine line{std::string(TextSpan(text, length)), {}, 0};
    line.width = Width(font, line.text);
    DrawLine(*context, font, CurrentBackend().MeasureFont(font), line, x, y, kNoClip);
    return true;
}

int DrawText(HDC dc, LPCSTR text, int length, RECT* rect, UINT format) {
    const DeviceContext* context = FindDC(dc);
    if (context == nullptr || rect == nullptr) return 0;
    std::string_view content = TextSpan(text, length);
    Rect box{rect->left, rect->top, rect->right, rect->bottom};
    if (content.empty()) {
        // Empty text measures as an empty rectangle at the top-left corner.
        if (format & DT_CALCRECT) {
            rect->right = rect->left;
            rect->bottom = rect->top;
        }
        return 0;
    }

    FontSpec font = FontSpecOf(dc);
    FontMetrics metrics = CurrentBackend().MeasureFont(font);
    std::vector<TextLine> lines =
        LayOutText(content, format, box.Width(), [&](std::string_view s) { return Width(font, s); });
    int lineHeight = metrics.height;
    int textHeight = lineHeight * static_cast<int>(lines.size());
    int widest = 0;
    for (const TextLine& line : lines) widest = std::max(widest, line.width);

    if (format & DT_CALCRECT) {
        // The same test as in LayOutText: DT_SINGLELINE overrides DT_WORDBREAK. Wrapped text keeps
        // the caller's width unless one word is wider: a box of 100 stays 100 with a widest line
        // of 60, but grows to 130 with one of 130.
        bool wrapping = (format & DT_WORDBREAK) && !(format & DT_SINGLELINE);
        int width = wrapping ? std::max(box.Width(), widest) : widest;
        rect->right = static_cast<std::int16_t>(rect->left + width);
        rect->bottom = static_cast<std::int16_t>(rect->top + textHeight);
        return textHeight;
    }

    int top = box.top;
    // A line of 16 in a box of 40 starts 12 down. A line taller than the box gets a negative
    // offset and is cut at both ends by the clip.
    if ((format & DT_SINGLELINE) && (format & DT_VCENTER)) top += (box.Height() - lineHeight) / 2;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const TextLine& line = lines[i];
        int x = box.left;
        // DT_CENTER wins when DT_RIGHT is set as well.
        if (format & DT_CENTER)
            x += (box.Width() - line.width) / 2;
        else if (format & DT_RIGHT)
            x = box.right - line.width;
        DrawLine(*context, font, metrics, line, x, top + lineHeight * static_cast<int>(i), box);
    }
    // Measured from the top of the box to the bottom of the last line, so the centring offset
    // counts: 12 + 16 gives 28.
    return top - box.top + textHeight;
}

BOOL GetTextMetrics(HDC dc, TEXTMETRIC* metrics) {
    if (FindDC(dc) == nullptr || metrics == nullptr) return false;
    FontMetrics m = CurrentBackend().MeasureFont(FontSpecOf(dc));
    metrics->tmHeight = m.height;
    metrics->tmAscent = m.ascent;
    // Derived from the other two, so that ascent and descent add up to the height.
    metrics->tmDescent = m.height - m.ascent;
    metrics->tmAveCharWidth = m.averageCharWidth;
    metrics->tmMaxCharWidth = m.maxCharWidth;
    metrics->tmExternalLeading = 0;
    return true;
}

DWORD GetTextExtent(HDC dc, LPCSTR text, int length) {
    if (FindDC(dc) == nullptr) return 0;
    FontSpec font = FontSpecOf(dc);
    int width = Width(font, TextSpan(text, length));
    int height = CurrentBackend().MeasureFont(font).height;
    // Width in the low word and height in the high word, each cut to 16 bits: 50 by 13 gives
    // 0x000D0032.
    return static_cast<DWORD>(width & 0xFFFF) | (static_cast<DWORD>(height & 0xFFFF) << 16);
}
