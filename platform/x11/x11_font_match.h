// Fonts matched in a short-lived child process. Matching a name loads
// fontconfig's whole configuration and touches the cache of every font on
// the system: about half a megabyte that a lock would otherwise carry for
// as long as it runs, for two faces. The child matches exactly as
// XftFontOpenName would, on a connection of its own to the same display,
// and hands back each result as a fontconfig name; opening that pattern
// needs no configuration.
#pragma once

#include <X11/Xlib.h>

#include <string>
#include <vector>

#include "platform/x11/x11_xft.h"

namespace x11 {

// What XftFontMatch gives for each of names on displayName's screen, with
// its character set cut down to what the platform's character set can
// show (a smaller glyph table for Xft, and the same glyphs), as fontconfig
// names in the same order; empty when the child could not tell them all.
std::vector<std::string> MatchFontsInChild(const XftLibrary& xft, const char* displayName, int screen,
                                           const std::vector<std::string>& names);

}  // namespace x11
