// The lock through ext-session-lock-v1, against the tests' own compositor
// with two outputs: the real program, started as a protected saver.
#include <fcntl.h>
#include <linux/input-event-codes.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/e2e_session_lock/program_fixture.h"
#include "tests/e2e_session_lock/test_compositor.h"

namespace {

using test_compositor::Compositor;
using test_compositor::LockAnswer;
using test_compositor::SurfaceView;

constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kDialogFace = 0xC0C0C0;

const std::vector<test_compositor::OutputInfo> kTwoOutputs{{0, 0, 640, 480}, {640, 0, 640, 480}};

class SessionLockTest : public ProgramTest {
protected:
    void StartSaver(const Compositor& compositor) { StartProgram(compositor, "/s"); }

    static SurfaceView* OnOutput(Compositor& compositor, int output) {
        for (SurfaceView* surface : compositor.LockSurfaces())
            if (surface->output == output) return surface;
        return nullptr;
    }

    // The prompt or the notice: a subsurface of the first output's lock
    // surface showing the dialogs' grey face.
    static bool DialogShown(Compositor& compositor) {
        SurfaceView* primary = OnOutput(compositor, 0);
        for (SurfaceView* sub : compositor.Subsurfaces())
            if (sub->parent == primary && sub->PixelsOf(kDialogFace) > 1000) return true;
        return false;
    }

    static bool NoDialog(Compositor& compositor) {
        for (SurfaceView* sub : compositor.Subsurfaces())
            if (!sub->pixels.empty()) return false;
        return true;
    }

};

TEST_F(SessionLockTest, CoversEveryOutputAndOpensOnlyForThePassword) {
    Compositor compositor(kTwoOutputs);
    StartSaver(compositor);
    ASSERT_TRUE(compositor.RunUntil([&] { return compositor.LockedSent(); }, 10000)) << SaverErrors();

    // one lock surface an output, each configure acknowledged, each the size of its output
    const std::vector<SurfaceView*> surfaces = compositor.LockSurfaces();
    ASSERT_EQ(surfaces.size(), 2u);
    for (int output : {0, 1}) {
        SurfaceView* surface = OnOutput(compositor, output);
        ASSERT_NE(surface, nullptr) << "no lock surface on output " << output;
        EXPECT_EQ(surface->ackedSerial, surface->configureSerial);
        EXPECT_EQ(surface->width, 640);
        EXPECT_EQ(surface->height, 480);
    }
    // the ziks crawl on the lock's surfaces, each frame sending only its damage
    ASSERT_TRUE(compositor.RunUntil(
        [&] {
            long white = 0;
            for (SurfaceView* surface : compositor.LockSurfaces()) white += surface->PixelsOf(kWhite);
            return white > 0;
        },
        5000));
    // from the ziks' first steps on, past the first paint of the whole
    std::vector<std::size_t> firstStep;
    for (SurfaceView* surface : compositor.LockSurfaces()) firstStep.push_back(surface->damagedAreas.size());
    compositor.Run(1000);
    std::size_t frames = 0;
    for (std::size_t n = 0; n < compositor.LockSurfaces().size(); ++n) {
        SurfaceView* surface = compositor.LockSurfaces()[n];
        frames += surface->damagedAreas.size() - firstStep[n];
        const long whole = static_cast<long>(surface->width) * surface->height;
        for (std::size_t i = firstStep[n]; i < surface->damagedAreas.size(); ++i)
            EXPECT_LT(surface->damagedAreas[i], whole / 4) << "commit " << i << " on output " << surface->output;
    }
    EXPECT_GT(frames, 5u) << "hardly a frame while the ziks crawl";

    compositor.PressKey(KEY_A);
    ASSERT_TRUE(compositor.RunUntil([&] { return DialogShown(compositor); }, 5000)) << "no prompt after a key";
    compositor.TypeKeys({KEY_X, KEY_Y, KEY_Z, KEY_ENTER});
    compositor.Run(1500);
    EXPECT_FALSE(compositor.UnlockAsked()) << "a wrong password unlocked";
    ASSERT_TRUE(Running()) << "a wrong password ended the saver";
    compositor.PressKey(KEY_ENTER);  // the notice, after its delay
    ASSERT_TRUE(compositor.RunUntil([&] { return NoDialog(compositor); }, 5000)) << "the notice stays";
    EXPECT_FALSE(compositor.UnlockAsked());

    compositor.PressKey(KEY_A);
    ASSERT_TRUE(compositor.RunUntil([&] { return DialogShown(compositor); }, 5000)) << "no prompt the second time";
    compositor.TypeKeys({KEY_A, KEY_B, KEY_C, KEY_ENTER});
    EXPECT_EQ(ExitCode(compositor, 10000), 0) << SaverErrors();
    EXPECT_TRUE(compositor.UnlockAsked()) << "the right password ended the saver without unlocking";
}

// "finished" before "locked": another locker holds the session, and the
// saver says so and ends with 2 instead of pretending to lock.
TEST_F(SessionLockTest, RefusedLockEndsWithTwo) {
    Compositor compositor(kTwoOutputs, LockAnswer::Refuse);
    StartSaver(compositor);
    EXPECT_EQ(ExitCode(compositor, 10000), 2);
    EXPECT_TRUE(compositor.Lock().asked);
    EXPECT_FALSE(compositor.UnlockAsked());
    const std::string errors = SaverErrors();
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
}

// A compositor that never says "locked": the saver does not run as a lock it
// was never granted; it says so and ends with 2 once its 5 s are up, without
// a prompt, and leaves the session as the compositor has it.
TEST_F(SessionLockTest, NeverLockedEndsWithTwo) {
    Compositor compositor(kTwoOutputs, LockAnswer::Silent);
    StartSaver(compositor);
    ASSERT_TRUE(compositor.RunUntil([&] { return compositor.Lock().asked; }, 10000)) << SaverErrors();
    compositor.Run(4500);
    EXPECT_EQ(ExitCode(compositor, 0), -1) << "ended before its 5 s for the lock were up";
    EXPECT_EQ(ExitCode(compositor, 10000), 2) << SaverErrors();
    EXPECT_FALSE(DialogShown(compositor));
    EXPECT_FALSE(compositor.UnlockAsked());
    const std::string errors = SaverErrors();
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
}

// A lock that dies is no unlock: the compositor keeps the session locked.
TEST_F(SessionLockTest, EndedByASignalNeverUnlocks) {
    Compositor compositor(kTwoOutputs);
    StartSaver(compositor);
    ASSERT_TRUE(compositor.RunUntil([&] { return compositor.LockedSent(); }, 10000)) << SaverErrors();
    kill(pid_, SIGTERM);
    EXPECT_NE(ExitCode(compositor, 5000), -1);
    compositor.Run(200);
    EXPECT_FALSE(compositor.UnlockAsked());
}

// The first output goes while the prompt is open there: the prompt comes
// back over the lock surface of the output that is left, and the password
// still opens the lock.
TEST_F(SessionLockTest, PromptFollowsWhenTheFirstOutputGoes) {
    Compositor compositor(kTwoOutputs);
    StartSaver(compositor);
    ASSERT_TRUE(compositor.RunUntil([&] { return compositor.LockedSent(); }, 10000)) << SaverErrors();
    compositor.PressKey(KEY_A);
    ASSERT_TRUE(compositor.RunUntil([&] { return DialogShown(compositor); }, 5000)) << "no prompt after a key";
    compositor.RemoveOutput(0);
    ASSERT_TRUE(compositor.RunUntil(
        [&] {
            SurfaceView* left = OnOutput(compositor, 1);
            for (SurfaceView* sub : compositor.Subsurfaces())
                if (sub->parent == left && sub->PixelsOf(kDialogFace) > 1000) return true;
            return false;
        },
        5000))
        << "the prompt did not come back on the output that is left";
    EXPECT_TRUE(Running());
    compositor.TypeKeys({KEY_A, KEY_B, KEY_C, KEY_ENTER});
    EXPECT_EQ(ExitCode(compositor, 10000), 0) << SaverErrors();
    EXPECT_TRUE(compositor.UnlockAsked());
}

// The compositor ends the lock without the password ("finished" after
// "locked"): the saver locks the session again, with a lock surface on every
// output, and the password still opens it.
TEST_F(SessionLockTest, LocksAgainWhenTheCompositorEndsTheLock) {
    Compositor compositor(kTwoOutputs);
    StartSaver(compositor);
    ASSERT_TRUE(compositor.RunUntil([&] { return compositor.LockedSent(); }, 10000)) << SaverErrors();
    compositor.EndLockUnasked();
    ASSERT_TRUE(compositor.RunUntil([&] { return compositor.Lock().locks == 2 && compositor.LockedSent(); }, 10000))
        << "the saver did not lock again: " << compositor.Lock().locks << " locks, locked " << compositor.LockedSent();
    EXPECT_EQ(compositor.LockSurfaces().size(), 2u);
    EXPECT_TRUE(Running());
    compositor.PressKey(KEY_A);
    ASSERT_TRUE(compositor.RunUntil([&] { return DialogShown(compositor); }, 5000)) << "no prompt after a key";
    compositor.TypeKeys({KEY_A, KEY_B, KEY_C, KEY_ENTER});
    EXPECT_EQ(ExitCode(compositor, 10000), 0) << SaverErrors();
    EXPECT_TRUE(compositor.UnlockAsked());
}

// A movement of more than 3 pixels from where the pointer first moved wakes
// the lock (its prompt); smaller ones do not.
TEST_F(SessionLockTest, MovementBeyondThreePixelsShowsThePrompt) {
    Compositor compositor(kTwoOutputs);
    StartSaver(compositor);
    ASSERT_TRUE(compositor.RunUntil([&] { return compositor.LockedSent(); }, 10000)) << SaverErrors();
    compositor.MovePointer(100, 100);  // entering
    compositor.MovePointer(101, 101);
    compositor.MovePointer(102, 102);
    compositor.MovePointer(100, 102);
    compositor.Run(500);
    EXPECT_FALSE(DialogShown(compositor)) << "a movement of 2 pixels woke the lock";
    compositor.MovePointer(104, 103);
    EXPECT_TRUE(compositor.RunUntil([&] { return DialogShown(compositor); }, 5000))
        << "a movement of 5 pixels did not wake the lock";
    EXPECT_FALSE(compositor.UnlockAsked());
}

// On an output of scale 2 the buffers are drawn at it: twice the output's
// logical size, each of the program's pixels a block of 2 x 2.
TEST_F(SessionLockTest, DrawsAtTheOutputsScale) {
    Compositor compositor({{0, 0, 1280, 960, 2}});
    StartSaver(compositor);
    ASSERT_TRUE(compositor.RunUntil([&] { return compositor.LockedSent(); }, 10000)) << SaverErrors();
    SurfaceView* surface = OnOutput(compositor, 0);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->width, 1280);
    EXPECT_EQ(surface->height, 960);
    ASSERT_TRUE(compositor.RunUntil([&] { return surface->PixelsOf(kWhite) > 0; }, 5000));
    const auto at = [&](int x, int y) { return surface->pixels[static_cast<std::size_t>(y * surface->width + x)]; };
    long blocks = 0;
    for (int y = 0; y + 1 < surface->height; y += 2) {
        for (int x = 0; x + 1 < surface->width; x += 2) {
            if (at(x, y) != kWhite) continue;
            ++blocks;
            ASSERT_TRUE(at(x + 1, y) == kWhite && at(x, y + 1) == kWhite && at(x + 1, y + 1) == kWhite)
                << "a zik's pixel at (" << x << ", " << y << ") is not a 2 x 2 block";
        }
    }
    EXPECT_GT(blocks, 0);
}

// The first output's scale doubled while the prompt shows: the lock surface
// there and the prompt are drawn anew at scale 2, in buffers of twice their
// logical size (every buffer sent divides by its scale), the arrow over the
// prompt is set again at its logical size, and the password still opens
// the lock.
TEST_F(SessionLockTest, FollowsAScaleChangedWhileLocked) {
    Compositor compositor(kTwoOutputs);
    StartSaver(compositor);
    ASSERT_TRUE(compositor.RunUntil([&] { return compositor.LockedSent(); }, 10000)) << SaverErrors();
    compositor.PressKey(KEY_A);
    ASSERT_TRUE(compositor.RunUntil([&] { return DialogShown(compositor); }, 5000)) << "no prompt after a key";
    SurfaceView* prompt = nullptr;
    for (SurfaceView* sub : compositor.Subsurfaces())
        if (sub->PixelsOf(kDialogFace) > 1000) prompt = sub;
    ASSERT_NE(prompt, nullptr);
    const int promptWidth = prompt->width;
    const int promptHeight = prompt->height;
    const long promptFace = prompt->PixelsOf(kDialogFace);
    compositor.PointerOver(prompt, 20, 20);
    ASSERT_TRUE(compositor.RunUntil([&] { return compositor.Cursor() != nullptr && compositor.Cursor()->width > 0; }, 5000))
        << "no arrow over the prompt";
    const int arrowSets = compositor.CursorSets();
    const int arrowWidth = compositor.Cursor()->width / compositor.Cursor()->bufferScale;
    compositor.SetScale(0, 2);
    SurfaceView* surface = OnOutput(compositor, 0);
    ASSERT_NE(surface, nullptr);
    EXPECT_TRUE(compositor.RunUntil(
        [&] { return surface->bufferScale == 2 && prompt->bufferScale == 2 && prompt->PixelsOf(kDialogFace) > 0; },
        5000))
        << "still drawn at scale " << surface->bufferScale << " (the prompt at " << prompt->bufferScale << ")";
    EXPECT_EQ(surface->width, 640);
    EXPECT_EQ(surface->height, 480);
    EXPECT_EQ(prompt->width, promptWidth * 2);
    EXPECT_EQ(prompt->height, promptHeight * 2);
    // the face is the same, in four times the pixels (but where the text,
    // drawn finer, lets more of it through)
    EXPECT_NEAR(prompt->PixelsOf(kDialogFace), promptFace * 4, promptFace * 4 / 50);
    ASSERT_TRUE(compositor.RunUntil([&] { return surface->PixelsOf(kWhite) > 0; }, 5000)) << "no ziks after the change";
    ASSERT_TRUE(compositor.RunUntil([&] { return compositor.CursorSets() > arrowSets; }, 5000))
        << "the arrow was not set again at the new scale";
    ASSERT_NE(compositor.Cursor(), nullptr);
    EXPECT_EQ(compositor.Cursor()->width / compositor.Cursor()->bufferScale, arrowWidth);
    EXPECT_EQ(compositor.Cursor()->buffersNotOfScale, 0);
    for (SurfaceView* view : compositor.LockSurfaces()) EXPECT_EQ(view->buffersNotOfScale, 0);
    for (SurfaceView* view : compositor.Subsurfaces()) EXPECT_EQ(view->buffersNotOfScale, 0);
    EXPECT_TRUE(Running());
    compositor.TypeKeys({KEY_A, KEY_B, KEY_C, KEY_ENTER});
    EXPECT_EQ(ExitCode(compositor, 10000), 0) << SaverErrors();
    EXPECT_TRUE(compositor.UnlockAsked());
}

}  // namespace
