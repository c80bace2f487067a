// headless_zik_match: whether an image of the saver window taken on X shows
// one zik exactly as the headless backend draws it. The image, as
// `xprobe image` prints it, must hold black and nothing else but the pixels
// of one of the 72 sprites, whole, as the saver window's own context draws
// that sprite on the headless backend.
//
// usage: xprobe image ID | headless_zik_match
// Prints "sprite A|B HEADING at X Y" and exits 0 on a match; says why not
// and exits 1 otherwise (2 when the image cannot be read).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "colony/colony_state.h"
#include "platform/gdi.h"
#include "platform/headless/headless.h"
#include "platform/user.h"
#include "session/saver_session.h"
#include "shell/saver_main.h"
#include "state/saver_state.h"

namespace {

// One value a pixel: 1 white, 0 black, -1 any other colour.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<int> pixels;
    int At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

struct Box {
    int left, top, right, bottom;  // of the white pixels; empty when right < left
};

Box WhiteBox(const Picture& picture) {
    Box box{picture.width, picture.height, -1, -1};
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            if (picture.At(x, y) != 1) continue;
            box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x),
                   std::max(box.bottom, y)};
        }
    }
    return box;
}

bool ReadCapture(std::FILE* input, Picture* picture) {
    if (std::fscanf(input, "%d %d", &picture->width, &picture->height) != 2 ||
        picture->width <= 0 || picture->height <= 0) {
        return false;
    }
    for (int c; (c = std::fgetc(input)) != EOF;) {
        if (c == '#' || c == '.' || c == '?') picture->pixels.push_back(c == '#' ? 1 : c == '.' ? 0 : -1);
    }
    return picture->pixels.size() == static_cast<std::size_t>(picture->width) * picture->height;
}

// The sprite as the saver window's context draws it at (0, 0).
Picture DrawnOnHeadless(HBITMAP sprite) {
    HDC window = GetDC(saverWindow);
    SelectObject(spriteBank.spriteDC, sprite);
    BitBlt(window, 0, 0, SPRITE_SIZE, SPRITE_SIZE, spriteBank.spriteDC, 0, 0, SRCCOPY);
    ReleaseDC(saverWindow, window);
    Picture picture;
    const std::vector<std::uint32_t> pixels =
        headless::WindowPixels(saverWindow, &picture.width, &picture.height);
    for (std::uint32_t pixel : pixels) {
        const std::uint32_t colour = pixel & 0xFFFFFF;
        picture.pixels.push_back(colour == 0xFFFFFF ? 1 : colour == 0 ? 0 : -1);
    }
    return picture;
}

// Whether the capture is the sprite, placed so that their white boxes meet,
// and wholly inside the capture.
bool Shows(const Picture& capture, const Box& seen, const Picture& sprite, int* atX, int* atY) {
    const Box own = WhiteBox(sprite);
    if (own.right - own.left != seen.right - seen.left ||
        own.bottom - own.top != seen.bottom - seen.top) {
        return false;
    }
    const int left = seen.left - own.left, top = seen.top - own.top;
    if (left < 0 || top < 0 || left + sprite.width > capture.width ||
        top + sprite.height > capture.height) {
        return false;
    }
    for (int y = 0; y < sprite.height; ++y) {
        for (int x = 0; x < sprite.width; ++x) {
            if (capture.At(left + x, top + y) != sprite.At(x, y)) return false;
        }
    }
    *atX = left;
    *atY = top;
    return true;
}

int Match(const Picture& capture) {
    const Box seen = WhiteBox(capture);
    for (int value : capture.pixels) {
        if (value < 0) {
            std::puts("the window shows pixels that are neither black nor white");
            return 1;
        }
    }
    if (seen.right < seen.left) {
        std::puts("no zik in the window");
        return 1;
    }

    // The saver window on a headless screen of one sprite's size, with the
    // bank that its creation builds; the clock stands still, so no tick runs.
    SaverSession session(SPRITE_SIZE, SPRITE_SIZE);
    if (!session.Ready()) return 2;
    const bool created = CreateSaverWindow(hInstance, HINSTANCE()) && IsWindow(saverWindow);
    MSG msg;
    while (created && PeekMessage(&msg, HWND(), 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    int status = 1;
    for (int k = 0; created && k < HEADING_COUNT && status != 0; ++k) {
        for (char pose : {'A', 'B'}) {
            const Picture sprite =
                DrawnOnHeadless(pose == 'A' ? spriteBank.spritesA[k] : spriteBank.spritesB[k]);
            int x = 0, y = 0;
            if (Shows(capture, seen, sprite, &x, &y)) {
                std::printf("sprite %c %d at %d %d\n", pose, k, x, y);
                status = 0;
                break;
            }
        }
    }
    if (!created) std::puts("the headless saver window could not start");
    if (created && status != 0) {
        std::printf("the white pixels in %d,%d to %d,%d are none of the sprites, whole\n", seen.left,
                    seen.top, seen.right, seen.bottom);
    }
    return created ? status : 2;
}

}  // namespace

int main() {
    Picture capture;
    if (!ReadCapture(stdin, &capture)) {
        std::fputs("headless_zik_match: cannot read the image\n", stderr);
        return 2;
    }
    return Match(capture);
}
