// The active window of another program, as GetActiveWindow names it while
// none of the program's own is active: a stand-in that can own a dialog and
// that nothing else of the program touches.
#include <functional>
#include <memory>

#include "platform/core/user/user_internal.h"
#include "platform/headless/headless_backend.h"
#include "resources/resource_ids.h"
#include "user_fixture.h"

namespace {

constexpr platform::NativeWindow kForeign = 0xF0000001;

class ForeignWindow : public UserTest {
protected:
    // Removes the idle handler first, so that no step of this test is left for a later loop to
    // run.
    void TearDown() override {
        headless::SetIdleHandler(nullptr);
        UserTest::TearDown();
    }

    // A dialog procedure is a plain function without test state, so the handle goes into the
    // static member for the step to use.
    static BOOL DialogProc(HWND window, UINT message, WPARAM, LPARAM) {
        if (message == WM_INITDIALOG) dialog = window;
        return message == WM_INITDIALOG;
    }

    // Runs the configuration dialog owned by owner; step runs once the loop
    // has nothing left to do.
    int RunOwnedBy(HWND owner, std::function<void()> step) {
        // Copies of the handler must agree on whether the step has run, so it sits behind a shared
        // pointer.
        auto pending = std::make_shared<std::function<void()>>(std::move(step));
        headless::SetIdleHandler([pending] {
            if (!*pending) return false;
            // Takes the step out before running it, so that a handler call made meanwhile finds
            // nothing pending and does not start it twice.
            std::function<void()> run = std::move(*pending);
            *pending = nullptr;
            run();
            return true;
        });
        // Blocks while the dialog is up; the step closes it with EndDialog. The step can therefore
        // capture the caller's locals by reference.
        return DialogBox(instance, IDD_CONFIGURE, owner, DialogProc);
    }

    static inline HWND dialog;
};

TEST_F(ForeignWindow, WithoutAnswerFromTheHostThereIsNoActiveWindowAtStart) {
    EXPECT_FALSE(GetActiveWindow());
    HWND own = Popup(0, 0, 100, 100, 0);
    headless::SetForeignActiveWindow(platform::NativeOf(own));
    EXPECT_FALSE(GetActiveWindow()) << "a window of the program is no other program's";
}

TEST_F(ForeignWindow, TheForeignActiveWindowHasAStandIn) {
    headless::SetForeignActiveWindow(kForeign);
    HWND foreign = GetActiveWindow();
    ASSERT_TRUE(foreign);
    EXPECT_TRUE(IsWindow(foreign));
    EXPECT_EQ(platform::NativeOf(foreign), kForeign);
    EXPECT_EQ(GetActiveWindow(), foreign) << "the same handle each time";
    EXPECT_EQ(headless::Counts().windows, 0) << "not a window of the program";

    HWND own = Popup(10, 10, 100, 100);
    EXPECT_EQ(GetActiveWindow(), own) << "the program's own active window comes first";
    DestroyWindow(own);
    EXPECT_EQ(GetActiveWindow(), foreign);

    headless::Reset(ProgramModule());
    EXPECT_FALSE(IsWindow(foreign)) << "forgotten with everything else";
}

TEST_F(ForeignWindow, TheStandInCannotBeShownMovedActivatedOrDestroyed) {
    headless::SetForeignActiveWindow(kForeign);
    HWND foreign = GetActiveWindow();
    ASSERT_TRUE(foreign);
    EXPECT_FALSE(ShowWindow(foreign, SW_SHOW));
    EXPECT_FALSE(MoveWindow(foreign, 0, 0, 50, 50, true));
    EXPECT_FALSE(SetActiveWindow(foreign));
    EXPECT_FALSE(SetFocus(foreign));
    // The new style is not taken: after the 0 the window still reads as invisible, although
    // WS_VISIBLE was asked for.
    EXPECT_EQ(SetWindowLong(foreign, GWL_STYLE, WS_VISIBLE), 0);
    EXPECT_FALSE(IsWindowVisible(foreign));
    EXPECT_FALSE(EnableWindow(foreign, false));
    EXPECT_TRUE(IsWindowEnabled(foreign)) << "another program's window is not ours to disable";
    platform::WindowSurface surface;
    EXPECT_FALSE(platform::GetWindowSurface(foreign, &surface)) << "nothing is drawn on it";
    EXPECT_FALSE(CreateWindow(kClass, "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, foreign, nullptr, instance, 0));
    EXPECT_FALSE(DestroyWindow(foreign));
    EXPECT_TRUE(IsWindow(foreign));
}

TEST_F(ForeignWindow, ADialogOwnedByTheStandInIsTransientForTheForeignWindow) {
    headless::SetForeignActiveWindow(kForeign);
    HWND foreign = GetActiveWindow();
    ASSERT_TRUE(foreign);
    // The static member outlives a test, so a handle from an earlier one is cleared before the
    // step checks for it.
    dialog = nullptr;
    RunOwnedBy(foreign, [&] {
        ASSERT_TRUE(dialog);
        EXPECT_EQ(headless::TheBackend().Find(platform::NativeOf(dialog))->spec.transientFor, kForeign);
        EXPECT_EQ(GetWindow(dialog, GW_OWNER), foreign);
        // A modal dialog usually disables its owner while it runs; this owner belongs to another
        // program and stays enabled.
        EXPECT_TRUE(IsWindowEnabled(foreign));
        EXPECT_EQ(GetActiveWindow(), dialog);
        EndDialog(dialog, IDOK);
    });
    // The variable still holds the old handle value, which no longer names a window.
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_TRUE(IsWindow(foreign)) << "the dialog's end leaves its owner alone";
    EXPECT_EQ(GetActiveWindow(), foreign);
    EXPECT_EQ(headless::Counts().windows, 0);
}

}  // namespace
