// Whether the host holds the keyboard and pointer for the saver window. A
// lock believes it holds input only when a backend says so.
#include "platform/core/backend.h"
#include "platform/host.h"
#include "user_fixture.h"

namespace {

using InputLockTest = UserTest;

TEST_F(InputLockTest, HeldOnlyWhereTheBackendSaysSo) {
    HWND saver = Popup(0, 0, 640, 480);
    EXPECT_TRUE(HostInputLocked(saver)) << "the headless backend holds input after Reset";
    headless::SetInputHeld(false);
    EXPECT_FALSE(HostInputLocked(saver));
    EXPECT_FALSE(HostInputLocked(HWND())) << "no window, nothing held";

    platform::SetBackend(nullptr);
    EXPECT_FALSE(platform::CurrentBackend().InputGrabbed(1)) << "the stand-in before any backend";
    headless::Reset(ProgramModule());
}

}  // namespace
