// What the controls look like, read from the dialog's pixels: the cross in
// a checked box, plain grey disabled text, and labels that keep clear of
// the dialog's right edge.
#include <set>

#include "dialog_fixture.h"
#include "resources/resource_ids.h"

namespace {

constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kButtonFace = 0xC0C0C0;
constexpr std::uint32_t kGrayText = 0x808080;

class LookTest : public DialogTest {
protected:
    // The dialog's pixels, read at points of a window's client coordinates.
    struct Pixels {
        std::vector<std::uint32_t> pixels;
        int width = 0;
        POINT origin{0, 0};  // the client area's top-left corner in pixels
        std::uint32_t At(int x, int y) const {
            return pixels[static_cast<std::size_t>((origin.y + y) * width + origin.x + x)];
        }
        std::set<std::uint32_t> ColoursIn(int left, int top, int right, int bottom) const {
            std::set<std::uint32_t> colours;
            for (int y = top; y < bottom; ++y)
                for (int x = left; x < right; ++x) colours.insert(At(x, y));
            return colours;
        }
    };

    static Pixels PixelsOf(HWND window) {
        Pixels p;
        int height = 0;
        p.pixels = headless::WindowPixels(dialog, &p.width, &height);
        RECT outer;
        GetWindowRect(dialog, &outer);
        ClientToScreen(window, &p.origin);
        p.origin.x = static_cast<std::int16_t>(p.origin.x - outer.left);
        p.origin.y = static_cast<std::int16_t>(p.origin.y - outer.top);
        return p;
    }

    static RECT ClientOf(HWND window) {
        RECT client;
        GetClientRect(window, &client);
        return client;
    }
};

// A checked box shows both diagonals of its inside in black, and nothing
// else there; an unchecked one is white inside; both have a black frame.
TEST_F(LookTest, ACheckedBoxShowsACross) {
    constexpr int kBox = 13;
    auto boxPixels = [&](bool checked) {
        HWND box = Item(IDC_PROTECTED);
        Pixels p = PixelsOf(box);
        int top = (ClientOf(box).bottom - kBox) / 2;
        for (int i = 0; i < kBox; ++i) {
            EXPECT_EQ(p.At(i, top), kBlack) << "the frame's top at " << i;
            EXPECT_EQ(p.At(i, top + kBox - 1), kBlack) << "the frame's bottom at " << i;
            EXPECT_EQ(p.At(0, top + i), kBlack) << "the frame's left at " << i;
            EXPECT_EQ(p.At(kBox - 1, top + i), kBlack) << "the frame's right at " << i;
        }
        for (int y = 1; y < kBox - 1; ++y)
            for (int x = 1; x < kBox - 1; ++x) {
                bool diagonal = x == y || x == kBox - 1 - y;
                EXPECT_EQ(p.At(x, top + y), checked && diagonal ? kBlack : kWhite)
                    << (checked ? "checked" : "unchecked") << " at " << x << ", " << y;
            }
    };
    Run(IDD_CONFIGURE, {[&] { SendMessage(Item(IDC_PROTECTED), BM_SETCHECK, 1, 0); },
                        [&] {
                            boxPixels(true);
                            SendMessage(Item(IDC_PROTECTED), BM_SETCHECK, 0, 0);
                        },
                        [&] { boxPixels(false); }});
}

// Disabled text is grey on the control's face, with no white or dark copy
// beside it; enabled text is black.
TEST_F(LookTest, DisabledTextIsPlainGrey) {
    struct Case {
        int id;
        bool enabled;
        int inset;  // the part of the control that holds its text
        std::set<std::uint32_t> colours;
    };
    const Case cases[] = {
        {IDC_OLD_LABEL, false, 0, {kWhite, kGrayText}},
        {IDC_OLD_LABEL, true, 0, {kWhite, kBlack}},
        {IDC_PASSWORD_HELP, false, 4, {kButtonFace, kGrayText}},
        {IDC_PASSWORD_HELP, true, 4, {kButtonFace, kBlack}},
    };
    for (const Case& c : cases) {
        Run(IDD_CHANGE_PASSWORD, {[&] {
                                      SetFocus(Item(IDC_NEW_FIELD));
                                      EnableWindow(Item(c.id), c.enabled);
                                  },
                                  [&] {
                                      RECT client = ClientOf(Item(c.id));
                                      EXPECT_EQ(PixelsOf(Item(c.id))
                                                    .ColoursIn(c.inset, c.inset, client.right - c.inset,
                                                               client.bottom - c.inset),
                                                c.colours)
                                          << "control " << c.id << (c.enabled ? " enabled" : " disabled");
                                      EndDialog(dialog, IDCANCEL);
                                  }});
    }
}

// The unlock prompt's text, whose label reaches the dialog's right edge,
// keeps one character's width clear of it: here a text of one-letter words
// that fills every line to where it may wrap.
TEST_F(LookTest, ThePromptsTextKeepsAMarginFromTheRightEdge) {
    std::string text;
    for (int i = 0; i < 60; ++i) text += "a ";
    Run(IDD_GET_PASSWORD, {[&] { SetWindowText(GetDlgItem(dialog, IDC_STATIC), text.c_str()); },
                           [&] {
            Pixels p = PixelsOf(dialog);
            RECT client = ClientOf(dialog);
            RECT field;
            GetWindowRect(Item(IDC_PASSWORD_FIELD), &field);
            POINT fieldTop{field.left, field.top};
            ScreenToClient(dialog, &fieldTop);
            TEXTMETRIC metrics;
            HDC dc = GetDC(dialog);
            SelectObject(dc, HFONT::FromWord(static_cast<WORD>(SendMessage(dialog, WM_GETFONT, 0, 0))));
            GetTextMetrics(dc, &metrics);
            ReleaseDC(dialog, dc);
            int margin = metrics.tmAveCharWidth;
            EXPECT_EQ(p.ColoursIn(client.right - margin, 0, client.right, fieldTop.y), std::set{kWhite})
                << "ink within " << margin << " pixels of the right edge";
            EXPECT_TRUE(p.ColoursIn(client.right - 4 * margin, 0, client.right - margin, fieldTop.y).count(kBlack))
                << "the text runs close to the margin";
            EndDialog(dialog, IDCANCEL);
        }});
}

}  // namespace
