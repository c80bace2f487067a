// One classic look for the dialogs and their controls: a light-grey face,
// two-pixel bevels, black text, grey embossed text when disabled, a dotted
// focus rectangle. Everything is drawn through GDI.
#pragma once

#include "platform/gdi.h"

namespace platform::look {

constexpr COLORREF kFace = RGB(192, 192, 192);
constexpr COLORREF kLight = RGB(255, 255, 255);
constexpr COLORREF kShadow = RGB(128, 128, 128);
constexpr COLORREF kDarkShadow = RGB(0, 0, 0);
constexpr COLORREF kText = RGB(0, 0, 0);
constexpr COLORREF kGrayText = RGB(128, 128, 128);
constexpr COLORREF kFieldBackground = RGB(255, 255, 255);
constexpr COLORREF kSelection = RGB(0, 0, 128);
constexpr COLORREF kSelectionText = RGB(255, 255, 255);
constexpr COLORREF kActiveCaption = RGB(0, 0, 128);
constexpr COLORREF kActiveCaptionText = RGB(255, 255, 255);
constexpr COLORREF kInactiveCaption = RGB(128, 128, 128);
constexpr COLORREF kInactiveCaptionText = RGB(192, 192, 192);

RECT MakeRect(int left, int top, int right, int bottom);
RECT Inset(RECT rect, int by);

void Fill(HDC dc, const RECT& rect, COLORREF color);
// A one-pixel frame: top and left in one colour, bottom and right in another.
void Edge(HDC dc, const RECT& rect, COLORREF topLeft, COLORREF bottomRight);
void RaisedBevel(HDC dc, const RECT& rect);  // a button's face
void SunkenBevel(HDC dc, const RECT& rect);  // a field's well
void PressedBevel(HDC dc, const RECT& rect); // a button held down
void FocusRect(HDC dc, const RECT& rect);    // dotted, one pixel

// Text in rect with DrawText's format; disabled text is grey and embossed.
void Text(HDC dc, HFONT font, const char* text, RECT rect, UINT format, bool enabled,
          COLORREF color = kText);

}  // namespace platform::look
