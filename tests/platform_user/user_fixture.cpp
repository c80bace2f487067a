/*
 * Gives each test a reset headless platform with two registered window classes, and records the
 * messages that reach their windows. RecordingProc is the procedure of both classes: it notes a
 * message, offers it to the answer hook, and falls back on DefWindowProc when the hook is unset or
 * returns no value. The record and the hook are static because a window procedure gets no fixture
 * pointer, so SetUp must clear them before windows are made.
 */
#include "user_fixture.h"

std::vector<Seen> UserTest::seen;
std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)> UserTest::answer;

LRESULT UserTest::RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Noted before the hook runs, so a hook can already find the current message in seen, ahead of
    // messages it causes itself.
    seen.push_back(Seen{window, message, wParam, lParam});
    if (answer)
        if (std::optional<LRESULT> result = answer(window, message, wParam, lParam)) return *result;
    return DefWindowProc(window, message, wParam, lParam);
}

void UserTest::SetUp() {
    instance = headless::Reset(ProgramModule(), 640, 480);
    seen.clear();
    answer = nullptr;
    WNDCLASS wc;
    wc.lpfnWndProc = RecordingProc;
    wc.hInstance = instance;
    wc.hbrBackground = HBRUSH(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = kClass;
    ASSERT_TRUE(RegisterClass(&wc));
    // The second class differs in style and name alone; the rest of the structure is used again.
    wc.style = CS_DBLCLKS;
    wc.lpszClassName = kDoubleClickClass;
    ASSERT_TRUE(RegisterClass(&wc));
}

// A hook may capture a test's locals by reference, and those are gone once the test body ends.
void UserTest::TearDown() { answer = nullptr; }

HWND UserTest::Popup(int x, int y, int w, int h, DWORD style, HWND owner, const char* className) {
    return CreateWindow(className, "Popup", WS_POPUP | style, x, y, w, h, owner, nullptr, instance, 0);
}

HWND UserTest::Child(HWND parent, int id, int x, int y, int w, int h, DWORD style) {
    return CreateWindow(kClass, "", WS_CHILD | style, x, y, w, h, parent, HMENU::FromWord(static_cast<WORD>(id)),
                        instance, 0);
}

void UserTest::Pump() {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

std::vector<UINT> UserTest::MessagesTo(HWND window) const {
    std::vector<UINT> out;
    for (const Seen& s : seen)
        if (s.window == window) out.push_back(s.message);
    return out;
}

std::vector<Seen> UserTest::Of(UINT message) const {
    std::vector<Seen> out;
    for (const Seen& s : seen)
        if (s.message == message) out.push_back(s);
    return out;
}
