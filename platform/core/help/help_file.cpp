// The text form of a help file. A line "#<context> <title>" begins a topic,
// and every line up to the next such line is its text: lines that follow
// each other form one paragraph, joined with a blank, and an empty line ends
// it. A line that begins with "- " begins an item of a list.
// Lines that begin with ";" are comments. Lines end with LF or CR LF.
#include <charconv>

#include "platform/core/help/help_internal.h"

namespace platform {
namespace {

std::string_view Trimmed(std::string_view line) {
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
        line.remove_suffix(1);
    return line;
}

// The context number and title of a topic line; none for any other line.
std::optional<DWORD> TopicLine(std::string_view line, std::string_view* title) {
    if (line.empty() || line.front() != '#') return std::nullopt;
    line.remove_prefix(1);
    DWORD context = 0;
    const char* end = line.data() + line.size();
    auto [stop, error] = std::from_chars(line.data(), end, context);
    if (error != std::errc() || stop == line.data()) return std::nullopt;
    *title = Trimmed(std::string_view(stop, static_cast<std::size_t>(end - stop)));
    return context;
}

}  // namespace

std::optional<HelpTopic> ReadHelpTopic(std::string_view file, DWORD context) {
    std::optional<HelpTopic> topic;
    bool inParagraph = false;
    while (!file.empty()) {
        const std::size_t newline = file.find('\n');
        std::string_view line = file.substr(0, newline);
        file.remove_prefix(newline == std::string_view::npos ? file.size() : newline + 1);
        if (!line.empty() && line.front() == ';') continue;

        std::string_view title;
        if (std::optional<DWORD> number = TopicLine(Trimmed(line), &title)) {
            if (topic) break;  // the next topic ends this one
            if (*number == context) topic = HelpTopic{context, std::string(title), {}};
            inParagraph = false;
            continue;
        }
        if (!topic) continue;
        line = Trimmed(line);
        if (line.empty()) {
            inParagraph = false;
        } else if (!inParagraph || line.substr(0, 2) == "- ") {
            HelpParagraph paragraph;
            if (line.substr(0, 2) == "- ") {
                paragraph.listItem = true;
                line = Trimmed(line.substr(2));
            }
            paragraph.text = line;
            topic->paragraphs.push_back(std::move(paragraph));
            inParagraph = true;
        } else {
            topic->paragraphs.back().text.append(" ").append(line);
        }
    }
    return topic;
}

}  // namespace platform
