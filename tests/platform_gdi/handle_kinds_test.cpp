// A handle reaches its object only as the kind it was made as, and only while
// the object lives: the number of one kind's handle, offered as another kind,
// or kept after the object went, reaches nothing.
#include "gdi_fixture.h"
#include "platform/user.h"

namespace {

// The two context kinds are made in different ways but share the HDC type, so the tests treat them
// as one when they ask what a handle is taken as.
enum class Kind { Window, MemoryContext, WindowContext, Bitmap };

// Whether the platform takes word as a live handle of kind.
bool TakenAs(Kind kind, WORD word) {
    // Probes by use: IsWindow for windows, selecting a stock brush for contexts, reading one byte
    // for bitmaps. SelectObject returns the brush held before, so a non-null result means that the
    // context was accepted; it keeps the black brush afterwards, which these tests do not depend
    // on.
    switch (kind) {
        case Kind::Window: return IsWindow(HWND::FromWord(word)) != 0;
        case Kind::MemoryContext:
        case Kind::WindowContext:
            return static_cast<bool>(SelectObject(HDC::FromWord(word), GetStockObject(BLACK_BRUSH)));
        case Kind::Bitmap: {
            std::uint8_t byte = 0;
            return GetBitmapBits(HBITMAP::FromWord(word), 1, &byte) != 0;
        }
    }
    return false;
}

bool IsContext(Kind kind) { return kind == Kind::MemoryContext || kind == Kind::WindowContext; }

// Holds one live object of each kind at the same time, so that a number given to one kind can be
// offered as another while both exist.
class HandleKindsTest : public GdiTest {
protected:
    void SetUp() override {
        // The base class resets the platform and sets instance, which the window class and the
        // window below need.
        GdiTest::SetUp();
        WNDCLASS windowClass;
        windowClass.lpfnWndProc = DefWindowProc;
        windowClass.hInstance = instance;
        windowClass.lpszClassName = "HandleKindsWindow";
        // The class has to be registered before CreateWindowEx can find it by name.
        ASSERT_TRUE(RegisterClass(&windowClass));
        window = CreateWindowEx(0, "HandleKindsWindow", "", WS_POPUP | WS_VISIBLE, 0, 0, 40, 30, nullptr,
                                nullptr, instance, 0);
        memoryContext = CreateCompatibleDC(nullptr);
        windowContext = GetDC(window);
        bitmap = CreateBitmap(8, 8, 1, 1, nullptr);
        // A failed assertion here keeps the test body from running with a null handle in the
        // table.
        ASSERT_TRUE(window);
        ASSERT_TRUE(memoryContext);
        ASSERT_TRUE(windowContext);
        ASSERT_TRUE(bitmap);
    }

    struct Made {
        Kind kind;
        WORD word;
    };
    // Copies the bare numbers, so the list stays usable after the objects behind it are gone.
    std::vector<Made> All() const {
        return {{Kind::Window, window.Word()},
                {Kind::MemoryContext, memoryContext.Word()},
                {Kind::WindowContext, windowContext.Word()},
                {Kind::Bitmap, bitmap.Word()}};
    }

    HWND window;
    HDC memoryContext;
    HDC windowContext;
    HBITMAP bitmap;
};

TEST_F(HandleKindsTest, EachHandleIsTakenOnlyAsItsOwnKind) {
    for (const Made& made : All()) {
        for (Kind as : {Kind::Window, Kind::MemoryContext, Kind::WindowContext, Kind::Bitmap}) {
            // Of the 16 pairs, 6 must be taken: window as window, bitmap as bitmap, and the four
            // pairings of the two contexts.
            bool own = as == made.kind || (IsContext(as) && IsContext(made.kind));
            EXPECT_EQ(TakenAs(as, made.word), own)
                << "handle " << made.word << " of kind " << static_cast<int>(made.kind) << " as kind "
                << static_cast<int>(as);
        }
    }
}

TEST_F(HandleKindsTest, AHandleKeptAfterItsObjectWentReachesNothing) {
    // The numbers are taken down before anything is destroyed.
    std::vector<Made> made = All();
    // The window's context goes back first, while its window still exists. Nothing new is created
    // before the probes, so no number can have been given out again.
    ASSERT_EQ(ReleaseDC(window, windowContext), 1);
    ASSERT_TRUE(DeleteDC(memoryContext));
    ASSERT_TRUE(DeleteObject(bitmap));
    ASSERT_TRUE(DestroyWindow(window));
    for (const Made& gone : made)
        for (Kind as : {Kind::Window, Kind::MemoryContext, Kind::WindowContext, Kind::Bitmap})
            EXPECT_FALSE(TakenAs(as, gone.word))
                << "handle " << gone.word << " of kind " << static_cast<int>(gone.kind) << " as kind "
                << static_cast<int>(as);
}

TEST_F(HandleKindsTest, AResetLeavesNoHandleOfTheRunBefore) {
    // Nothing is destroyed by hand here; the reset alone must make the old numbers useless, even
    // as the kind they were made as.
    std::vector<Made> made = All();
    instance = headless::Reset(ProgramModule());
    for (const Made& gone : made)
        EXPECT_FALSE(TakenAs(gone.kind, gone.word)) << "handle " << gone.word << " of kind "
                                                     << static_cast<int>(gone.kind);
}

}  // namespace
