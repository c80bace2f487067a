// How long the colony's work takes on the headless backend: one tick of a
// full colony, the sprite bank's construction, and each bitmap transform.
#include <benchmark/benchmark.h>

#include <string>

#include "colony/bitmap_transforms.h"
#include "colony/colony.h"
#include "colony/sprite_bank.h"
#include "platform/gdi.h"
#include "platform/headless/headless.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "resources/resource_ids.h"
#include "session/saver_session.h"
#include "settings/settings_state.h"
#include "shell/saver_main.h"
#include "state/saver_state.h"
#include "state/shared_strings.h"

namespace {

// A fresh run of the module whose control.ini asks for `ziks` ziks.
class Platform {
public:
    Platform(int width, int height, int ziks) : session_(width, height) {
        WritePrivateProfileString(appSection, ZIK_COUNT_KEY, std::to_string(ziks).c_str(),
                                  "control.ini");
    }

    // The saver window as the entry routine makes it, as large as the screen.
    static HWND SaverWindow() {
        CreateSaverWindow(hInstance, HINSTANCE());
        return saverWindow;
    }

private:
    SaverSession session_;
};

void BM_ColonyTick(benchmark::State& state) {
    Platform platform(1920, 1080, 30);
    HWND window = Platform::SaverWindow();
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
    HBITMAP source = LoadBitmap(hInstance, IDB_ZIKS);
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
