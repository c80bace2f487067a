// Counts the pixels of a binary PPM (what `grim -t ppm` writes) on standard
// input: white, black, pure red (the test desktop's background) and any
// other colour, on one line.
#include <cstdio>
#include <cstring>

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

}  // namespace

int main() {
    char magic[3] = {};
    long width = 0, height = 0, maximum = 0;
    if (std::fread(magic, 1, 2, stdin) != 2 || std::strcmp(magic, "P6") != 0 || !ReadNumber(stdin, &width) ||
        !ReadNumber(stdin, &height) || !ReadNumber(stdin, &maximum) || maximum != 255) {
        std::fprintf(stderr, "ppm_colours: not a binary PPM of 8-bit samples\n");
        return 2;
    }
    long white = 0, black = 0, red = 0, other = 0;
    unsigned char rgb[3];
    for (long i = 0; i < width * height; ++i) {
        if (std::fread(rgb, 1, 3, stdin) != 3) {
            std::fprintf(stderr, "ppm_colours: the picture ends early\n");
            return 2;
        }
        if (rgb[0] == 255 && rgb[1] == 255 && rgb[2] == 255) {
            ++white;
        } else if (rgb[0] == 0 && rgb[1] == 0 && rgb[2] == 0) {
            ++black;
        } else if (rgb[0] == 255 && rgb[1] == 0 && rgb[2] == 0) {
            ++red;
        } else {
            ++other;
        }
    }
    std::printf("%ld %ld %ld %ld\n", white, black, red, other);
    return 0;
}
