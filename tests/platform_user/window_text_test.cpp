// A window's text as the core keeps it: each replacement reads back whole,
// and no byte of an earlier text stays behind in the window's record.
#include <string>

#include "user_fixture.h"

namespace {

// Everything the record holds: the text and its unused room.
std::string Kept(HWND window) { return headless::WindowTextStorage(window); }

}  // namespace

using WindowTextTest = UserTest;

TEST_F(WindowTextTest, ReplacedTextLeavesNoByteBehind) {
    HWND parent = Popup();
    HWND field = Child(parent, 1, 0, 0, 50, 20);
    // Longer, shorter, empty and longer again: the room is reused or renewed.
    for (std::string text : {"hunter2-secret", "hunter", "ab", "", "Zq7#kPw9x", "a much longer text", "xyz"}) {
        SetWindowText(field, text.c_str());
        char back[32];
        EXPECT_EQ(GetWindowText(field, back, sizeof back), static_cast<int>(text.size()));
        EXPECT_EQ(back, text);
        std::string kept = Kept(field);
        ASSERT_GE(kept.size(), text.size());
        EXPECT_EQ(kept.substr(0, text.size()), text);
        EXPECT_EQ(kept.find_first_not_of('\0', text.size()), std::string::npos)
            << "after \"" << text << "\" the record still holds " << ::testing::PrintToString(kept);
    }
}
