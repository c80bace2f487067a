// Finds a line of dialog text in a shot: a binary PPM (what `grim -t ppm`
// writes) on standard input. The text is drawn as the dialogs draw it, the
// same faces at the same size, and looked for by the shape of its dark
// pixels, so that a light face behind it (grey or white) does not matter:
// an edge pixel that is dark on the one and light on the other is not
// counted.
// Prints where it is and ends with 0; ends with 1 when it is nowhere.
//
// usage: text_in_shot TEXT [SCALE]   (SCALE may be fractional: 1.5)
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/wayland/wayland_text.h"

namespace {

bool Dark(std::uint32_t rgb) {
    return static_cast<int>((rgb >> 16) & 0xFF) + static_cast<int>((rgb >> 8) & 0xFF) + static_cast<int>(rgb & 0xFF) <
           3 * 80;
}

bool ReadNumber(std::FILE* in, long* value) {
    int c = std::fgetc(in);
    while (c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '#') {
        if (c == '#')
            while (c != '\n' && c != EOF) c = std::fgetc(in);
        c = std::fgetc(in);
    }
    if (c < '0' || c > '9') return false;
    *value = 0;
    while (c >= '0' && c <= '9') {
        *value = *value * 10 + (c - '0');
        c = std::fgetc(in);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: text_in_shot TEXT [SCALE]\n");
        return 2;
    }
    const std::string text = argv[1];
    const int scale120 =
        argc > 2 ? static_cast<int>(std::atof(argv[2]) * pixels::kScaleUnit + 0.5) : pixels::kScaleUnit;
    char magic[3] = {};
    long width = 0, height = 0, maximum = 0;
    if (std::fread(magic, 1, 2, stdin) != 2 || std::string(magic) != "P6" || !ReadNumber(stdin, &width) ||
        !ReadNumber(stdin, &height) || !ReadNumber(stdin, &maximum) || maximum != 255) {
        std::fprintf(stderr, "text_in_shot: not a binary PPM of 8-bit samples\n");
        return 2;
    }
    std::vector<unsigned char> rgb(static_cast<std::size_t>(width * height * 3));
    if (std::fread(rgb.data(), 1, rgb.size(), stdin) != rgb.size()) {
        std::fprintf(stderr, "text_in_shot: the picture ends early\n");
        return 2;
    }
    const auto shotDark = [&](long x, long y) {
        const unsigned char* p = &rgb[static_cast<std::size_t>((y * width + x) * 3)];
        return Dark(static_cast<std::uint32_t>(p[0]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[2]);
    };

    // the dialogs' font, black on their white face and on the buttons' grey
    wayland::Fonts fonts;
    const platform::FontSpec font{"MS Sans Serif", 8, false};
    const platform::FontMetrics metrics = fonts.Measure(font, scale120);
    const int textWidth = fonts.Width(font, text, scale120);
    if (textWidth <= 0 || metrics.height <= 0) {
        std::fprintf(stderr, "text_in_shot: no font for the text\n");
        return 2;
    }
    const platform::Size size = pixels::DeviceSizeOf({textWidth, metrics.height}, scale120);
    const int w = size.width, h = size.height;
    const auto drawOn = [&](std::uint32_t face) {
        std::vector<std::uint32_t> drawn(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), face);
        const pixels::Canvas canvas{drawn.data(), w, h, w, scale120, {}};
        fonts.Draw(canvas, font, {0, 0}, text, 0x000000, {0, 0, textWidth, metrics.height});
        return drawn;
    };
    const std::vector<std::uint32_t> onWhite = drawOn(0xFFFFFF), onGrey = drawOn(0xC0C0C0);
    std::vector<bool> ink(onWhite.size()), counted(onWhite.size());
    long inked = 0;
    for (std::size_t i = 0; i < onWhite.size(); ++i) {
        ink[i] = Dark(onWhite[i]);
        counted[i] = ink[i] == Dark(onGrey[i]);
        inked += ink[i] ? 1 : 0;
    }
    if (inked < 20) {
        std::fprintf(stderr, "text_in_shot: the text drew hardly any ink\n");
        return 2;
    }

    // where every pixel's darkness but a few is the text's
    const long allowed = static_cast<long>(ink.size()) / 100;
    for (long top = 0; top + h <= height; ++top) {
        for (long left = 0; left + w <= width; ++left) {
            long wrong = 0;
            for (int y = 0; y < h && wrong <= allowed; ++y)
                for (int x = 0; x < w && wrong <= allowed; ++x)
                    if (counted[static_cast<std::size_t>(y * w + x)] &&
                        shotDark(left + x, top + y) != ink[static_cast<std::size_t>(y * w + x)])
                        ++wrong;
            if (wrong <= allowed) {
                std::printf("%ld %ld\n", left, top);
                return 0;
            }
        }
    }
    std::printf("nowhere\n");
    return 1;
}
