// One classic look for the windows, dialogs and their controls, in Windows
// 3.1's default colour scheme: white window and dialog backgrounds with
// black text, light-grey buttons with a white highlight, a dark-grey shadow
// and a black frame, flat black-framed fields and check boxes, plain grey
// disabled text, a dotted focus rectangle. Everything is drawn through GDI.
#pragma once

#include "platform/gdi.h"

namespace platform::look {

// The scheme's elements.
constexpr COLORREF kWindow = RGB(255, 255, 255);        // dialog and field background
constexpr COLORREF kWindowText = RGB(0, 0, 0);
constexpr COLORREF kWindowFrame = RGB(0, 0, 0);         // window, field and button frames
constexpr COLORREF kButtonFace = RGB(192, 192, 192);
constexpr COLORREF kButtonHighlight = RGB(255, 255, 255);
constexpr COLORREF kButtonShadow = RGB(128, 128, 128);
constexpr COLORREF kButtonText = RGB(0, 0, 0);
constexpr COLORREF kGrayText = RGB(128, 128, 128);
constexpr COLORREF kHighlight = RGB(0, 0, 128);         // selected text
constexpr COLORREF kHighlightText = RGB(255, 255, 255);
constexpr COLORREF kActiveCaption = RGB(0, 0, 128);
constexpr COLORREF kActiveCaptionText = RGB(255, 255, 255);
constexpr COLORREF kInactiveCaption = RGB(255, 255, 255);
constexpr COLORREF kInactiveCaptionText = RGB(0, 0, 0);
constexpr COLORREF kBorder = RGB(192, 192, 192);        // a sizing frame's band
constexpr COLORREF kScrollBar = RGB(192, 192, 192);

// The names the controls draw with.
constexpr COLORREF kFace = kWindow;
constexpr COLORREF kText = kWindowText;
constexpr COLORREF kFieldBackground = kWindow;
constexpr COLORREF kSelection = kHighlight;
constexpr COLORREF kSelectionText = kHighlightText;

RECT MakeRect(int left, int top, int right, int bottom);
RECT Inset(RECT rect, int by);

void Fill(HDC dc, const RECT& rect, COLORREF color);
// A one-pixel frame: top and left in one colour, bottom and right in another.
void Edge(HDC dc, const RECT& rect, COLORREF topLeft, COLORREF bottomRight);
void Frame(HDC dc, const RECT& rect, COLORREF color);  // one pixel, one colour
// A button's face inside a black frame with its corners cut (two pixels
// thick for the default button): raised (white highlight, two-pixel shadow)
// or held down (shadow at the top and left). Answers the rectangle inside
// the shades.
RECT ButtonFace(HDC dc, const RECT& rect, bool pressed, bool thickFrame = false);
void FocusRect(HDC dc, const RECT& rect);    // dotted, one pixel

// Text in rect with DrawText's format; disabled text is plain grey.
void Text(HDC dc, HFONT font, const char* text, RECT rect, UINT format, bool enabled,
          COLORREF color = kText);

}  // namespace platform::look
