// zikview: runs the saver window's real colony on the headless backend and
// shows what its ticks draw, as a list of copies (--trace) or as an animated
// GIF (--gif). The seed, the zik count and the screen size fix every copy, so
// a run can be repeated exactly.
#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "colony/colony.h"
#include "colony/sprite_bank.h"
#include "platform/headless/headless.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "session/saver_session.h"
#include "settings/settings_state.h"
#include "shell/saver_main.h"
#include "state/saver_state.h"
#include "state/shared_strings.h"

namespace {

// Kept apart from 1, which Run returns when the work itself fails.
constexpr int USAGE_ERROR = 2;

void PrintUsage(std::FILE* out) {
    std::fputs(
        "usage: zikview --seed S --width W --height H --ziks N --ticks T [--scale K] [--trace]\n"
        "               [--gif FILE]\n"
        "       zikview --help\n"
        "  Runs the colony on a headless W x H screen (1 to 16384 each) for T ticks of 80 ms\n"
        "  (0 to 1000000), seeded with S (0 to 65535), with \"Number of ziks\" = N (0 to 65535)\n"
        "  in control.ini.\n"
        "  --scale K    a dense screen, K (1 to 8) pixels a side to the platform's pixel: the\n"
        "               colony runs on (W / K) x (H / K), and the GIF shows it K times as large\n"
        "  --trace      print every copy the ticks make, one a line:\n"
        "               <tick> erase <x> <y>  or  <tick> sprite <A|B> <heading> <x> <y>\n"
        "  --gif FILE   write the run as an animated GIF, one frame per tick\n"
        "  At least one of --trace and --gif is needed.\n"
        "  Exit codes: 0 done, 1 the run or its output failed, 2 a wrong command line.\n",
        out);
}

// -1 marks a number as not given, which works because no option accepts a negative value. Only
// scale starts out valid.
struct Options {
    long seed = -1;
    long width = -1;
    long height = -1;
    long ziks = -1;
    long ticks = -1;
    long scale = 1;
    bool trace = false;
    std::string gifPath;
};

// Plain decimal digits within [low, high]; -1 otherwise.
long ParseNumber(std::string_view text, long low, long high) {
    // An unsigned target makes from_chars refuse any sign, so "+5" and "-1" fail at the first
    // character. "12abc" stops before the end and is refused too, and a value too large for the
    // type comes back as an error.
    unsigned long value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end) return -1;
    // The casts rely on low and high not being negative, as in every row of the option table; so
    // -1 can never be a valid result.
    if (value < static_cast<unsigned long>(low) || value > static_cast<unsigned long>(high)) {
        return -1;
    }
    return static_cast<long>(value);
}

// Fills options from left to right, a repeated option replacing the earlier value, and then checks
// what only the whole command line can show. On false, problem holds one line for the user and
// options may be half filled.
bool ParseOptions(int argc, char** argv, Options* options, std::string* problem) {
    struct NumberOption {
        const char* name;
        long* value;
        long low, high;
    };
    // Every one but --scale, which has a default, must be given.
    const NumberOption numbers[] = {
        {"--seed", &options->seed, 0, 65535},      {"--width", &options->width, 1, 16384},
        {"--height", &options->height, 1, 16384},  {"--ziks", &options->ziks, 0, 65535},
        {"--ticks", &options->ticks, 0, 1000000},  {"--scale", &options->scale, 1, 8},
    };
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--trace") {
            options->trace = true;
            continue;
        }
        // Only --trace stands alone; whatever gets this far needs an argument after it.
        if (i + 1 >= argc) {
            *problem = arg.starts_with("--") ? std::string(arg) + " needs a value"
                                             : "unknown argument " + std::string(arg);
            return false;
        }
        if (arg == "--gif") {
            options->gifPath = argv[++i];
            if (options->gifPath.empty()) {
                *problem = "--gif needs a file name";
                return false;
            }
            continue;
        }
        const NumberOption* option = nullptr;
        for (const NumberOption& candidate : numbers) {
            if (arg == candidate.name) option = &candidate;
        }
        if (!option) {
            *problem = "unknown argument " + std::string(arg);
            return false;
        }
        *option->value = ParseNumber(argv[++i], option->low, option->high);
        // i has moved on to the value by now, so argv[i] is the refused text while arg is still
        // the option's name.
        if (*option->value < 0) {
            *problem = std::string(arg) + " must be a number from " + std::to_string(option->low) +
                       " to " + std::to_string(option->high) + ", not '" + argv[i] + "'";
            return false;
        }
    }
    // Finds the numbers still at -1. --scale passes even when absent, through its default of 1.
    for (const NumberOption& option : numbers) {
        if (*option.value < 0) {
            *problem = std::string(option.name) + " is missing";
            return false;
        }
    }
    if (!options->trace && options->gifPath.empty()) {
        *problem = "give --trace, --gif FILE or both";
        return false;
    }
    // Run divides both sides by the scale, and this keeps each at 1 or more: a width of 7 at scale
    // 8 would give 0.
    if (options->width < options->scale || options->height < options->scale) {
        *problem = "the screen is smaller than one pixel of --scale " + std::to_string(options->scale);
        return false;
    }
    return true;
}

// White ziks on black, 80 ms a frame, looping; each pixel of a frame as
// scale x scale pixels of the picture.
class GifWriter {
public:
    // Writes all that comes before the frames: screen size, the two colours and the loop block. It
    // must succeed before AddFrame is called. If it fails after gif_ is set, the destructor closes
    // the file.
    bool Open(const std::string& path, int width, int height, int scale) {
        // opened here so that the file gets the usual permissions
        const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (file < 0) return false;
        int error = 0;
        gif_ = EGifOpenFileHandle(file, &error);
        if (!gif_) {
            // Nothing else owns the descriptor yet; once gif_ exists, closing that closes the file
            // as well.
            close(file);
            return false;
        }
        width_ = width;
        height_ = height;
        scale_ = scale;
        // Asks for GIF89, since the loop block and the frame delays are extensions that the older
        // format lacks.
        EGifSetGifVersion(gif_, true);
        // The order matters: AddFrame writes 0 for black and 1 for white.
        GifColorType colours[2] = {{0, 0, 0}, {255, 255, 255}};
        ColorMapObject* map = GifMakeMapObject(2, colours);
        const bool ok =
            map && EGifPutScreenDesc(gif_, width * scale, height * scale, 1, 0, map) == GIF_OK;
        // The library has made its own copy of the map, so this one is freed whether or not the
        // call succeeded.
        GifFreeMapObject(map);
        if (!ok) return false;
        // the NETSCAPE2.0 block: loop for ever
        static const GifByteType application[] = "NETSCAPE2.0";
        static const GifByteType loop[] = {1, 0, 0};
        return EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
               EGifPutExtensionBlock(gif_, 11, application) == GIF_OK &&
               EGifPutExtensionBlock(gif_, 3, loop) == GIF_OK &&
               EGifPutExtensionTrailer(gif_) == GIF_OK;
    }

    // Expects width x height pixels, row by row from the top, and does not check the size; Run
    // does so before the call. Each frame covers the whole picture, so none depends on the one
    // before.
    bool AddFrame(const std::vector<std::uint32_t>& pixels) {
        GraphicsControlBlock control;
        control.DisposalMode = DISPOSAL_UNSPECIFIED;
        control.UserInputFlag = false;
        // A fixed number, while Run advances the clock by TICK_INTERVAL_MS: if the interval
        // changes, this must follow for the GIF to keep the true speed.
        control.DelayTime = 8;  // hundredths of a second
        control.TransparentColor = NO_TRANSPARENT_COLOR;
        GifByteType extension[4];
        const std::size_t length = EGifGCBToExtension(&control, extension);
        if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) !=
                GIF_OK ||
            EGifPutImageDesc(gif_, 0, 0, width_ * scale_, height_ * scale_, false, nullptr) != GIF_OK) {
            return false;
        }
        std::vector<GifPixelType> row(static_cast<std::size_t>(width_ * scale_));
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_ * scale_; ++x) {
                // The division repeats each pixel across: at scale 3, columns 0 to 2 take pixel 0
                // and columns 3 to 5 pixel 1.
                const std::uint32_t pixel = pixels[static_cast<std::size_t>(y) * width_ + x / scale_];
                // The top byte is masked off; any colour but black becomes white.
                row[x] = (pixel & 0xFFFFFF) != 0 ? 1 : 0;
            }
            // Repeats the finished row downwards, so that each pixel becomes a square.
            for (int copy = 0; copy < scale_; ++copy) {
                if (EGifPutLine(gif_, row.data(), width_ * scale_) != GIF_OK) return false;
            }
        }
        return true;
    }

    // Clears gif_ even when closing fails, so a second call does nothing and returns true. Run
    // calls this itself to learn of a failed last write, which the destructor could not report.
    bool Close() {
        if (!gif_) return true;
        int error = 0;
        const bool ok = EGifCloseFile(gif_, &error) == GIF_OK;
        gif_ = nullptr;
        return ok;
    }

    ~GifWriter() { Close(); }

private:
    GifFileType* gif_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    int scale_ = 1;
};

// The bank's name for the bitmap that a copy took, as the trace prints it.
std::string DescribeSource(HBITMAP source) {
    // Bitmaps are told apart by handle. The number after A or B is the heading, the sprite's index
    // in the bank; an empty result means that the bitmap is not in the bank.
    if (source == spriteBank.eraseTile) return "erase";
    for (int k = 0; k < HEADING_COUNT; ++k) {
        if (source == spriteBank.spritesA[k]) return "sprite A " + std::to_string(k);
        if (source == spriteBank.spritesB[k]) return "sprite B " + std::to_string(k);
    }
    return "";
}

// Dispatches everything queued; false when the loop was told to quit.
bool DispatchPending(UINT until, bool* seen) {
    MSG msg;
    while (PeekMessage(&msg, HWND(), 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) return false;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
        // With seen given, it returns right after the first such message and leaves the rest
        // queued for the next call. With null, until is ignored and the queue is emptied.
        if (seen && msg.message == until) {
            *seen = true;
            return true;
        }
    }
    return true;
}

int Run(const Options& options) {
    // The platform's own screen: the logical pixels that a dense one shows.
    const int width = static_cast<int>(options.width / options.scale);
    // The remainder is dropped: a width of 1000 at scale 3 runs on 333 pixels and gives a GIF 999
    // wide.
    const int height = static_cast<int>(options.height / options.scale);
    SaverSession session(width, height);
    if (!session.Ready()) {
        std::fprintf(stderr, "zikview: cannot make a temporary configuration directory\n");
        return 1;
    }
    // Goes into control.ini before the window is created, so that the count is there when the
    // colony starts.
    const std::string count = std::to_string(options.ziks);
    if (!WritePrivateProfileString(appSection, ZIK_COUNT_KEY, count.c_str(), "control.ini")) {
        std::fprintf(stderr, "zikview: cannot write control.ini in %s\n", session.ConfigDir().c_str());
        return 1;
    }

    GifWriter gif;
    // Opened before the run, so that a path that cannot be written fails at once and not after
    // many ticks.
    if (!options.gifPath.empty() &&
        !gif.Open(options.gifPath, width, height, static_cast<int>(options.scale))) {
        std::fprintf(stderr, "zikview: cannot write %s\n", options.gifPath.c_str());
        return 1;
    }

    if (!CreateSaverWindow(hInstance, HINSTANCE()) || !IsWindow(saverWindow)) {
        std::fprintf(stderr, "zikview: the saver window could not start\n");
        return 1;
    }
    // the window's first paint; it draws nothing from the colony's source
    DispatchPending(0, nullptr);
    // Seeded as late as possible: random numbers used up while the window was made and painted
    // cannot shift the run. The cast loses nothing, as ParseOptions allows 65535 at most.
    SeedRandom(static_cast<std::uint16_t>(options.seed));
    // Leaves out the copies made so far, so that tick 1 lists its own alone.
    headless::ClearCopies();

    for (long tick = 1; tick <= options.ticks; ++tick) {
        headless::AdvanceClock(TICK_INTERVAL_MS);
        bool ticked = false;
        // Fails both on a quit message and on a queue that ran empty without a timer message;
        // either way this tick drew no proper frame.
        if (!DispatchPending(WM_TIMER, &ticked) || !ticked) {
            std::fprintf(stderr, "zikview: no timer message arrived on tick %ld\n", tick);
            return 1;
        }
        if (options.trace) {
            for (const headless::Copy& copy : headless::Copies()) {
                const std::string source = DescribeSource(copy.source);
                if (source.empty()) {
                    std::fprintf(stderr, "zikview: a copy from a bitmap outside the bank\n");
                    return 1;
                }
                std::printf("%ld %s %d %d\n", tick, source.c_str(), copy.x, copy.y);
            }
        }
        // Done with or without --trace, so that the list does not grow over a long run.
        headless::ClearCopies();
        if (!options.gifPath.empty()) {
            int shownWidth = 0;
            int shownHeight = 0;
            const std::vector<std::uint32_t> pixels =
                headless::WindowPixels(saverWindow, &shownWidth, &shownHeight);
            // The size is compared first because AddFrame indexes the pixels by the size given to
            // Open; on a mismatch it is not called.
            if (shownWidth != width || shownHeight != height || !gif.AddFrame(pixels)) {
                std::fprintf(stderr, "zikview: cannot write frame %ld of %s\n", tick,
                             options.gifPath.c_str());
                return 1;
            }
        }
    }
    DestroyWindow(saverWindow);
    if (!gif.Close()) {
        std::fprintf(stderr, "zikview: cannot finish %s\n", options.gifPath.c_str());
        return 1;
    }
    // Trace lines may still sit in the buffer, so a full disk can show only here; it then counts
    // as a failed run.
    return std::fflush(stdout) == 0 ? 0 : 1;
}

// Looks at every argument before any is parsed, so --help wins even on a command line that would
// be refused.
bool AsksForHelp(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--help") return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (AsksForHelp(argc, argv)) {
        PrintUsage(stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    Options options;
    std::string problem;
    if (!ParseOptions(argc, argv, &options, &problem)) {
        // The problem and the usage go to stderr, which keeps stdout free for the trace and for
        // help that was asked for.
        std::fprintf(stderr, "zikview: %s\n", problem.c_str());
        PrintUsage(stderr);
        return USAGE_ERROR;
    }
    return Run(options);
}
