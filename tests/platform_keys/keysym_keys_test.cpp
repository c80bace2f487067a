/*
 * Checks how X keysyms and buttons become the platform's virtual key codes, characters and mouse
 * buttons. The tests walk tables, and the table of named keys serves two of them: once for the
 * plain lookup, which gives 0 for a key it does not know, and once for the message lookup, which
 * puts the unnamed key's code in that place. Characters come from a separate function, so a key
 * without a code can still type one. The macro must be defined before keysym.h is included, as X's
 * header declares XK_rightsinglequotemark only with it.
 */
#define XK_PUBLISHING
#include <X11/XF86keysym.h>
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include "platform/keys/keysym_keys.h"

namespace {

struct KeyCase {
    const char* name;
    // The symbols on the key's plain and shifted levels, and the one that this press yields.
    unsigned long base, shifted, effective;
    // 0 where the key has no code.
    int virtualKey;
};

// A letter gives the code of its capital whether shifted or not. A digit counts on either level,
// so a key with an ampersand below and 1 above is still '1'. On the keypad the effective symbol
// decides: the same key gives 0x67 as KP_7 and 0x24 as KP_Home.
const KeyCase kKeyCases[] = {
    {"lower-case letter", XK_a, XK_A, XK_a, 'A'},
    {"shifted letter", XK_q, XK_Q, XK_Q, 'Q'},
    {"digit", XK_1, XK_exclam, XK_exclam, '1'},
    {"digit on the shifted level", XK_ampersand, XK_1, XK_ampersand, '1'},
    {"F1", XK_F1, XK_F1, XK_F1, 0x70},
    {"F12", XK_F12, XK_F12, XK_F12, 0x7B},
    {"Return", XK_Return, XK_Return, XK_Return, 0x0D},
    {"Escape", XK_Escape, XK_Escape, XK_Escape, 0x1B},
    {"Tab", XK_Tab, XK_ISO_Left_Tab, XK_Tab, 0x09},
    {"Shift+Tab", XK_Tab, XK_ISO_Left_Tab, XK_ISO_Left_Tab, 0x09},
    {"ISO_Left_Tab alone", XK_ISO_Left_Tab, XK_ISO_Left_Tab, XK_ISO_Left_Tab, 0x09},
    {"BackSpace", XK_BackSpace, XK_BackSpace, XK_BackSpace, 0x08},
    {"Delete", XK_Delete, XK_Delete, XK_Delete, 0x2E},
    {"Home", XK_Home, XK_Home, XK_Home, 0x24},
    {"End", XK_End, XK_End, XK_End, 0x23},
    {"Left", XK_Left, XK_Left, XK_Left, 0x25},
    {"Down", XK_Down, XK_Down, XK_Down, 0x28},
    {"space", XK_space, XK_space, XK_space, 0x20},
    {"Shift", XK_Shift_L, XK_Shift_L, XK_Shift_L, 0x10},
    {"right Control", XK_Control_R, XK_Control_R, XK_Control_R, 0x11},
    {"Alt", XK_Alt_L, XK_Meta_L, XK_Alt_L, 0x12},
    {"keypad 7 with Num Lock", XK_KP_Home, XK_KP_7, XK_KP_7, 0x67},
    {"keypad 7 without Num Lock", XK_KP_Home, XK_KP_7, XK_KP_Home, 0x24},
    {"keypad Delete", XK_KP_Delete, XK_KP_Decimal, XK_KP_Delete, 0x2E},
    {"keypad Enter", XK_KP_Enter, XK_KP_Enter, XK_KP_Enter, 0x0D},
    {"keypad plus", XK_KP_Add, XK_KP_Add, XK_KP_Add, 0x6B},
    {"semicolon", XK_semicolon, XK_colon, XK_semicolon, 0xBA},
    {"a letter the table lacks", XK_adiaeresis, XK_Adiaeresis, XK_adiaeresis, 0},
    {"no symbol", 0, 0, 0, 0},
};

TEST(VirtualKeyOf, GivesThePlatformsCodes) {
    for (const KeyCase& c : kKeyCases) {
        EXPECT_EQ(keys::VirtualKeyOf(c.base, c.shifted, c.effective), c.virtualKey) << c.name;
    }
}

// Every key press is a key message: a key with no code of its own carries
// the unnamed key's, and only a Windows-1252 character makes a character.
struct UnnamedCase {
    const char* name;
    unsigned long base, shifted, effective;
    // 0 where the press makes no character.
    int character;
};

// The Latin letter shows that code and character are independent: it has no key code of its own
// but still makes the character 0xE4.
const UnnamedCase kUnnamedCases[] = {
    {"Cyrillic letter", XK_Cyrillic_ef, XK_Cyrillic_EF, XK_Cyrillic_ef, 0},
    {"shifted Cyrillic letter", XK_Cyrillic_ef, XK_Cyrillic_EF, XK_Cyrillic_EF, 0},
    {"Greek letter", XK_Greek_alpha, XK_Greek_ALPHA, XK_Greek_alpha, 0},
    {"AltGr", XK_ISO_Level3_Shift, XK_ISO_Level3_Shift, XK_ISO_Level3_Shift, 0},
    {"Mode_switch", XK_Mode_switch, XK_Mode_switch, XK_Mode_switch, 0},
    {"mute", XF86XK_AudioMute, XF86XK_AudioMute, XF86XK_AudioMute, 0},
    {"volume up", XF86XK_AudioRaiseVolume, 0, XF86XK_AudioRaiseVolume, 0},
    {"play", XF86XK_AudioPlay, 0, XF86XK_AudioPlay, 0},
    {"a key with no symbol", 0, 0, 0, 0},
    {"a Latin letter the table lacks", XK_adiaeresis, XK_Adiaeresis, XK_adiaeresis, 0xE4},
    {"a dead key", XK_dead_acute, XK_dead_grave, XK_dead_acute, 0},
};

TEST(MessageVirtualKeyOf, GivesKeysWithoutACodeTheUnnamedOne) {
    for (const UnnamedCase& c : kUnnamedCases) {
        EXPECT_EQ(keys::MessageVirtualKeyOf(c.base, c.shifted, c.effective), keys::VK_UNNAMED) << c.name;
        EXPECT_EQ(keys::Windows1252Of(c.effective, false), c.character) << c.name;
    }
}

TEST(MessageVirtualKeyOf, KeepsTheCodesOfNamedKeys) {
    for (const KeyCase& c : kKeyCases) {
        // Keys without a code get the unnamed key's here and not 0, so their rows do not apply.
        if (c.virtualKey == 0) continue;
        EXPECT_EQ(keys::MessageVirtualKeyOf(c.base, c.shifted, c.effective), c.virtualKey) << c.name;
    }
}

TEST(PlatformButtonOf, MakesTheWheelAndExtraButtonsMiddlePresses) {
    const struct {
        unsigned int xButton;
        // X reports wheel steps as presses of buttons 4 to 7. Buttons 1 to 3 keep their numbers
        // and the higher ones in the table become 2.
        int button;
    } cases[] = {{1, 1}, {2, 2}, {3, 3}, {4, 2}, {5, 2}, {6, 2}, {7, 2}, {8, 2}, {9, 2}, {20, 2}};
    for (const auto& c : cases) EXPECT_EQ(keys::PlatformButtonOf(c.xButton), c.button) << c.xButton;
}

struct CharCase {
    unsigned long keysym;
    // Whether Control is held, which turns letters into control characters.
    bool control;
    int character;
};

// With Control a letter gives its place in the alphabet in either case, a as 1 and Z as 26, while
// the digit 1 gives nothing. A Unicode keysym is 0x01000000 plus the code point: 0x010020AC holds
// U+20AC, which is 0x80 in Windows-1252. Delete gives no character, unlike BackSpace, Tab, Return
// and Escape.
const CharCase kCharCases[] = {
    {XK_a, false, 'a'},
    {XK_A, false, 'A'},
    {XK_exclam, false, '!'},
    {XK_a, true, 1},
    {XK_Z, true, 26},
    {XK_1, true, 0},
    {XK_Return, false, 0x0D},
    {XK_KP_Enter, false, 0x0D},
    {XK_BackSpace, false, 0x08},
    {XK_Tab, false, 0x09},
    {XK_ISO_Left_Tab, false, 0x09},
    {XK_Escape, false, 0x1B},
    {XK_Delete, false, 0},
    {XK_F1, false, 0},
    {XK_Left, false, 0},
    {XK_Shift_L, false, 0},
    {XK_KP_7, false, '7'},
    {XK_KP_Decimal, false, '.'},
    {XK_nobreakspace, false, 0xA0},
    {XK_eacute, false, 0xE9},
    {XK_ydiaeresis, false, 0xFF},
    {XK_EuroSign, false, 0x80},
    {0x010020AC, false, 0x80},  // the euro sign as a Unicode keysym
    {0x010000E9, false, 0xE9},
    {XK_OE, false, 0x8C},
    {XK_rightsinglequotemark, false, 0x92},
    {XK_Ydiaeresis, false, 0x9F},
    {XK_Cyrillic_a, false, 0},
    {0x01000416, false, 0},     // a Unicode keysym outside Windows-1252
    {0x01000081, false, 0},     // a code point that Windows-1252 leaves unused
};

TEST(Windows1252Of, GivesTheCharacterOrNone) {
    for (const CharCase& c : kCharCases) {
        // The hexadecimal format applies to the failure message only, where it matches the way
        // keysyms are written.
        EXPECT_EQ(keys::Windows1252Of(c.keysym, c.control), c.character)
            << std::hex << "keysym 0x" << c.keysym << (c.control ? " with Control" : "");
    }
}

}  // namespace
