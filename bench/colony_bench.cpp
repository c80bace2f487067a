// How long the colony's work takes on the headless backend: one tick of a
// full colony, the sprite bank's construction, and each bitmap transform.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "colony/bitmap_transforms.h"
#include "colony/colony.h"
#include "colony/sprite_bank.h"
#include "platform/gdi.h"
#include "platform/headless/headless.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "resources/exports.h"
#include "resources/resource_ids.h"
#include "shell/saver_main.h"
#include "shell/saver_state.h"

namespace {

// A fresh platform whose control.ini asks for `ziks` ziks.
class Platform {
public:
    Platform(int width, int height, int ziks) {
        hInstance = headless::Reset(width, height);
        LoadString(hInstance, IDS_APP_SECTION, appSection, sizeof appSection);
        std::string pattern = (std::filesystem::temp_directory_path() / "colony_bench.XXXXXX").string();
        if (mkdtemp(pattern.data())) dir_ = pattern;
        headless::SetConfigDir(dir_);
        WritePrivateProfileString(appSection, "Number of ziks", std::to_string(ziks).c_str(),
                                  "control.ini");
    }
    ~Platform() {
        std::error_code ignored;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
    }

    HWND SaverWindow(int width, int height) {
        WNDCLASS saverClass;
        saverClass.lpfnWndProc = SCREENSAVERPROC;
        saverClass.hInstance = hInstance;
        saverClass.hbrBackground = HBRUSH(GetStockObject(BLACK_BRUSH));
        saverClass.lpszClassName = "WindowsScreenSaverClass";
        RegisterClass(&saverClass);
        return CreateWindowEx(WS_EX_TOPMOST, "WindowsScreenSaverClass", "", WS_POPUP | WS_VISIBLE,
                              0, 0, width, height, HWND(), HMENU(), hInstance, 0);
    }

private:
    std::string dir_;
};

void BM_ColonyTick(benchmark::State& state) {
    Platform platform(1920, 1080, 30);
    HWND window = platform.SaverWindow(1920, 1080);
    if (!IsWindow(window)) {
        state.SkipWithError("the saver window did not start");
        return;
    }
    SeedRandom(0);
    for (int i = 0; i < 500; ++i) ColonyTick(window);  // the colony's steady state
    for (auto _ : state) {
        ColonyTick(window);
        headless::ClearCopies();  // the record would otherwise grow without end
    }
    DestroyWindow(window);
}
BENCHMARK(BM_ColonyTick);

void BM_BuildAndReleaseSpriteBank(benchmark::State& state) {
    Platform platform(640, 480, 8);
    WNDCLASS plain;
    plain.lpfnWndProc = DefWindowProc;
    plain.hInstance = hInstance;
    plain.lpszClassName = "BenchWindow";
    RegisterClass(&plain);
    HWND window = CreateWindowEx(0, "BenchWindow", "", WS_POPUP, 0, 0, 640, 480, HWND(), HMENU(),
                                 hInstance, 0);
    for (auto _ : state) {
        if (!BuildSpriteBank(window)) state.SkipWithError("the sprite bank could not be built");
        ReleaseSpriteBank();
    }
}
BENCHMARK(BM_BuildAndReleaseSpriteBank);

template <class Transform>
void RunTransform(benchmark::State& state, Transform transform) {
    Platform platform(640, 480, 8);
    HBITMAP source = LoadBitmap(hInstance, "ziks");
    for (auto _ : state) {
        HBITMAP result;
        if (transform(source, &result) != XFORM_OK) state.SkipWithError("the transform failed");
        DeleteObject(result);
    }
    DeleteObject(source);
}

void BM_InvertBitmap(benchmark::State& state) { RunTransform(state, InvertBitmap); }
void BM_FlipBitmapRows(benchmark::State& state) { RunTransform(state, FlipBitmapRows); }
void BM_MirrorBitmap(benchmark::State& state) { RunTransform(state, MirrorBitmap); }
void BM_TransposeBitmap(benchmark::State& state) { RunTransform(state, TransposeBitmap); }
void BM_RotateBitmap(benchmark::State& state) {
    const int angle = static_cast<int>(state.range(0));
    RunTransform(state, [angle](HBITMAP source, HBITMAP* result) {
        return RotateBitmap(source, angle, result);
    });
}
BENCHMARK(BM_InvertBitmap);
BENCHMARK(BM_FlipBitmapRows);
BENCHMARK(BM_MirrorBitmap);
BENCHMARK(BM_TransposeBitmap);
BENCHMARK(BM_RotateBitmap)->Arg(10)->Arg(40);

}  // namespace

BENCHMARK_MAIN();
