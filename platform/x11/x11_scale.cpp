/*
 * Picks the whole-number scale by trying each source in turn; one that fails to parse yields
 * nothing and hands over to the next.
 */
#include "platform/x11/x11_scale.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace x11 {

std::optional<int> ParseScaleOverride(const char* text) {
    if (text == nullptr || *text == '\0') return std::nullopt;
    char* end = nullptr;
    // strtol reports overflow only through errno and never clears it, so an old error would reject
    // a good value.
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || value < 1 || value > kLargestScale) return std::nullopt;
    return static_cast<int>(value);
}

std::optional<double> ParseDpi(const char* text) {
    if (text == nullptr || *text == '\0') return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text, &end);
    while (*end == ' ' || *end == '\t') ++end;
    // Text without a number leaves end at its start and fails here; blanks alone give 0, which is
    // not positive.
    if (errno != 0 || *end != '\0' || !std::isfinite(value) || value <= 0) return std::nullopt;
    return value;
}

int ScaleForDpi(double dpi) {
    if (dpi >= 240) return 3;
    if (dpi >= 144) return 2;
    return 1;
}

int ChooseScale(const ScaleSources& sources) {
    if (auto chosen = ParseScaleOverride(sources.override)) return *chosen;
    if (auto dpi = ParseDpi(sources.resourceDpi)) return ScaleForDpi(*dpi);
    // Servers that do not know the size report 0 millimetres. The size is
    // whole millimetres: 144 dots per inch may come out as 143.9.
    if (sources.widthPixels > 0 && sources.widthMillimetres > 0) {
        // Rounds to the nearest whole dpi: 1920 pixels over 339 mm are 143.86, which becomes 144
        // and so scale 2.
        const long pixels = sources.widthPixels, millimetres = sources.widthMillimetres;
        return ScaleForDpi(static_cast<double>((pixels * 254 + millimetres * 5) / (millimetres * 10)));
    }
    return 1;
}

}  // namespace x11
