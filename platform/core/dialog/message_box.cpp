// MessageBox: a small modal dialog built for the text at hand, with the
// message icon, the text word-wrapped to a sensible width, and OK (and
// Cancel) centred below, run by the dialog manager's own loop. On the
// headless backend boxes are recorded and answered at once unless a test
// asks for the real thing.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/core/dialog/dialog_internal.h"
#include "platform/core/gdi/gdi_internal.h"
#include "platform/core/user/user_internal.h"
#include "platform/gdi.h"
#include "platform/user.h"

namespace platform {
namespace {

// Sizes, builds and runs a message box. MessageBox records the request, then either answers at
// once or measures the text in pixels, turns the pixels into dialog units and fills a dialog
// template with them. While the dialog runs, MessageBoxProc hands the icon to its control and
// turns the OK and Cancel commands into the result. Measuring and template must use the same font,
// since dialog units depend on it, so both take kBoxFont and kBoxPointSize.
constexpr int kIconId = 20;
constexpr const char* kBoxFont = "MS Sans Serif";
constexpr int kBoxPointSize = 8;
// Sizes in dialog units.
constexpr int kMargin = 8;
constexpr int kButtonWidth = 44;
constexpr int kButtonHeight = 14;
constexpr int kButtonGap = 6;

WORD IconFor(UINT type) {
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return IDI_HAND;
    case MB_ICONQUESTION: return IDI_QUESTION;
    case MB_ICONEXCLAMATION: return IDI_EXCLAMATION;
    case MB_ICONINFORMATION: return IDI_ASTERISK;
    }
    // With 0 the caller loads no icon, adds no icon control and starts the text at the left
    // margin.
    return 0;
}

BOOL MessageBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        // lParam carries the icon handle passed on by MessageBox, or 0 for none. The static
        // control resizes itself on STM_SETICON, so the template can give it a size of 0 by 0.
        if (lParam) SendDlgItemMessage(box, kIconId, STM_SETICON, static_cast<WPARAM>(lParam), 0);
        CentreOnOwner(box);
        return true;  // the focus goes to the first button
    }
    case WM_COMMAND:
        if (wParam == IDOK) EndDialog(box, IDOK);
        // Esc closes a box without Cancel as its OK does.
        else if (wParam == IDCANCEL) EndDialog(box, GetDlgItem(box, IDCANCEL) ? IDCANCEL : IDOK);
        return true;
    }
    return false;
}

struct Measured {
    // Both start at 1 because unitsX and unitsY divide by them; if GetTextMetrics fails there is
    // still no division by zero.
    int charWidth = 1;
    int charHeight = 1;
    int textWidth = 0;   // pixels
    int textHeight = 0;
    int captionWidth = 0;
};

Measured Measure(const char* text, const char* caption) {
    Measured m;
    HFONT font = CreateFontObject(FontSpec{kBoxFont, kBoxPointSize, false});
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = font ? SelectObject(dc, font) : HGDIOBJ();
    TEXTMETRIC metrics;
    if (GetTextMetrics(dc, &metrics)) {
        m.charWidth = std::max(1, metrics.tmAveCharWidth);
        m.charHeight = std::max(1, metrics.tmHeight);
    }
    int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    // Half the screen, held between 40 and 64 average characters. With 7-pixel characters the
    // limits are 280 and 448: a 640-pixel screen gives 320, a 1920-pixel one gives 448.
    int maxWidth = std::clamp(screenWidth / 2, 40 * m.charWidth, 64 * m.charWidth);
    // As wide as the widest line when every line fits, else wrapped at the limit.
    int widest = 0;
    // Lines are measured without their newline, so "ab\nabcd" is measured as 2 and then 4
    // characters. Empty text skips the loop and leaves widest at 0.
    for (const char* line = text; *line;) {
        const char* end = std::strchr(line, '\n');
        int length = end ? static_cast<int>(end - line) : static_cast<int>(std::strlen(line));
        widest = std::max<int>(widest, LOWORD(GetTextExtent(dc, line, length)));
        line = end ? end + 1 : line + length;
    }
    RECT bounds;
    bounds.right = static_cast<std::int16_t>(std::min(widest, maxWidth));
    DrawText(dc, text, -1, &bounds, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
    m.textWidth = std::min<int>(bounds.right - bounds.left, maxWidth);
    // At least one line high, so an empty text still gets a control of normal height.
    m.textHeight = std::max<int>(bounds.bottom - bounds.top, m.charHeight);
    m.captionWidth = LOWORD(GetTextExtent(dc, caption, static_cast<int>(std::strlen(caption))));
    // A font must not be deleted while it is selected into a device context, so the old one goes
    // back before the release and the delete.
    if (old) SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    if (font) DeleteObject(font);
    return m;
}

}  // namespace

}  // namespace platform

using namespace platform;

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    if (!text) text = "";
    if (!caption) caption = "Error";
    NoteMessageBox(owner, text, caption, type);
    // Comes after NoteMessageBox so that boxes answered here are recorded too. The answer is IDOK
    // even for a box that would have had Cancel.
    if (MessageBoxesAnswerAtOnce()) return IDOK;

    bool hasCancel = (type & 0x0F) == MB_OKCANCEL;
    WORD iconId = IconFor(type);
    HICON icon = iconId ? LoadIcon(nullptr, iconId) : HICON();

    Measured m = Measure(text, caption);
    // A horizontal unit is a quarter of the average character width, a vertical one an eighth of
    // the character height. Both round up so the control is not smaller than its text: 100 pixels
    // at 7 per character is 406 / 7 = 58 units, where 57 would fall short.
    auto unitsX = [&](int pixels) { return (pixels * 4 + m.charWidth - 1) / m.charWidth; };
    auto unitsY = [&](int pixels) { return (pixels * 8 + m.charHeight - 1) / m.charHeight; };

    int iconWidth = icon ? unitsX(kIconSize) : 0, iconHeight = icon ? unitsY(kIconSize) : 0;
    int textLeft = kMargin + (icon ? iconWidth + kMargin : 0);
    int textWidth = unitsX(m.textWidth), textHeight = unitsY(m.textHeight);
    int contentHeight = std::max(textHeight, iconHeight);
    // The shorter of text and icon decides nothing here but its own offset: text 8 units high
    // beside an icon of 20 starts at 8 + 6 = 14, while text taller than the icon starts at the
    // margin.
    int textTop = kMargin + (contentHeight - textHeight) / 2;
    int buttonCount = hasCancel ? 2 : 1;
    int buttonsWidth = buttonCount * kButtonWidth + (buttonCount - 1) * kButtonGap;
    // The widest of three needs wins: icon and text, the button row, and the caption with 40 units
    // to spare. Two buttons take 2 * 44 + 6 = 94 units, or 110 with margins.
    int width = std::max({textLeft + textWidth + kMargin, buttonsWidth + 2 * kMargin,
                          unitsX(m.captionWidth) + 40});
    int buttonsTop = kMargin + contentHeight + kMargin;
    int height = buttonsTop + kButtonHeight + kMargin;
    int buttonsLeft = (width - buttonsWidth) / 2;

    auto units = [](int v) { return static_cast<std::int16_t>(v); };
    constexpr DWORD child = WS_CHILD | WS_VISIBLE;
    std::vector<DialogItemTemplate> items;
    if (icon) items.push_back({kIconId, kStaticClass, "", child | SS_ICON, units(kMargin),
                               units(kMargin), 0, 0});
    items.push_back({-1, kStaticClass, text, child | SS_LEFT | SS_NOPREFIX | WS_GROUP,
                     units(textLeft), units(textTop), units(textWidth), units(textHeight)});
    items.push_back({IDOK, kButtonClass, "OK", child | BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP,
                     units(buttonsLeft), units(buttonsTop), kButtonWidth, kButtonHeight});
    if (hasCancel)
        items.push_back({IDCANCEL, kButtonClass, "Cancel", child | BS_PUSHBUTTON | WS_TABSTOP,
                         units(buttonsLeft + kButtonWidth + kButtonGap), units(buttonsTop),
                         kButtonWidth, kButtonHeight});

    // The template points into items, so the vector must not grow after this and must outlive the
    // run.
    DialogTemplate box{0,
                       WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
                       0, 0, units(width), units(height), caption, kBoxFont, kBoxPointSize,
                       items.data(), items.size()};
    int result = RunDialogTemplate(box, nullptr, owner, MessageBoxProc, icon.Word(),
                                   hasCancel ? IDCANCEL : IDOK);
    // A negative result means the dialog failed to run; callers get 0, which is no button's id.
    return result < 0 ? 0 : result;
}
