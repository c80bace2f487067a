// Counts the pixels of a binary PPM (what `grim -t ppm` writes) on standard
// input: white, black, pure red (the test desktop's background) and any
// other colour, on one line.
//
// With "dialog": the dialog over the saver instead, the box that holds every
// pixel of some other colour (its face): left, top, width, height; the dark
// pixels in it (its text and lines); and its 2 x 2 blocks, from its corner,
// that are not of one colour. A picture drawn at half the resolution and
// doubled has none of those.
//
// With "desktop": the pure red pixels outside that box (the desktop showing;
// the red of a dialog's icon is inside it), and the pixels of other colours.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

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

enum Kind { White, Black, Red, Other };

Kind KindOf(const unsigned char* rgb) {
    if (rgb[0] == 255 && rgb[1] == 255 && rgb[2] == 255) return White;
    if (rgb[0] == 0 && rgb[1] == 0 && rgb[2] == 0) return Black;
    if (rgb[0] == 255 && rgb[1] == 0 && rgb[2] == 0) return Red;
    return Other;
}

struct Box {
    long left, top, right, bottom;  // right < 0: none
};

Box OtherBox(const std::vector<unsigned char>& rgb, long width, long height) {
    long left = width, top = height, right = -1, bottom = -1;
    for (long y = 0; y < height; ++y) {
        for (long x = 0; x < width; ++x) {
            if (KindOf(&rgb[static_cast<std::size_t>((y * width + x) * 3)]) != Other) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    return Box{left, top, right, bottom};
}

void PrintDesktop(const std::vector<unsigned char>& rgb, long width, long height) {
    const Box box = OtherBox(rgb, width, height);
    long red = 0, other = 0;
    for (long y = 0; y < height; ++y) {
        for (long x = 0; x < width; ++x) {
            const Kind kind = KindOf(&rgb[static_cast<std::size_t>((y * width + x) * 3)]);
            if (kind == Other) ++other;
            const bool inside = x >= box.left && x <= box.right && y >= box.top && y <= box.bottom;
            if (kind == Red && !inside) ++red;
        }
    }
    std::printf("%ld %ld\n", red, other);
}

void PrintDialog(const std::vector<unsigned char>& rgb, long width, long height) {
    const Box box = OtherBox(rgb, width, height);
    const long left = box.left, top = box.top, right = box.right, bottom = box.bottom;
    if (right < 0) {
        std::printf("0 0 0 0 0 0\n");
        return;
    }
    const auto at = [&](long x, long y) { return &rgb[static_cast<std::size_t>((y * width + x) * 3)]; };
    long dark = 0, mixedBlocks = 0;
    for (long y = top; y <= bottom; ++y) {
        for (long x = left; x <= right; ++x) {
            const unsigned char* p = at(x, y);
            if (p[0] + p[1] + p[2] < 3 * 96) ++dark;
        }
    }
    for (long y = top; y + 1 <= bottom; y += 2) {
        for (long x = left; x + 1 <= right; x += 2) {
            const unsigned char* corner = at(x, y);
            if (std::memcmp(corner, at(x + 1, y), 3) != 0 || std::memcmp(corner, at(x, y + 1), 3) != 0 ||
                std::memcmp(corner, at(x + 1, y + 1), 3) != 0)
                ++mixedBlocks;
        }
    }
    std::printf("%ld %ld %ld %ld %ld %ld\n", left, top, right - left + 1, bottom - top + 1, dark, mixedBlocks);
}

}  // namespace

int main(int argc, char** argv) {
    const bool dialog = argc > 1 && std::strcmp(argv[1], "dialog") == 0;
    const bool desktop = argc > 1 && std::strcmp(argv[1], "desktop") == 0;
    char magic[3] = {};
    long width = 0, height = 0, maximum = 0;
    if (std::fread(magic, 1, 2, stdin) != 2 || std::strcmp(magic, "P6") != 0 || !ReadNumber(stdin, &width) ||
        !ReadNumber(stdin, &height) || !ReadNumber(stdin, &maximum) || maximum != 255) {
        std::fprintf(stderr, "ppm_colours: not a binary PPM of 8-bit samples\n");
        return 2;
    }
    std::vector<unsigned char> rgb(static_cast<std::size_t>(width * height * 3));
    if (std::fread(rgb.data(), 1, rgb.size(), stdin) != rgb.size()) {
        std::fprintf(stderr, "ppm_colours: the picture ends early\n");
        return 2;
    }
    if (dialog) {
        PrintDialog(rgb, width, height);
        return 0;
    }
    if (desktop) {
        PrintDesktop(rgb, width, height);
        return 0;
    }
    long counts[4] = {};
    for (std::size_t i = 0; i < rgb.size(); i += 3) ++counts[KindOf(&rgb[i])];
    std::printf("%ld %ld %ld %ld\n", counts[White], counts[Black], counts[Red], counts[Other]);
    return 0;
}
