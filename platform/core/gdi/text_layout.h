// Line layout for DrawText, apart from any font or screen: mnemonic prefixes,
// line breaks and word wrapping over a given width measure.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace platform {

// A line as drawn: its Windows-1252 text, the positions in it of the letters
// to underline (mnemonics), and its width.
struct TextLine {
    std::string text;
    std::vector<int> underlined;
    int width = 0;
};

using TextMeasure = std::function<int(std::string_view win1252)>;

// "&x" marks x as a mnemonic and "&&" stands for "&"; a lone "&" at the end
// is dropped.
TextLine StripMnemonics(std::string_view text);

// Splits text into the lines that DrawText draws with format (DT_SINGLELINE,
// DT_WORDBREAK, DT_NOPREFIX) within maxWidth.
std::vector<TextLine> LayOutText(std::string_view text, UINT format, int maxWidth,
                                 const TextMeasure& measure);

}  // namespace platform
