/*
 * Looks up the FreeType and fontconfig functions by name and gathers their addresses in one table.
 * LoadFontLibraries runs both loaders and gives out the table only when both have completed, so
 * callers test one pointer.
 */
#include "platform/wayland/wayland_font_libraries.h"

#include "platform/dynamic/dynamic_library.h"

namespace wayland {
namespace {

constexpr const char* kNoText = "dialogs show no text";

bool LoadFreeType(FontLibraries& table) {
    dynamic::Library so("libfreetype.so.6");
    so.Find("FT_Init_FreeType", &table.initFreeType);
    so.Find("FT_Done_FreeType", &table.doneFreeType);
    so.Find("FT_New_Face", &table.newFace);
    so.Find("FT_Done_Face", &table.doneFace);
    so.Find("FT_Set_Pixel_Sizes", &table.setPixelSizes);
    so.Find("FT_Load_Char", &table.loadChar);
    return so.Complete(kNoText);
}

bool LoadFontconfig(FontLibraries& table) {
    dynamic::Library so("libfontconfig.so.1");
    so.Find("FcInit", &table.fcInit);
    so.Find("FcFini", &table.fcFini);
    so.Find("FcNameParse", &table.fcNameParse);
    so.Find("FcConfigSubstitute", &table.fcConfigSubstitute);
    so.Find("FcDefaultSubstitute", &table.fcDefaultSubstitute);
    so.Find("FcFontMatch", &table.fcFontMatch);
    so.Find("FcPatternDestroy", &table.fcPatternDestroy);
    so.Find("FcPatternGetString", &table.fcPatternGetString);
    so.Find("FcPatternGetInteger", &table.fcPatternGetInteger);
    return so.Complete(kNoText);
}

}  // namespace

const FontLibraries* LoadFontLibraries() {
    // Static because callers keep using the returned address after the call.
    static FontLibraries table{};
    // Decided on the first call and kept, failure included. When FreeType fails, the && leaves
    // fontconfig unopened, and a half-filled table is never handed out.
    static const bool loaded = LoadFreeType(table) && LoadFontconfig(table);
    return loaded ? &table : nullptr;
}

}  // namespace wayland
