/*
 * Fills one shared table of function pointers from two shared libraries opened at run time. Xft
 * runs Load at most once and keeps its outcome; LoadedXft reads that outcome and starts nothing.
 * Both hand out the same static table, and only after both libraries were found complete.
 */
#include "platform/x11/x11_xft.h"

#include "platform/dynamic/dynamic_library.h"

namespace x11 {
namespace {

bool triedToLoad = false;
bool loaded = false;
XftLibrary library{};

bool Load() {
    dynamic::Library so("libXft.so.2");
    so.Find("XftFontOpenName", &library.fontOpenName);
    so.Find("XftFontClose", &library.fontClose);
    so.Find("XftTextExtentsUtf8", &library.textExtentsUtf8);
    so.Find("XftDrawCreate", &library.drawCreate);
    so.Find("XftDrawDestroy", &library.drawDestroy);
    so.Find("XftDrawSetClipRectangles", &library.drawSetClipRectangles);
    so.Find("XftDrawStringUtf8", &library.drawStringUtf8);
    so.Find("XftColorAllocValue", &library.colorAllocValue);
    so.Find("XftColorFree", &library.colorFree);
    so.Find("XftFontMatch", &library.fontMatch);
    so.Find("XftFontOpenPattern", &library.fontOpenPattern);
    // Stops before fontconfig when Xft is incomplete, so at most one Complete call fails per run;
    // the table may then stay partly filled.
    if (!so.Complete("dialogs show no text")) return false;
    dynamic::Library fc("libfontconfig.so.1");
    fc.Find("FcNameParse", &library.nameParse);
    fc.Find("FcNameUnparse", &library.nameUnparse);
    fc.Find("FcPatternDestroy", &library.patternDestroy);
    fc.Find("FcPatternDel", &library.patternDel);
    fc.Find("FcPatternGetCharSet", &library.patternGetCharSet);
    fc.Find("FcPatternAddCharSet", &library.patternAddCharSet);
    fc.Find("FcCharSetCreate", &library.charSetCreate);
    fc.Find("FcCharSetAddChar", &library.charSetAddChar);
    fc.Find("FcCharSetIntersect", &library.charSetIntersect);
    fc.Find("FcCharSetDestroy", &library.charSetDestroy);
    fc.Find("FcStrFree", &library.strFree);
    return fc.Complete("dialogs show no text");
}

}  // namespace

const XftLibrary* Xft() {
    if (!triedToLoad) {
        // Set before the outcome is known, so a failed load is final: later calls skip Load and
        // return nullptr.
        triedToLoad = true;
        loaded = Load();
    }
    return loaded ? &library : nullptr;
}

const XftLibrary* LoadedXft() { return loaded ? &library : nullptr; }

}  // namespace x11
