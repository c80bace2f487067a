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
    return so.Complete("dialogs show no text");
}

}  // namespace

const XftLibrary* Xft() {
    if (!triedToLoad) {
        triedToLoad = true;
        loaded = Load();
    }
    return loaded ? &library : nullptr;
}

const XftLibrary* LoadedXft() { return loaded ? &library : nullptr; }

}  // namespace x11
