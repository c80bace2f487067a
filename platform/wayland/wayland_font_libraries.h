// FreeType and fontconfig, loaded when the first text is drawn or measured:
// a saver alone never needs fonts, so it never maps the font libraries.
#pragma once

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

namespace wayland {

struct FontLibraries {
    decltype(&::FT_Init_FreeType) initFreeType;
    decltype(&::FT_Done_FreeType) doneFreeType;
    decltype(&::FT_New_Face) newFace;
    decltype(&::FT_Done_Face) doneFace;
    decltype(&::FT_Set_Pixel_Sizes) setPixelSizes;
    decltype(&::FT_Load_Char) loadChar;

    decltype(&::FcInit) fcInit;
    decltype(&::FcFini) fcFini;
    decltype(&::FcNameParse) fcNameParse;
    decltype(&::FcConfigSubstitute) fcConfigSubstitute;
    decltype(&::FcDefaultSubstitute) fcDefaultSubstitute;
    decltype(&::FcFontMatch) fcFontMatch;
    decltype(&::FcPatternDestroy) fcPatternDestroy;
    decltype(&::FcPatternGetString) fcPatternGetString;
    decltype(&::FcPatternGetInteger) fcPatternGetInteger;
};

// Both libraries, loaded on the first call; nullptr (said once on stderr)
// when either cannot be had, and text is then left undrawn.
const FontLibraries* LoadFontLibraries();

}  // namespace wayland
