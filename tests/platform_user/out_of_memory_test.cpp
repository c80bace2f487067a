// Running out of memory inside a message ends that message, not the program:
// no exception leaves the platform's calls.
#include <new>

#include "user_fixture.h"

class OutOfMemoryTest : public UserTest {};

TEST_F(OutOfMemoryTest, AProcedureThatRunsOutOfMemoryHasHandledItsMessageWithZero) {
    HWND window = Popup();
    answer = [](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_USER) throw std::bad_alloc();
        if (message == WM_USER + 1) return 7;
        return std::nullopt;
    };
    EXPECT_EQ(SendMessage(window, WM_USER, 0, 0), 0);
    PostMessage(window, WM_USER, 0, 0);
    PostMessage(window, WM_USER + 1, 0, 0);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, HWND(), WM_USER, WM_USER, PM_REMOVE));
    EXPECT_EQ(DispatchMessage(&msg), 0);
    ASSERT_TRUE(PeekMessage(&msg, HWND(), WM_USER + 1, WM_USER + 1, PM_REMOVE));
    EXPECT_EQ(DispatchMessage(&msg), 7);
    EXPECT_EQ(CallWindowProc(RecordingProc, window, WM_USER, 0, 0), 0);
    EXPECT_TRUE(IsWindow(window));
}
