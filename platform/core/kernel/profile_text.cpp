/*
 * Finds a value in INI text and rewrites that text with one key or section changed. Reading walks
 * the text in place and returns a view into it, while editing splits the text into lines, changes
 * the list and joins it again. Both take a line's meaning from Classify and compare names through
 * NameMatches, so they agree on which line holds a key. The edit functions trust their arguments:
 * WritePrivateProfileString runs the IsWritable checks before it calls EditProfile, which needs a
 * non-null section.
 */
#include "platform/core/kernel/profile_text.h"

#include <cstddef>
#include <cstring>
#include <vector>

#include "platform/kernel.h"

namespace platform {
namespace {

// Text and ending are kept apart so that Join can put back the bytes of an untouched line, even in
// a file that mixes line-ending styles.
struct Line {
    std::string text;    // without its ending
    std::string ending;  // "\r\n", "\n", "\r" or "" for a last line without one
};

enum class LineKind { Other, Section, Key };

// The name is a view into the text given to Classify, so it must not be used after that line is
// changed or erased.
struct LineInfo {
    LineKind kind = LineKind::Other;
    std::string_view name;   // section name or key, trimmed
    std::size_t valueStart = 0;  // key lines: where the text after "=" and its blanks begins
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Some editors begin a file they save as UTF-8 with a byte-order mark; it is
// no part of the first line.
constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

std::string_view WithoutByteOrderMark(std::string_view content) {
    if (content.starts_with(kUtf8ByteOrderMark)) content.remove_prefix(kUtf8ByteOrderMark.size());
    return content;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Content that ends in a break gives no empty last line: "a\r\nb" becomes "a" with "\r\n" and "b"
// with no ending, while "a\n" becomes one line.
std::vector<Line> SplitLines(std::string_view content) {
    std::vector<Line> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < content.size(); ++i) {
        char c = content[i];
        if (c != '\n' && c != '\r') continue;
        // A "\r\n" pair is one ending. Taken as two, it would add an empty line after every line
        // of such a file.
        std::size_t endLength = (c == '\r' && i + 1 < content.size() && content[i + 1] == '\n') ? 2 : 1;
        lines.push_back({std::string(content.substr(start, i - start)),
                         std::string(content.substr(i, endLength))});
        i += endLength - 1;
        start = i + 1;
    }
    if (start < content.size()) lines.push_back({std::string(content.substr(start)), ""});
    return lines;
}

// The file's own line-ending style, from its first line break; LF for a file
// that has none.
std::string LineEndingStyle(const std::vector<Line>& lines) {
    for (const Line& line : lines)
        if (!line.ending.empty()) return line.ending;
    return "\n";
}

// Comments, blank lines, a "[" without "]" and lines without a key before "=" all stay Other,
// which edits carry along and lookups pass over. Text after the "]" of a header is ignored.
LineInfo Classify(std::string_view text) {
    LineInfo info;
    std::string_view trimmed = Trim(text);
    if (trimmed.empty() || trimmed.front() == ';') return info;
    if (trimmed.front() == '[') {
        std::size_t close = trimmed.find(']');
        if (close == std::string_view::npos) return info;
        info.kind = LineKind::Section;
        info.name = Trim(trimmed.substr(1, close - 1));
        return info;
    }
    std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) return info;
    std::string_view key = Trim(text.substr(0, equals));
    if (key.empty()) return info;
    info.kind = LineKind::Key;
    info.name = key;
    // This counts in the untrimmed text, because SetKey cuts the line there: "  Key =  5" has its
    // "=" at 6 and its value at 9.
    std::size_t valueStart = equals + 1;
    while (valueStart < text.size() && IsBlank(text[valueStart])) ++valueStart;
    info.valueStart = valueStart;
    return info;
}

// lstrcmpi stops at a zero byte, so a name in the file that contains one could match by its first
// part alone; it is made to match nothing.
bool NameMatches(std::string_view inFile, const char* wanted) {
    if (inFile.find('\0') != std::string_view::npos) return false;
    std::string copy(inFile);
    return lstrcmpi(copy.c_str(), wanted) == 0;
}

bool IsSectionHeader(const Line& line, const char* section) {
    LineInfo info = Classify(line.text);
    return info.kind == LineKind::Section && NameMatches(info.name, section);
}

bool IsKeyLine(const Line& line, const char* key) {
    LineInfo info = Classify(line.text);
    return info.kind == LineKind::Key && NameMatches(info.name, key);
}

// Index of the first header of section at or after from; lines.size() when none.
std::size_t FindSection(const std::vector<Line>& lines, const char* section, std::size_t from = 0) {
    for (std::size_t i = from; i < lines.size(); ++i)
        if (IsSectionHeader(lines[i], section)) return i;
    return lines.size();
}

// One past the last line of the section whose header is at header.
std::size_t SectionEnd(const std::vector<Line>& lines, std::size_t header) {
    std::size_t i = header + 1;
    while (i < lines.size() && Classify(lines[i].text).kind != LineKind::Section) ++i;
    return i;
}

// The last line is handled apart so that the file ends with a break only if it did before. Adding
// j=2 to "[a]\nk=1" gives k=1 the missing break and leaves j=2 without one.
std::string Join(std::vector<Line>& lines, const std::string& ending, bool endsWithBreak) {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        Line& line = lines[i];
        bool last = i + 1 == lines.size();
        if (!last && line.ending.empty()) line.ending = ending;
        if (last) {
            if (!endsWithBreak) line.ending.clear();
            else if (line.ending.empty()) line.ending = ending;
        }
        out += line.text;
        out += line.ending;
    }
    return out;
}

// Unlike the key edits, this removes every section of that name; otherwise a later duplicate would
// become the one that lookups find. After an erase the next line sits at the same index, so the
// search resumes at header.
void DeleteSections(std::vector<Line>& lines, const char* section) {
    for (std::size_t header = FindSection(lines, section); header < lines.size();
         header = FindSection(lines, section, header)) {
        std::size_t end = SectionEnd(lines, header);
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(header),
                    lines.begin() + static_cast<std::ptrdiff_t>(end));
    }
}

// Only the first section of that name is touched, the one FindProfileValue reads.
void DeleteKey(std::vector<Line>& lines, const char* section, const char* key) {
    std::size_t header = FindSection(lines, section);
    if (header == lines.size()) return;
    std::size_t end = SectionEnd(lines, header);
    // every copy goes, so that a shadowed duplicate does not come back
    for (std::size_t i = header + 1; i < end;) {
        if (IsKeyLine(lines[i], key)) {
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
            --end;
        } else {
            ++i;
        }
    }
}

void SetKey(std::vector<Line>& lines, const char* section, const char* key, const char* value) {
    std::string newLine = std::string(key) + "=" + value;
    std::size_t header = FindSection(lines, section);
    if (header == lines.size()) {
        // A blank line sets the new section apart, unless the file is empty or already ends in a
        // blank line.
        if (!lines.empty() && !Trim(lines.back().text).empty()) lines.push_back({"", ""});
        std::string headerLine = "[";
        headerLine.append(section).append("]");
        lines.push_back({headerLine, ""});
        lines.push_back({newLine, ""});
        return;
    }
    std::size_t end = SectionEnd(lines, header);
    // A new key goes after the last non-blank line, so the blank lines before the next header stay
    // there. With "[a]", "x=1", "", "[b]" it is inserted at index 2.
    std::size_t lastFilled = header;
    for (std::size_t i = header + 1; i < end; ++i) {
        if (IsKeyLine(lines[i], key)) {
            // keep the key as the file spells it, and its blanks before the value
            std::size_t valueStart = Classify(lines[i].text).valueStart;
            lines[i].text = lines[i].text.substr(0, valueStart) + value;
            return;
        }
        if (!Trim(lines[i].text).empty()) lastFilled = i;
    }
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(lastFilled + 1), {newLine, ""});
}

bool HasLineBreak(const char* text) { return std::strpbrk(text, "\r\n") != nullptr; }

}  // namespace

// The result points into content, which must outlive it. A key present with nothing after "="
// gives an empty view, not nullopt.
std::optional<std::string_view> FindProfileValue(std::string_view content, const char* section,
                                                 const char* key) {
    content = WithoutByteOrderMark(content);
    bool inSection = false;
    bool sectionSeen = false;
    std::size_t start = 0;
    while (start <= content.size()) {
        // A "\r\n" pair shows up here as an extra empty line, which Classify passes as Other, so
        // it needs no special case.
        std::size_t end = content.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = content.size();
        std::string_view text = content.substr(start, end - start);
        LineInfo info = Classify(text);
        if (info.kind == LineKind::Section) {
            if (inSection) return std::nullopt;  // the first section of that name wins
            inSection = !sectionSeen && NameMatches(info.name, section);
            sectionSeen = sectionSeen || inSection;
        } else if (inSection && info.kind == LineKind::Key && NameMatches(info.name, key)) {
            return Trim(text.substr(info.valueStart));
        }
        if (end == content.size()) break;
        start = end + 1;
    }
    return std::nullopt;
}

std::string EditProfile(std::string_view content, const char* section, const char* key,
                        const char* value) {
    std::string_view body = WithoutByteOrderMark(content);
    std::string mark(content.substr(0, content.size() - body.size()));
    std::vector<Line> lines = SplitLines(body);
    std::string ending = LineEndingStyle(lines);
    // Empty text counts as ending with a break, so setting k to 1 in section a of a new file gives
    // "[a]\nk=1\n".
    bool endsWithBreak = body.empty() || body.back() == '\n' || body.back() == '\r';
    if (!key) DeleteSections(lines, section);
    else if (!value) DeleteKey(lines, section, key);
    else SetKey(lines, section, key, value);
    // An edit that changes no line gives back the same bytes, by which ReplaceProfileFile knows to
    // skip the write.
    return mark + Join(lines, ending, endsWithBreak);
}

bool IsWritableSectionName(const char* section) {
    if (!section || Trim(section).empty() || HasLineBreak(section)) return false;
    // Classify ends the name at the first "]", so "a]b" would be read back as section "a".
    return std::strchr(section, ']') == nullptr;
}

// With "=" in it, key "a=b" set to 1 would read back as key "a" with value "b=1"; a leading "[" or
// ";" would turn the line into a header or a comment.
bool IsWritableKey(const char* key) {
    if (!key || HasLineBreak(key) || std::strchr(key, '=')) return false;
    std::string_view trimmed = Trim(key);
    return !trimmed.empty() && trimmed.front() != '[' && trimmed.front() != ';';
}

// An empty value is allowed and writes "key=". A break would let the rest of the value become a
// line of its own.
bool IsWritableValue(const char* value) { return value && !HasLineBreak(value); }

}  // namespace platform
