// The cursor: its shape (a handle the window core keeps; the backends show
// their own pointer or none), its position on the screen, and the show count.
#include <map>
#include <memory>

#include "platform/core/kernel/kernel_internal.h"
#include "platform/core/user/user_internal.h"

namespace platform {
namespace {

struct CursorShape {
    WORD id = 0;
};

std::map<WORD, std::unique_ptr<CursorShape>> systemCursors;
std::map<WORD, HCURSOR> systemCursorHandles;
HCURSOR current;
int showCount = 0;

}  // namespace

void ResetCursor() {
    systemCursors.clear();
    systemCursorHandles.clear();
    current = nullptr;
    showCount = 0;
}

}  // namespace platform

using namespace platform;

HCURSOR SetCursor(HCURSOR cursor) {
    HCURSOR previous = current;
    current = cursor;
    return previous;
}

BOOL GetCursorPos(POINT* point) {
    if (point == nullptr) return false;
    Point p = CurrentBackend().CursorPos();
    point->x = static_cast<std::int16_t>(p.x);
    point->y = static_cast<std::int16_t>(p.y);
    return true;
}

void SetCursorPos(int x, int y) { CurrentBackend().SetCursorPos(Point{x, y}); }

int ShowCursor(BOOL show) { return show ? ++showCount : --showCount; }

HCURSOR LoadCursor(HINSTANCE instance, WORD id) {
    constexpr WORD firstSystemCursor = 32512;
    constexpr WORD lastSystemCursor = 32650;
    // The module holds no cursor resources; the system's cursors are plain handles.
    if (instance || id < firstSystemCursor || id > lastSystemCursor) return nullptr;
    auto known = systemCursorHandles.find(id);
    if (known != systemCursorHandles.end() && Handles().Find(known->second.Word(), HandleKind::Cursor) != nullptr)
        return known->second;
    auto shape = std::make_unique<CursorShape>();
    shape->id = id;
    WORD word = Handles().Add(HandleKind::Cursor, shape.get());
    if (word == 0) return nullptr;
    systemCursors[id] = std::move(shape);
    systemCursorHandles[id] = HCURSOR::FromWord(word);
    return HCURSOR::FromWord(word);
}
