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
// Colours that only a dialog brings to a lock's picture (the ziks are black
// and white): its buttons' face, and the caption and frame of the active one.
constexpr std::uint32_t kButtonFace = 0xC0C0C0;
constexpr std::uint32_t kActiveCaption = 0x000080;

const std::vector<test_compositor::OutputInfo> kTwoOutputs{{0, 0, 640, 480}, {640, 0, 640, 480}};

// Where a colour lies in a picture: its bounding box, in the picture's pixels.
struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;  // right, bottom exclusive; empty: none
    int Width() const { return right - left; }
    bool operator==(const Box&) const = default;
};

Box BoxOf(const Compositor::Picture& shot, std::uint32_t colour) {
    Box box{shot.width, shot.height, 0, 0};
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            if (shot.pixels[static_cast<std::size_t>(y * shot.width + x)] != colour) continue;
            box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1), std::max(box.bottom, y + 1)};
        }
    }
    return box.right == 0 ? Box{} : box;
}

long CountOf(const Compositor::Picture& shot, std::uint32_t colour) {
    return std::count(shot.pixels.begin(), shot.pixels.end(), colour);
}

// The active window shows whole: its frame, in the caption's colour, unbroken
// all round, nothing of another window over any of it.
bool FrameWhole(const Compositor::Picture& shot, const Box& frame) {
    if (frame.Width() < 50) return false;
    const auto at = [&](int x, int y) { return shot.pixels[static_cast<std::size_t>(y * shot.width + x)]; };
    for (int y = frame.top; y < frame.bottom; ++y)
        if (at(frame.left, y) != kActiveCaption || at(frame.right - 1, y) != kActiveCaption) return false;
    for (int x = frame.left; x < frame.right; ++x)
        if (at(x, frame.top) != kActiveCaption || at(x, frame.bottom - 1) != kActiveCaption) return false;
    return true;
}

class SessionLockTest : public ProgramTest {
protected:
    void StartSaver(const Compositor& compositor) { StartProgram(compositor, "/s"); }

    static SurfaceView* OnOutput(Compositor& compositor, int output) {
        for (SurfaceView* surface : compositor.LockSurfaces())
            if (surface->output == output) return surface;
        return nullptr;
    }

    // The prompt or the notice as a user sees it: buttons on the output's
    // picture, however the lock puts them there (subsurfaces, or composed
    // into the lock surface's own buffer).
    static bool DialogShown(Compositor& compositor, int output = 0) {
        return CountOf(compositor.Screenshot(output), kButtonFace) > 200;
    }

    // The lock started, the session locked, and a key brings the prompt.
    testing::AssertionResult LockedWithThePromptOpen(Compositor& compositor) {
        StartSaver(compositor);
        if (!compositor.RunUntil([&] { return compositor.LockedSent(); }, 10000)) {
            return testing::AssertionFailure() << "never locked: " << SaverErrors();
        }
        compositor.PressKey(KEY_A);
        if (!compositor.RunUntil([&] { return DialogShown(compositor); }, 5000)) {
            return testing::AssertionFailure() << "no prompt after a key";
        }
        return testing::AssertionSuccess();
    }

    // The password typed: the lock asks the compositor to unlock and ends with 0.
    void ExpectThePasswordOpensIt(Compositor& compositor) {
        compositor.TypeKeys({KEY_A, KEY_B, KEY_C, KEY_ENTER});
        EXPECT_EQ(ExitCode(compositor, 10000), 0) << SaverErrors();
        EXPECT_TRUE(compositor.UnlockAsked());
    }

    static bool NoDialog(Compositor& compositor) {
        for (SurfaceView* surface : compositor.LockSurfaces())
            if (CountOf(compositor.Screenshot(surface->output), kButtonFace) > 0) return false;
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
    ASSERT_TRUE(LockedWithThePromptOpen(compositor));
    compositor.RemoveOutput(0);
    ASSERT_TRUE(compositor.RunUntil([&] { return DialogShown(compositor, 1); }, 5000))
        << "the prompt did not come back on the output that is left";
    EXPECT_TRUE(Running());
    ExpectThePasswordOpensIt(compositor);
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
    ExpectThePasswordOpensIt(compositor);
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

// The pointer over the lock shows what it shows on a desktop's dialogs: the
// arrow (black and white) over the prompt, and nothing over the colony,
// before the prompt and beside it.
TEST_F(SessionLockTest, ArrowOverTheDialogsOnly) {
    Compositor compositor(kTwoOutputs);
    StartSaver(compositor);
    ASSERT_TRUE(compositor.RunUntil([&] { return compositor.LockedSent(); }, 10000)) << SaverErrors();
    const auto arrowShown = [&] {
        const SurfaceView* cursor = compositor.Cursor();
        return cursor != nullptr && cursor->PixelsOf(kWhite) > 10 && cursor->PixelsOf(0x000000) > 10;
    };
    compositor.PointerAt(0, 600, 400);
    compositor.Run(300);
    EXPECT_GT(compositor.CursorSets(), 0) << "the pointer's image was never set";
    EXPECT_EQ(compositor.Cursor(), nullptr) << "an image over the colony";
    compositor.PointerAt(0, 602, 402);  // no movement beyond 3 pixels: still no prompt
    compositor.PressKey(KEY_A);
    ASSERT_TRUE(compositor.RunUntil([&] { return DialogShown(compositor); }, 5000)) << "no prompt after a key";
    compositor.Run(300);
    const Box prompt = BoxOf(compositor.Screenshot(0), kActiveCaption);
    ASSERT_GT(prompt.Width(), 50) << "the prompt is not the active window";
    compositor.PointerAt(0, (prompt.left + prompt.right) / 2, (prompt.top + prompt.bottom) / 2);
    EXPECT_TRUE(compositor.RunUntil(arrowShown, 5000)) << "no arrow over the prompt";
    compositor.PointerAt(0, prompt.right + 40, prompt.bottom + 40);
    EXPECT_TRUE(compositor.RunUntil([&] { return compositor.Cursor() == nullptr; }, 5000))
        << "the arrow stays over the colony beside the prompt";
    EXPECT_TRUE(DialogShown(compositor));
    compositor.TypeKeys({KEY_A, KEY_B, KEY_C, KEY_ENTER});
    EXPECT_EQ(ExitCode(compositor, 10000), 0) << SaverErrors();
}

// F1 on the unlock prompt asks it for help, which it does not give: nothing
// opens over the lock (the picture stays the prompt's), and the password
// still opens it.
TEST_F(SessionLockTest, F1OnThePromptOpensNothing) {
    Compositor compositor(kTwoOutputs);
    ASSERT_TRUE(LockedWithThePromptOpen(compositor));
    compositor.Run(300);
    const Compositor::Picture before = compositor.Screenshot(0);
    compositor.PressKey(KEY_F1);
    compositor.Run(1000);
    const Compositor::Picture after = compositor.Screenshot(0);
    EXPECT_TRUE(BoxOf(after, kActiveCaption) == BoxOf(before, kActiveCaption)) << "another window is active";
    EXPECT_EQ(CountOf(after, kButtonFace), CountOf(before, kButtonFace)) << "another window shows";
    EXPECT_FALSE(compositor.UnlockAsked());
    ExpectThePasswordOpensIt(compositor);
}

// The first output's scale doubled while the prompt shows (its logical size
// halved): the lock surface there and the prompt on it are drawn anew at
// scale 2 (the prompt twice its width on the output's picture, every buffer
// sent dividing by its scale), the arrow over the prompt is set again at its
// logical size, and the password still opens the lock.
TEST_F(SessionLockTest, FollowsAScaleChangedWhileLocked) {
    Compositor compositor(kTwoOutputs);
    ASSERT_TRUE(LockedWithThePromptOpen(compositor));
    compositor.Run(300);
    const Compositor::Picture before = compositor.Screenshot(0);
    const Box caption = BoxOf(before, kActiveCaption);  // the prompt's frame
    ASSERT_GT(caption.Width(), 50) << "the prompt is not the active window";
    const long promptFace = CountOf(before, kButtonFace);
    compositor.PointerAt(0, (caption.left + caption.right) / 2, (caption.top + caption.bottom) / 2);
    ASSERT_TRUE(compositor.RunUntil([&] { return compositor.Cursor() != nullptr && compositor.Cursor()->width > 0; }, 5000))
        << "no arrow over the prompt";
    const int arrowSets = compositor.CursorSets();
    const int arrowWidth = compositor.Cursor()->width / compositor.Cursor()->bufferScale;
    compositor.SetScale(0, 2);
    SurfaceView* surface = OnOutput(compositor, 0);
    ASSERT_NE(surface, nullptr);
    EXPECT_TRUE(compositor.RunUntil(
        [&] {
            return surface->bufferScale == 2 &&
                   std::abs(BoxOf(compositor.Screenshot(0), kActiveCaption).Width() - caption.Width() * 2) <= 2;
        },
        5000))
        << "still drawn at scale " << surface->bufferScale << ", the prompt's caption "
        << BoxOf(compositor.Screenshot(0), kActiveCaption).Width() << " wide (" << caption.Width() << " before)";
    EXPECT_EQ(surface->width, 640);
    EXPECT_EQ(surface->height, 480);
    // the buttons' face is the same, in four times the pixels (but where
    // their labels, drawn finer, let more of it through)
    EXPECT_NEAR(CountOf(compositor.Screenshot(0), kButtonFace), promptFace * 4, promptFace * 4 / 25);
    ASSERT_TRUE(compositor.RunUntil([&] { return surface->PixelsOf(kWhite) > 0; }, 5000)) << "no ziks after the change";
    // the output is half as wide now, the prompt moved to stay on it: the
    // pointer follows it there
    const Box moved = BoxOf(compositor.Screenshot(0), kActiveCaption);
    compositor.PointerAt(0, (moved.left + moved.right) / 4, (moved.top + moved.bottom) / 4);
    ASSERT_TRUE(compositor.RunUntil(
        [&] { return compositor.CursorSets() > arrowSets && compositor.Cursor() != nullptr; }, 5000))
        << "the arrow was not set again at the new scale";
    EXPECT_EQ(compositor.Cursor()->width / compositor.Cursor()->bufferScale, arrowWidth);
    EXPECT_EQ(compositor.Cursor()->buffersNotOfScale, 0);
    for (SurfaceView* view : compositor.LockSurfaces()) EXPECT_EQ(view->buffersNotOfScale, 0);
    for (SurfaceView* view : compositor.Subsurfaces()) EXPECT_EQ(view->buffersNotOfScale, 0);
    EXPECT_TRUE(Running());
    ExpectThePasswordOpensIt(compositor);
}

// After a wrong password the notice shows above the prompt: on the output's
// picture the notice, the active window now, shows whole, none of its frame
// covered by the prompt, and Enter closes it.
TEST_F(SessionLockTest, WrongPasswordNoticeShowsAboveThePrompt) {
    Compositor compositor(kTwoOutputs);
    ASSERT_TRUE(LockedWithThePromptOpen(compositor));
    compositor.Run(300);
    const Box prompt = BoxOf(compositor.Screenshot(0), kActiveCaption);
    ASSERT_GT(prompt.Width(), 50) << "the prompt is not the active window";
    compositor.TypeKeys({KEY_X, KEY_Y, KEY_Z, KEY_ENTER});
    ASSERT_TRUE(compositor.RunUntil(
        [&] {
            const Box bar = BoxOf(compositor.Screenshot(0), kActiveCaption);
            return bar.Width() > 50 && !(bar == prompt);
        },
        5000))
        << "no notice after a wrong password";
    compositor.Run(300);
    const Compositor::Picture shot = compositor.Screenshot(0);
    const Box notice = BoxOf(shot, kActiveCaption);
    EXPECT_TRUE(FrameWhole(shot, notice)) << "the notice (" << notice.left << ", " << notice.top << ") to ("
                                            << notice.right << ", " << notice.bottom << ") is covered";
    EXPECT_GT(CountOf(shot, kButtonFace), 200) << "the notice shows no button";
    compositor.Run(1500);  // the notice takes no key at first
    compositor.PressKey(KEY_ENTER);
    ASSERT_TRUE(compositor.RunUntil([&] { return NoDialog(compositor); }, 5000)) << "Enter did not close the notice";
    EXPECT_TRUE(Running());
}

// The output changed while the lock shows, as a user may with swaymsg or
// wlr-randr, each configure sent before the output's "done" as sway does:
// every commit stays of the size last acknowledged (else the compositor ends
// the client, and the session stays locked with nobody to open it), the
// lock surface takes the new logical size, and the password still opens the
// lock.
TEST_F(SessionLockTest, OutputChangesNeverEndTheLock) {
    struct Change {
        const char* what;
        test_compositor::OutputInfo output;
    };
    const Change changes[] = {
        {"scale 2", {0, 0, 640, 480, 2}},
        {"scale 1 again", {0, 0, 640, 480, 1}},
        {"a new resolution", {0, 0, 800, 600, 1}},
        {"turned a quarter", {0, 0, 800, 600, 1, true}},
        {"turned, at scale 2", {0, 0, 800, 600, 2, true}},
        {"back as it was", {0, 0, 640, 480, 1}},
    };
    Compositor compositor(kTwoOutputs);
    StartSaver(compositor);
    ASSERT_TRUE(compositor.RunUntil([&] { return compositor.LockedSent(); }, 10000)) << SaverErrors();
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        compositor.ChangeOutput(0, change.output);
        const int scale = change.output.scale;
        const int width = (change.output.rotated ? change.output.height : change.output.width) / scale;
        const int height = (change.output.rotated ? change.output.width : change.output.height) / scale;
        SurfaceView* surface = OnOutput(compositor, 0);
        ASSERT_NE(surface, nullptr);
        EXPECT_TRUE(compositor.RunUntil(
            [&] {
                return !Running() || (surface->ackedSerial == surface->configureSerial && surface->bufferScale == scale &&
                                      surface->width == width * scale && surface->height == height * scale);
            },
            5000))
            << "the lock surface is " << surface->width << "x" << surface->height << " at scale "
            << surface->bufferScale;
        ASSERT_TRUE(Running()) << SaverErrors();
        EXPECT_EQ(surface->refusedCommits, 0);
    }
    compositor.PressKey(KEY_A);
    ASSERT_TRUE(compositor.RunUntil([&] { return DialogShown(compositor); }, 5000)) << "no prompt after a key";
    compositor.SetScale(0, 2);  // with the prompt over it too
    compositor.Run(500);
    ASSERT_TRUE(Running()) << SaverErrors();
    ExpectThePasswordOpensIt(compositor);
}

// Every output unplugged, then one plugged in (a single monitor switched
// off and on): the lock covers it at once, and a key brings the prompt on it,
// which the password answers.
TEST_F(SessionLockTest, CoversAnOutputPluggedInAfterAllWent) {
    Compositor compositor(kTwoOutputs);
    StartSaver(compositor);
    ASSERT_TRUE(compositor.RunUntil([&] { return compositor.LockedSent(); }, 10000)) << SaverErrors();
    compositor.RemoveOutput(0);
    compositor.RemoveOutput(1);
    ASSERT_TRUE(Running()) << SaverErrors();
    const int plugged = compositor.AddOutput({0, 0, 640, 480});
    ASSERT_TRUE(compositor.RunUntil(
        [&] {
            SurfaceView* surface = OnOutput(compositor, plugged);
            return surface != nullptr && surface->width == 640 && surface->ackedSerial == surface->configureSerial;
        },
        5000))
        << "the output plugged in is not covered";
    SurfaceView* surface = OnOutput(compositor, plugged);
    EXPECT_EQ(surface->refusedCommits, 0);
    compositor.PressKey(KEY_A);
    ASSERT_TRUE(compositor.RunUntil([&] { return DialogShown(compositor, plugged); }, 5000))
        << "no prompt on the output plugged in";
    ExpectThePasswordOpensIt(compositor);
}

// Told by the compositor to draw at 2 (wl_surface 6) on outputs that say 1:
// the lock surfaces are drawn at 2, their logical size kept.
TEST_F(SessionLockTest, DrawsAtThePreferredBufferScale) {
    Compositor compositor(kTwoOutputs);
    StartSaver(compositor);
    ASSERT_TRUE(compositor.RunUntil([&] { return compositor.LockedSent(); }, 10000)) << SaverErrors();
    if (!compositor.TellBufferScale(2)) GTEST_SKIP() << "this libwayland has no preferred buffer scale";
    for (int output : {0, 1}) {
        SurfaceView* surface = OnOutput(compositor, output);
        ASSERT_NE(surface, nullptr);
        EXPECT_TRUE(compositor.RunUntil([&] { return surface->bufferScale == 2 && surface->width == 1280; }, 5000))
            << "output " << output << ": " << surface->width << " wide at scale " << surface->bufferScale;
        EXPECT_EQ(surface->refusedCommits, 0);
    }
    EXPECT_TRUE(Running()) << SaverErrors();
}

// Where the compositor offers wp_fractional_scale_v1 and wp_viewporter
// (sway 1.10: whole scale 2 on wl_output, 1.5 through the fractional
// scale), the lock surface's buffer is the output's own pixels, shown
// through its viewport at the logical size with buffer scale 1, and every
// commit passes the acknowledged-size check; the prompt over it is drawn at
// 1.5 too. Other fractional and whole scales the same way, while the lock
// shows, and the password still opens it.
TEST_F(SessionLockTest, DrawsAtTheOutputsOwnPixelsAtAFractionalScale) {
    Compositor compositor({{0, 0, 1920, 1200, 2, false, 180}}, LockAnswer::Lock, {.fractionalScale = true});
    StartSaver(compositor);
    ASSERT_TRUE(compositor.RunUntil([&] { return compositor.LockedSent(); }, 10000)) << SaverErrors();
    SurfaceView* surface = OnOutput(compositor, 0);
    ASSERT_NE(surface, nullptr);
    const auto drawnAt = [&](int width, int height, int logicalWidth, int logicalHeight) {
        return compositor.RunUntil(
            [&] {
                return !Running() || (surface->ackedSerial == surface->configureSerial && surface->width == width &&
                                      surface->height == height && surface->viewportWidth == logicalWidth &&
                                      surface->viewportHeight == logicalHeight && surface->bufferScale == 1);
            },
            5000);
    };
    EXPECT_TRUE(drawnAt(1920, 1200, 1280, 800))
        << "the lock surface is " << surface->width << "x" << surface->height << " shown at "
        << surface->viewportWidth << "x" << surface->viewportHeight << ", buffer scale " << surface->bufferScale;
    EXPECT_TRUE(surface->toldFractionalScale);

    // the prompt's caption on the output's picture, in its pixels
    const auto promptCaption = [&]() {
        compositor.PressKey(KEY_A);
        EXPECT_TRUE(compositor.RunUntil([&] { return DialogShown(compositor); }, 5000)) << "no prompt after a key";
        compositor.Run(300);
        const int width = BoxOf(compositor.Screenshot(0), kActiveCaption).Width();
        compositor.TypeKeys({KEY_ESC});
        EXPECT_TRUE(compositor.RunUntil([&] { return NoDialog(compositor); }, 5000)) << "Esc left the prompt";
        return width;
    };
    const int captionAtOneAndAHalf = promptCaption();
    ASSERT_GT(captionAtOneAndAHalf, 0);

    struct Change {
        const char* what;
        test_compositor::OutputInfo output;
        int logicalWidth, logicalHeight;
    };
    const Change changes[] = {
        {"1.25", {0, 0, 1920, 1200, 2, false, 150}, 1536, 960},
        {"2", {0, 0, 1920, 1200, 2, false, 240}, 960, 600},
        {"1", {0, 0, 1920, 1200, 1, false, 120}, 1920, 1200},
        {"1.5 again", {0, 0, 1920, 1200, 2, false, 180}, 1280, 800},
    };
    int captionAtOne = 0;
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        compositor.ChangeOutput(0, change.output);
        EXPECT_TRUE(drawnAt(1920, 1200, change.logicalWidth, change.logicalHeight))
            << "the lock surface is " << surface->width << "x" << surface->height << " shown at "
            << surface->viewportWidth << "x" << surface->viewportHeight;
        ASSERT_TRUE(Running()) << SaverErrors();
        if (change.output.scale120 == 120) captionAtOne = promptCaption();
    }
    // the prompt drawn at 1.5 in the output's own pixels, not magnified
    EXPECT_LE(std::abs(captionAtOne * 3 - captionAtOneAndAHalf * 2), 3)
        << "the prompt's caption is " << captionAtOneAndAHalf << " pixels wide at 1.5, " << captionAtOne << " at 1";
    EXPECT_EQ(surface->refusedCommits, 0);
    compositor.PressKey(KEY_A);
    ASSERT_TRUE(compositor.RunUntil([&] { return DialogShown(compositor); }, 5000)) << "no prompt after the changes";
    ExpectThePasswordOpensIt(compositor);
}

}  // namespace
