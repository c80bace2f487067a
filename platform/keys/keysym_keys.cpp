/*
 * Turns the keysyms that a display backend reports for a key into a virtual key, an 8-bit
 * character or a Unicode character, and X button numbers into the platform's. Virtual keys come
 * mostly from the unmodified keysym, by ranges first and by table after; characters come from the
 * effective keysym alone. The 8-bit path goes from keysym to code point to Windows-1252 byte,
 * while the Unicode path leaves the conversion to xkbcommon. Nothing here keeps state, and 0 means
 * no result throughout, except for buttons and message keys, which fall back to a real value.
 */
#include "platform/keys/keysym_keys.h"

// The publishing and technical keysyms hold the typographic quotes, dashes
// and the florin sign.
#define XK_PUBLISHING
#define XK_TECHNICAL
#include <X11/keysym.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdint>
#include <iterator>

#include "platform/constants.h"

namespace keys {
namespace {

// Virtual keys that the saver itself never names.
constexpr int VK_CLEAR = 0x0C;
constexpr int VK_PAUSE = 0x13;
constexpr int VK_CAPITAL = 0x14;
constexpr int VK_PRIOR = 0x21;
constexpr int VK_NEXT = 0x22;
constexpr int VK_SNAPSHOT = 0x2C;
constexpr int VK_INSERT = 0x2D;
constexpr int VK_LWIN = 0x5B;
constexpr int VK_RWIN = 0x5C;
constexpr int VK_APPS = 0x5D;
// First of ten consecutive codes, 0x60 to 0x69, which VirtualKeyOf reaches by adding the digit.
constexpr int VK_NUMPAD0 = 0x60;
constexpr int VK_MULTIPLY = 0x6A;
constexpr int VK_ADD = 0x6B;
constexpr int VK_SEPARATOR = 0x6C;
constexpr int VK_SUBTRACT = 0x6D;
constexpr int VK_DECIMAL = 0x6E;
constexpr int VK_DIVIDE = 0x6F;
constexpr int VK_NUMLOCK = 0x90;
constexpr int VK_SCROLL = 0x91;
constexpr int VK_OEM_1 = 0xBA;       // ;:
constexpr int VK_OEM_PLUS = 0xBB;    // =+
constexpr int VK_OEM_COMMA = 0xBC;
constexpr int VK_OEM_MINUS = 0xBD;
constexpr int VK_OEM_PERIOD = 0xBE;
constexpr int VK_OEM_2 = 0xBF;       // /?
constexpr int VK_OEM_3 = 0xC0;       // `~
constexpr int VK_OEM_4 = 0xDB;       // [{
constexpr int VK_OEM_5 = 0xDC;       // \|
constexpr int VK_OEM_6 = 0xDD;       // ]}
constexpr int VK_OEM_7 = 0xDE;       // '"
constexpr int VK_OEM_102 = 0xE2;     // the extra key beside left Shift

struct KeysymKey {
    unsigned long keysym;
    int virtualKey;
};

// Searched with the unmodified keysym, after VirtualKeyOf has handled letters, digits and function
// keys by range, so those need no entry. Left and right Shift, Control, Alt and Meta share one
// virtual key; only the Super keys keep their sides.
constexpr KeysymKey kNamedKeys[] = {
    {XK_BackSpace, VK_BACK},     {XK_Tab, VK_TAB},           {XK_ISO_Left_Tab, VK_TAB},
    {XK_Clear, VK_CLEAR},        {XK_Return, VK_RETURN},     {XK_Pause, VK_PAUSE},
    {XK_Scroll_Lock, VK_SCROLL}, {XK_Escape, VK_ESCAPE},     {XK_Delete, VK_DELETE},
    {XK_Home, VK_HOME},          {XK_Left, VK_LEFT},         {XK_Up, VK_UP},
    {XK_Right, VK_RIGHT},        {XK_Down, VK_DOWN},         {XK_Prior, VK_PRIOR},
    {XK_Next, VK_NEXT},          {XK_End, VK_END},           {XK_Print, VK_SNAPSHOT},
    {XK_Insert, VK_INSERT},      {XK_Menu, VK_APPS},         {XK_Num_Lock, VK_NUMLOCK},
    {XK_Shift_L, VK_SHIFT},      {XK_Shift_R, VK_SHIFT},     {XK_Control_L, VK_CONTROL},
    {XK_Control_R, VK_CONTROL},  {XK_Caps_Lock, VK_CAPITAL}, {XK_Meta_L, VK_MENU},
    {XK_Meta_R, VK_MENU},        {XK_Alt_L, VK_MENU},        {XK_Alt_R, VK_MENU},
    {XK_Super_L, VK_LWIN},       {XK_Super_R, VK_RWIN},      {XK_space, VK_SPACE},
    {XK_semicolon, VK_OEM_1},    {XK_equal, VK_OEM_PLUS},    {XK_comma, VK_OEM_COMMA},
    {XK_minus, VK_OEM_MINUS},    {XK_period, VK_OEM_PERIOD}, {XK_slash, VK_OEM_2},
    {XK_grave, VK_OEM_3},        {XK_bracketleft, VK_OEM_4}, {XK_backslash, VK_OEM_5},
    {XK_bracketright, VK_OEM_6}, {XK_apostrophe, VK_OEM_7},  {XK_less, VK_OEM_102},
};

// Keypad keys, as Num Lock leaves them.
constexpr KeysymKey kKeypadKeys[] = {
    {XK_KP_Space, VK_SPACE},        {XK_KP_Tab, VK_TAB},           {XK_KP_Enter, VK_RETURN},
    {XK_KP_F1, VK_F1},              {XK_KP_F2, VK_F1 + 1},         {XK_KP_F3, VK_F1 + 2},
    {XK_KP_F4, VK_F1 + 3},          {XK_KP_Home, VK_HOME},         {XK_KP_Left, VK_LEFT},
    {XK_KP_Up, VK_UP},              {XK_KP_Right, VK_RIGHT},       {XK_KP_Down, VK_DOWN},
    {XK_KP_Prior, VK_PRIOR},        {XK_KP_Next, VK_NEXT},         {XK_KP_End, VK_END},
    {XK_KP_Begin, VK_CLEAR},        {XK_KP_Insert, VK_INSERT},     {XK_KP_Delete, VK_DELETE},
    {XK_KP_Multiply, VK_MULTIPLY},  {XK_KP_Add, VK_ADD},           {XK_KP_Separator, VK_SEPARATOR},
    {XK_KP_Subtract, VK_SUBTRACT},  {XK_KP_Decimal, VK_DECIMAL},   {XK_KP_Divide, VK_DIVIDE},
};

// A linear search in which the first match wins. No table entry has virtual key 0, so 0 can only
// mean that the keysym is absent.
int Lookup(const KeysymKey* table, const KeysymKey* end, unsigned long keysym) {
    for (; table != end; ++table) {
        if (table->keysym == keysym) return table->virtualKey;
    }
    return 0;
}

// The main row's digits only: the keypad's have keysyms of their own. These keysyms equal the
// ASCII codes, which are also the virtual keys, so callers return them unchanged.
bool IsDigit(unsigned long keysym) { return keysym >= XK_0 && keysym <= XK_9; }

// The characters of Windows-1252 from 0x80 to 0x9F; 0 where it has none.
constexpr std::uint16_t kHighControlRange[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Older keysyms for the characters of that range.
struct KeysymChar {
    unsigned long keysym;
    std::uint16_t codePoint;
};
// Only needed where the keysym differs from the code point or lies outside the ranges that
// CodePointOf takes directly. Characters without an entry, such as 0x2039, still arrive through
// their Unicode keysym.
constexpr KeysymChar kLegacyKeysyms[] = {
    {XK_EuroSign, 0x20AC},
    {XK_singlelowquotemark, 0x201A},
    {XK_function, 0x0192},
    {XK_doublelowquotemark, 0x201E},
    {XK_ellipsis, 0x2026},
    {XK_dagger, 0x2020},
    {XK_doubledagger, 0x2021},
    {XK_permille, 0x2030},
    {XK_Scaron, 0x0160},
    {XK_OE, 0x0152},
    {XK_Zcaron, 0x017D},
    {XK_leftsinglequotemark, 0x2018},
    {XK_rightsinglequotemark, 0x2019},
    {XK_leftdoublequotemark, 0x201C},
    {XK_rightdoublequotemark, 0x201D},
    {XK_enfilledcircbullet, 0x2022},
    {XK_endash, 0x2013},
    {XK_emdash, 0x2014},
    {XK_trademark, 0x2122},
    {XK_scaron, 0x0161},
    {XK_oe, 0x0153},
    {XK_zcaron, 0x017E},
    {XK_Ydiaeresis, 0x0178},
};

// A Unicode keysym is this base plus the code point: 0x010020AC stands for 0x20AC.
constexpr unsigned long kUnicodeKeysymBase = 0x01000000;

// Latin-1 keysyms are their own code points, Unicode keysyms lose their base, and the rest are
// looked up in the legacy table. 0 when none of these applies.
unsigned long CodePointOf(unsigned long keysym) {
    if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF)) return keysym;
    if (keysym > kUnicodeKeysymBase && keysym <= kUnicodeKeysymBase + 0x10FFFF) {
        return keysym - kUnicodeKeysymBase;
    }
    for (const KeysymChar& entry : kLegacyKeysyms) {
        if (entry.keysym == keysym) return entry.codePoint;
    }
    return 0;
}

unsigned char Windows1252OfCodePoint(unsigned long codePoint) {
    if ((codePoint >= 0x20 && codePoint <= 0x7E) || (codePoint >= 0xA0 && codePoint <= 0xFF)) {
        return static_cast<unsigned char>(codePoint);
    }
    for (int i = 0; i < 32; ++i) {
        // Without the test for 0, code point 0 would match the first gap and come out as 0x81
        // instead of as no character. A match gives 0x80 plus its index: 0x0178, at index 31,
        // becomes 0x9F.
        if (kHighControlRange[i] != 0 && kHighControlRange[i] == codePoint) {
            return static_cast<unsigned char>(0x80 + i);
        }
    }
    return 0;
}

}  // namespace

// The order of the tests matters: the keypad comes first because it alone goes by the effective
// keysym, and the shifted digit comes before the named keys.
int VirtualKeyOf(unsigned long base, unsigned long shifted, unsigned long effective) {
    if (base >= XK_KP_Space && base <= XK_KP_Equal) {
        // Num Lock decides between digits and movement, so the effective keysym counts.
        if (effective >= XK_KP_0 && effective <= XK_KP_9) {
            // With Num Lock on, the 7 key gives 0x60 + 7 = 0x67; with it off, the effective keysym
            // is XK_KP_Home and the table below gives VK_HOME.
            return VK_NUMPAD0 + static_cast<int>(effective - XK_KP_0);
        }
        // A keypad key missing from this table, such as XK_KP_Equal, ends here with 0 and never
        // reaches the named keys.
        return Lookup(std::begin(kKeypadKeys), std::end(kKeypadKeys), effective);
    }
    // Letter keys are named by the capital's ASCII code whatever the case: XK_c gives 2 + 'A' =
    // 0x43.
    if (base >= XK_a && base <= XK_z) return static_cast<int>(base - XK_a) + 'A';
    if (base >= XK_A && base <= XK_Z) return static_cast<int>(base);
    if (IsDigit(base)) return static_cast<int>(base);
    // Layouts that put the digits on the shifted level still name these keys by them.
    if (IsDigit(shifted)) return static_cast<int>(shifted);
    if (base >= XK_F1 && base <= XK_F24) return VK_F1 + static_cast<int>(base - XK_F1);
    // Reached only when the shifted level holds no digit, so a key with minus below and 6 above
    // has already returned '6', not VK_OEM_MINUS.
    return Lookup(std::begin(kNamedKeys), std::end(kNamedKeys), base);
}

int MessageVirtualKeyOf(unsigned long base, unsigned long shifted, unsigned long effective) {
    const int own = VirtualKeyOf(base, shifted, effective);
    return own != 0 ? own : VK_UNNAMED;
}

// Keys whose keysym is not their character are settled first, before control is looked at, so
// Return, Tab and the keypad give the same byte with Control held or not.
unsigned char Windows1252Of(unsigned long effective, bool control) {
    switch (effective) {
    case XK_Return:
    case XK_KP_Enter:
        return '\r';
    case XK_BackSpace:
        return '\b';
    case XK_Tab:
    case XK_ISO_Left_Tab:
        return '\t';
    case XK_Escape:
        return 0x1B;
    case XK_KP_Space:
        return ' ';
    case XK_KP_Equal:
        return '=';
    case XK_KP_Multiply:
        return '*';
    case XK_KP_Add:
        return '+';
    case XK_KP_Separator:
        return ',';
    case XK_KP_Subtract:
        return '-';
    case XK_KP_Decimal:
        return '.';
    case XK_KP_Divide:
        return '/';
    default:
        break;
    }
    if (effective >= XK_KP_0 && effective <= XK_KP_9) {
        return static_cast<unsigned char>('0' + (effective - XK_KP_0));
    }
    // Both cases give the same code, so Caps Lock makes no difference: XK_c and XK_C give 3. Other
    // keys that get this far type nothing with Control.
    if (control) {
        if (effective >= XK_a && effective <= XK_z) return static_cast<unsigned char>(effective - XK_a + 1);
        if (effective >= XK_A && effective <= XK_Z) return static_cast<unsigned char>(effective - XK_A + 1);
        return 0;
    }
    // XK_Scaron, for example, becomes code point 0x0160, found at index 10, and so byte 0x8A.
    return Windows1252OfCodePoint(CodePointOf(effective));
}

char32_t CharacterOf(unsigned long effective, bool control) {
    if (control) return 0;
    const char32_t cp = xkb_keysym_to_utf32(static_cast<xkb_keysym_t>(effective));
    // Drops the control characters that xkbcommon gives for keys such as Return, Escape and
    // Delete, and also its 0 for a keysym without a character.
    if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) return 0;
    return cp;
}

int PlatformButtonOf(unsigned int xButton) {
    constexpr int kMiddle = 2;
    // Everything outside 1 to 3 becomes the middle button, 0 included, so the result is always a
    // valid button.
    return xButton >= 1 && xButton <= 3 ? static_cast<int>(xButton) : kMiddle;
}

}  // namespace keys
