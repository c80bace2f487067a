#include "platform/x11/x11_xft.h"

#include <dlfcn.h>

#include <cstdio>

namespace x11 {
namespace {

bool triedToLoad = false;
bool loaded = false;
XftLibrary library{};

template <class Function>
bool Resolve(void* handle, const char* name, Function* slot) {
    *slot = reinterpret_cast<Function>(dlsym(handle, name));
    return *slot != nullptr;
}

bool Load() {
    void* handle = dlopen("libXft.so.2", RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        std::fprintf(stderr, "scurrimps: cannot load libXft.so.2 (%s); dialogs show no text\n",
                     dlerror());
        return false;
    }
    bool ok = Resolve(handle, "XftFontOpenName", &library.fontOpenName) &&
              Resolve(handle, "XftFontClose", &library.fontClose) &&
              Resolve(handle, "XftTextExtentsUtf8", &library.textExtentsUtf8) &&
              Resolve(handle, "XftDrawCreate", &library.drawCreate) &&
              Resolve(handle, "XftDrawDestroy", &library.drawDestroy) &&
              Resolve(handle, "XftDrawSetClipRectangles", &library.drawSetClipRectangles) &&
              Resolve(handle, "XftDrawStringUtf8", &library.drawStringUtf8) &&
              Resolve(handle, "XftColorAllocValue", &library.colorAllocValue) &&
              Resolve(handle, "XftColorFree", &library.colorFree);
    if (!ok) {
        std::fprintf(stderr, "scurrimps: libXft.so.2 lacks %s; dialogs show no text\n", dlerror());
        dlclose(handle);
    }
    return ok;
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
