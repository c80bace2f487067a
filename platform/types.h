// Basic types of the platform the saver is written for: 16-bit words, 32-bit
// longs, 16-bit handles and the message and procedure forms.
#pragma once

#include <cstddef>
#include <cstdint>

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = std::uint16_t;  // the platform's UINT is 16 bits wide
using LONG = std::int32_t;
using BOOL = std::int16_t;   // true or false, a 16-bit number as procedures answer it

using WPARAM = std::uint16_t;
// 32 bits of value by the platform's rules; as wide as a pointer on this host so
// that messages which carry an address (WM_CREATE, WM_SETTEXT, hooks) can do so.
using LPARAM = std::intptr_t;
using LRESULT = std::int32_t;

using LPSTR = char*;
using LPCSTR = const char*;
using COLORREF = DWORD;

// A handle is a 16-bit number in the platform's handle table; 0 is the empty
// handle. The tag keeps windows, contexts and bitmaps apart at compile time.
template <class Tag>
class Handle {
public:
    constexpr Handle() = default;
    constexpr Handle(std::nullptr_t) {}
    static constexpr Handle FromWord(WORD value) {
        Handle h;
        h.value_ = value;
        return h;
    }
    constexpr WORD Word() const { return value_; }
    constexpr explicit operator bool() const { return value_ != 0; }
    friend constexpr bool operator==(Handle a, Handle b) { return a.value_ == b.value_; }
    friend constexpr bool operator!=(Handle a, Handle b) { return a.value_ != b.value_; }
    friend constexpr bool operator<(Handle a, Handle b) { return a.value_ < b.value_; }

private:
    WORD value_ = 0;
};

struct WindowTag;
struct InstanceTag;
struct DcTag;
struct GdiObjectTag;
struct MenuTag;
struct IconTag;
struct CursorTag;
struct GlobalTag;

using HWND = Handle<WindowTag>;
using HINSTANCE = Handle<InstanceTag>;
using HDC = Handle<DcTag>;
using HGDIOBJ = Handle<GdiObjectTag>;
using HMENU = Handle<MenuTag>;
using HICON = Handle<IconTag>;
using HCURSOR = Handle<CursorTag>;
using HGLOBAL = Handle<GlobalTag>;

// Bitmaps, brushes and fonts are GDI objects; each kind keeps its own type and
// converts to HGDIOBJ wherever the platform takes any object.
struct BitmapTag;
struct BrushTag;
struct FontTag;

template <class Tag>
class GdiHandle {
public:
    constexpr GdiHandle() = default;
    constexpr GdiHandle(std::nullptr_t) {}
    constexpr explicit GdiHandle(HGDIOBJ object) : value_(object.Word()) {}
    static constexpr GdiHandle FromWord(WORD value) { return GdiHandle(HGDIOBJ::FromWord(value)); }
    constexpr WORD Word() const { return value_; }
    constexpr operator HGDIOBJ() const { return HGDIOBJ::FromWord(value_); }
    constexpr explicit operator bool() const { return value_ != 0; }
    friend constexpr bool operator==(GdiHandle a, GdiHandle b) { return a.value_ == b.value_; }
    friend constexpr bool operator!=(GdiHandle a, GdiHandle b) { return a.value_ != b.value_; }
    friend constexpr bool operator<(GdiHandle a, GdiHandle b) { return a.value_ < b.value_; }

private:
    WORD value_ = 0;
};

using HBITMAP = GdiHandle<BitmapTag>;
using HBRUSH = GdiHandle<BrushTag>;
using HFONT = GdiHandle<FontTag>;

constexpr WORD LOWORD(DWORD v) { return static_cast<WORD>(v & 0xFFFF); }
constexpr WORD HIWORD(DWORD v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
constexpr LPARAM MAKELPARAM(WORD low, WORD high) {
    return static_cast<LPARAM>(static_cast<DWORD>(low) | (static_cast<DWORD>(high) << 16));
}
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }

struct POINT {
    std::int16_t x = 0;
    std::int16_t y = 0;
};

struct RECT {
    std::int16_t left = 0;
    std::int16_t top = 0;
    std::int16_t right = 0;
    std::int16_t bottom = 0;
};

struct MSG {
    HWND hwnd;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD time = 0;
    POINT pt;
    // Host addition: the Windows-1252 character that TranslateMessage makes of
    // a key-down message, 0 when the key has none.
    BYTE hostChar = 0;
    // Host addition: the character of the key in any script, for the keys
    // that have no Windows-1252 character (hostChar 0); 0 when it has none.
    char32_t hostCharacter = 0;
};

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using DLGPROC = BOOL (*)(HWND, UINT, WPARAM, LPARAM);
using HOOKPROC = LRESULT (*)(int code, WPARAM, LPARAM);
// A procedure looked up by name in another module (Pen Windows' entry).
using FARPROC = void (*)();
// The value that SetWindowsHook gives back and DefHookProc takes.
using HHOOK = HOOKPROC;
