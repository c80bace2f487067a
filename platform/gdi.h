// Drawing: monochrome bitmaps, memory contexts, brushes, text and icons.
#pragma once

#include "platform/constants.h"
#include "platform/types.h"

// A bitmap's description; bmBits addresses pixel data in the device form:
// rows from the top, bmWidthBytes (even) bytes each, leftmost pixel in the most
// significant bit of its byte.
struct BITMAP {
    int bmType = 0;
    int bmWidth = 0;
    int bmHeight = 0;
    int bmWidthBytes = 0;
    BYTE bmPlanes = 0;
    BYTE bmBitsPixel = 0;
    void* bmBits = nullptr;
};

struct TEXTMETRIC {
    int tmHeight = 0;
    int tmAscent = 0;
    int tmDescent = 0;
    int tmAveCharWidth = 0;
    int tmMaxCharWidth = 0;
    int tmExternalLeading = 0;
};

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
HBITMAP CreateBitmapIndirect(const BITMAP* description);
int GetObject(HGDIOBJ object, int size, void* description);  // bytes written, 0 on failure
LONG GetBitmapBits(HBITMAP bitmap, LONG count, void* bits);   // bytes copied, 0 on failure
HBITMAP LoadBitmap(HINSTANCE instance, LPCSTR name);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);  // the object it held before
BOOL DeleteObject(HGDIOBJ object);
HGDIOBJ GetStockObject(int index);
HBRUSH CreateSolidBrush(COLORREF color);

HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
            DWORD rop);
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);

COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF SetBkColor(HDC dc, COLORREF color);
int SetBkMode(HDC dc, int mode);
BOOL TextOut(HDC dc, int x, int y, LPCSTR text, int length);
int DrawText(HDC dc, LPCSTR text, int length, RECT* rect, UINT format);
BOOL GetTextMetrics(HDC dc, TEXTMETRIC* metrics);
DWORD GetTextExtent(HDC dc, LPCSTR text, int length);  // width low word, height high word
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);
