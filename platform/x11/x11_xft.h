// Xft and the few fontconfig calls made beside it, loaded when the first
// text is drawn or measured: the saver alone never needs fonts, so it never
// maps the font libraries.
#pragma once

#include <X11/Xft/Xft.h>

namespace x11 {

struct XftLibrary {
    decltype(&::XftFontOpenName) fontOpenName;
    decltype(&::XftFontClose) fontClose;
    decltype(&::XftTextExtentsUtf8) textExtentsUtf8;
    decltype(&::XftDrawCreate) drawCreate;
    decltype(&::XftDrawDestroy) drawDestroy;
    decltype(&::XftDrawSetClipRectangles) drawSetClipRectangles;
    decltype(&::XftDrawStringUtf8) drawStringUtf8;
    decltype(&::XftColorAllocValue) colorAllocValue;
    decltype(&::XftColorFree) colorFree;
    decltype(&::XftFontMatch) fontMatch;
    decltype(&::XftFontOpenPattern) fontOpenPattern;

    decltype(&::FcNameParse) nameParse;
    decltype(&::FcNameUnparse) nameUnparse;
    decltype(&::FcPatternDestroy) patternDestroy;
    decltype(&::FcPatternDel) patternDel;
    decltype(&::FcPatternGetCharSet) patternGetCharSet;
    decltype(&::FcPatternAddCharSet) patternAddCharSet;
    decltype(&::FcCharSetCreate) charSetCreate;
    decltype(&::FcCharSetAddChar) charSetAddChar;
    decltype(&::FcCharSetIntersect) charSetIntersect;
    decltype(&::FcCharSetDestroy) charSetDestroy;
    decltype(&::FcStrFree) strFree;
};

// The library, loaded on the first call; nullptr (said once on stderr) when it
// cannot be had, and text is then left undrawn.
const XftLibrary* Xft();

// The library when it has been loaded already, else nullptr; for releasing.
const XftLibrary* LoadedXft();

}  // namespace x11
