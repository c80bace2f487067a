/*
 * Turns a string into measured lines without touching a font or a context; widths come only from
 * the caller's measure. LayOutText drives the work: it splits or joins the text at line breaks,
 * strips the mnemonic marks, wraps if asked, and measures the finished lines. Marks go before
 * wrapping, so an "&" that is not drawn takes no width, and Slice carries the underline positions
 * over to the wrapped pieces.
 */
#include "platform/core/gdi/text_layout.h"

#include "platform/constants.h"

namespace platform {
namespace {

// The views point into text. Each break ends a piece, even an empty one, and the rest always
// follows: "a", two breaks, "b" gives "a", "" and "b".
std::vector<std::string_view> SplitParagraphs(std::string_view text) {
    std::vector<std::string_view> paragraphs;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r') continue;
        paragraphs.push_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;  // CR LF is one break
        start = i + 1;
    }
    paragraphs.push_back(text.substr(start));
    return paragraphs;
}

TextLine Slice(const TextLine& run, std::size_t begin, std::size_t end) {
    TextLine line;
    line.text = run.text.substr(begin, end - begin);
    // Positions are rebased to the slice: 5 in "Save As" becomes 0 in the slice that starts at 5.
    for (int position : run.underlined)
        if (static_cast<std::size_t>(position) >= begin && static_cast<std::size_t>(position) < end)
            line.underlined.push_back(position - static_cast<int>(begin));
    return line;
}

// Greedy wrapping at blanks; a word wider than the line stands on its own line.
void Wrap(const TextLine& run, int maxWidth, const TextMeasure& measure,
          std::vector<TextLine>& lines) {
    const std::string& text = run.text;
    std::size_t start = 0;
    // The body runs at least once, so an empty paragraph still yields an empty line.
    do {
        std::size_t chosen = 0;
        for (std::size_t end = start + 1; end <= text.size(); ++end) {
            bool wordEnds = end == text.size() || (text[end] == ' ' && text[end - 1] != ' ');
            if (!wordEnds) continue;
            // The first word is taken without measuring, which ensures progress however narrow
            // maxWidth is.
            if (chosen != 0 && measure(std::string_view(text).substr(start, end - start)) > maxWidth)
                break;
            chosen = end;
        }
        if (chosen == 0) chosen = text.size();  // only blanks remain
        lines.push_back(Slice(run, start, chosen));
        start = chosen;
        while (start < text.size() && text[start] == ' ') ++start;
    } while (start < text.size());
}

}  // namespace

TextLine StripMnemonics(std::string_view text) {
    TextLine line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            line.text += text[i];
            continue;
        }
        if (++i == text.size()) break;
        // Recorded before the letter is appended, so the position is the letter's own: "A&&B &C"
        // gives "A&B C" with 4 underlined.
        if (text[i] != '&') line.underlined.push_back(static_cast<int>(line.text.size()));
        line.text += text[i];
    }
    return line;
}

std::vector<TextLine> LayOutText(std::string_view text, UINT format, int maxWidth,
                                 const TextMeasure& measure) {
    std::vector<std::string_view> paragraphs;
    // Declared out here because paragraphs holds a view into it until the loop below is done.
    std::string joined;
    if (format & DT_SINGLELINE) {
        for (char c : text)
            if (c != '\n' && c != '\r') joined += c;
        paragraphs.push_back(joined);
    } else {
        paragraphs = SplitParagraphs(text);
    }

    std::vector<TextLine> lines;
    for (std::string_view paragraph : paragraphs) {
        TextLine run = (format & DT_NOPREFIX) ? TextLine{std::string(paragraph), {}, 0}
                                              : StripMnemonics(paragraph);
        if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE))
            Wrap(run, maxWidth, measure, lines);
        else
            lines.push_back(std::move(run));
    }
    for (TextLine& line : lines) line.width = measure(line.text);
    return lines;
}

}  // namespace platform
