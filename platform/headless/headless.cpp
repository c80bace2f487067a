// The headless platform as tests and zikview see it.
#include "platform/headless/headless.h"

#include <span>

#include "platform/core/dialog/dialog_internal.h"
#include "platform/core/gdi/gdi_internal.h"
#include "platform/core/help/help_internal.h"
#include "platform/core/kernel/charset.h"
#include "platform/core/kernel/kernel_internal.h"
#include "platform/core/user/user_internal.h"
#include "platform/core/user/window_store.h"
#include "platform/headless/headless_backend.h"
#include "platform/module.h"

namespace headless {
namespace {

// Grows through RecordMessageBox and is emptied by Reset and ClearMessageBoxes. MessageBoxes
// returns a reference to this very vector, so what a test holds changes with each later box.
std::vector<ShownMessageBox> shownBoxes;

// The observer that Reset installs. Text and caption become std::string members, so the entry
// outlives the caller's buffers; neither pointer may be null.
void RecordMessageBox(HWND owner, const char* text, const char* caption, UINT type) {
    shownBoxes.push_back(ShownMessageBox{owner, text, caption, type});
}

// The same arrangement for help: RecordHelpRequest appends, Reset empties, and HelpRequests lends
// the live vector.
std::vector<HelpRequest> helpRequests;

void RecordHelpRequest(HWND window, const char* helpFile, UINT command, DWORD data, BOOL result) {
    helpRequests.push_back(HelpRequest{window, helpFile, command, data, result});
}

// Letters of either case give the capital's code, since one key serves both: 'q' (0x71) becomes
// 0x51, the code of 'Q'. Digits are their own key codes. A byte outside the listed cases, accented
// letters included, shares the one fallback key, so only ansiChar tells such characters apart.
WPARAM KeyOfCharacter(unsigned char c) {
    if (c >= 'a' && c <= 'z') return static_cast<WPARAM>(c - 'a' + 'A');
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return c;
    switch (c) {
        case ' ': return VK_SPACE;
        case '\r':
        case '\n': return VK_RETURN;
        case '\t': return VK_TAB;
        case '\b': return VK_BACK;
        default: return 0xBA;  // some punctuation key
    }
}

// Forgets all the core's state, part by part from the top (help, dialogs,
// windows and messages, drawing objects, then handles, memory and modules),
// without sending a message; native windows still shown are destroyed
// through the backend.
void ResetCore() {
    platform::ResetHelp();
    platform::ResetDialogs();
    platform::ResetUser();
    platform::ResetGdi();
    platform::ResetKernel();
}

}  // namespace

HINSTANCE Reset(const ModuleDefinition& module, int screenWidth, int screenHeight) {
    HeadlessBackend& backend = TheBackend();
    // Set before ResetCore, which destroys leftover native windows through the backend and so
    // needs this one in place.
    platform::SetBackend(&backend);
    ResetCore();
    // Comes after ResetCore, so that the DestroyWindow calls made there still find their records;
    // what remains is then cleared here.
    backend.Reset(screenWidth, screenHeight);
    shownBoxes.clear();
    platform::SetMessageBoxObserver(RecordMessageBox);
    helpRequests.clear();
    platform::SetHelpObserver(RecordHelpRequest);
    platform::SetMessageBoxesAnswerAtOnce(true);
    // Has to be last: ResetCore forgets the modules, so a registration made before it would be
    // lost.
    return RegisterModule(module);
}

const std::vector<HelpRequest>& HelpRequests() { return helpRequests; }

void SetConfigDir(const std::string& directory) { platform::SetConfigDirOverride(directory); }

// The core's switch has the opposite sense, hence the negation.
void SetMessageBoxesInteractive(bool interactive) { platform::SetMessageBoxesAnswerAtOnce(!interactive); }

void FailOperation(Operation op, int nth, bool every) { platform::ArmFault(op, nth, every); }

void ClearFailures() { platform::ClearFaults(); }

std::uint32_t Now() { return TheBackend().Now(); }

// Only the number moves here; nothing is delivered until a loop calls Wait. The sum wraps at 2^32,
// which Wait's signed comparison allows for.
void AdvanceClock(std::uint32_t ms) { TheBackend().Advance(ms); }

// The modifiers travel as flags inside this one event: no separate press of Shift, Control or Alt
// is queued, and a test that needs one must queue it itself.
void QueueKey(int virtualKey, bool down, unsigned char ansiChar, bool alt, bool shift, bool control) {
    PendingInput input;
    input.kind = PendingInput::Key;
    input.key.virtualKey = virtualKey;
    input.key.down = down;
    input.key.ansiChar = ansiChar;
    input.key.alt = alt;
    input.key.shift = shift;
    input.key.control = control;
    TheBackend().Queue(input);
}

void QueueKeyPress(int virtualKey, unsigned char ansiChar) {
    QueueKey(virtualKey, true, ansiChar);
    QueueKey(virtualKey, false, ansiChar);
}

// Takes bytes, not UTF-8: each byte is one press and one release. "Hi" queues four events: key
// 0x48 down and up with shift, then key 0x49 down and up without.
void QueueText(const std::string& win1252) {
    for (char ch : win1252) {
        // Plain char may be signed; without the cast a byte such as 0xE9 would be negative and
        // miss the range checks.
        auto c = static_cast<unsigned char>(ch);
        // Only the ASCII capitals set shift; a character such as '!' arrives without it.
        bool shift = c >= 'A' && c <= 'Z';
        QueueKey(KeyOfCharacter(c), true, c, false, shift);
        QueueKey(KeyOfCharacter(c), false, c, false, shift);
    }
}

void QueueCharacters(const std::string& utf8) {
    constexpr int kUnnamedKey = 0xFF;
    for (char32_t cp : platform::CodePointsOfUtf8(utf8)) {
        PendingInput input;
        input.kind = PendingInput::Key;
        input.key.virtualKey = kUnnamedKey;
        input.key.ansiChar = platform::Windows1252OfCodePoint(cp);
        input.key.character = cp;
        input.key.down = true;
        TheBackend().Queue(input);
        // Queue stored a copy, so changing the flag here leaves the press already queued as it was
        // and makes this second event the release.
        input.key.down = false;
        TheBackend().Queue(input);
    }
}

// The point is stored as given and pulled onto the desktop only on delivery, by the layout in
// force then.
void QueueMotion(int screenX, int screenY) {
    PendingInput input;
    input.kind = PendingInput::Motion;
    input.screen = platform::Point{screenX, screenY};
    TheBackend().Queue(input);
}

bool InputPending() { return TheBackend().InputPending(); }

void QueueButton(int button, bool down, int screenX, int screenY) {
    PendingInput input;
    input.kind = PendingInput::Button;
    input.button = button;
    input.down = down;
    input.screen = platform::Point{screenX, screenY};
    TheBackend().Queue(input);
}

// Two events, so two calls of Wait. No motion is needed first, as delivering a button event moves
// the cursor too.
void QueueClick(int screenX, int screenY) {
    QueueButton(1, true, screenX, screenY);
    QueueButton(1, false, screenX, screenY);
}

void QueueFocus(HWND window, bool gained) {
    PendingInput input;
    input.kind = PendingInput::Focus;
    input.window = window;
    // Focus has no field of its own for this: down carries whether the focus was gained.
    input.down = gained;
    TheBackend().Queue(input);
}

void QueueResize(HWND topLevel, int width, int height) {
    PendingInput input;
    input.kind = PendingInput::Resize;
    input.window = topLevel;
    input.size = platform::Size{width, height};
    TheBackend().Queue(input);
}

void SetIdleHandler(std::function<bool()> handler) { TheBackend().SetIdle(std::move(handler)); }

const std::vector<Copy>& Copies() { return TheBackend().Copies(); }

void ClearCopies() { TheBackend().Copies().clear(); }

// A child window gives the pixels of its top-level window. The result is a copy, row by row, with
// pixel (x, y) at y * width + x. Without a native record both sizes are 0 and the vector is empty;
// either size pointer may be null.
std::vector<std::uint32_t> WindowPixels(HWND window, int* width, int* height) {
    const NativeRecord* record = TheBackend().Find(platform::NativeOf(platform::TopLevelOf(window)));
    if (width != nullptr) *width = record != nullptr ? record->width : 0;
    if (height != nullptr) *height = record != nullptr ? record->height : 0;
    return record != nullptr ? record->pixels : std::vector<std::uint32_t>{};
}

const std::vector<ShownMessageBox>& MessageBoxes() { return shownBoxes; }

void ClearMessageBoxes() { shownBoxes.clear(); }

// A snapshot by value: a leak check takes one before and one after, and compares them.
ObjectCounts Counts() {
    platform::GdiCounts gdi = platform::CountGdiObjects();
    ObjectCounts counts;
    counts.bitmaps = gdi.bitmaps;
    counts.brushes = gdi.brushes;
    counts.fonts = gdi.fonts;
    counts.memoryDCs = gdi.memoryDCs;
    counts.windowDCs = gdi.windowDCs;
    counts.globalBlocks = gdi.globalBlocks;
    counts.windows = platform::LiveWindowCount();
    counts.timers = platform::LiveTimerCount();
    counts.procInstances = platform::LiveProcInstanceCount();
    counts.hooks = platform::LiveHookCount();
    counts.invalidDeletes = platform::InvalidDeleteCount();
    return counts;
}

platform::Point CursorPos() { return TheBackend().Cursor(); }
int CursorQueries() { return TheBackend().CursorQueries(); }

std::string WindowTextStorage(HWND window) {
    const platform::Window* record = platform::LookupWindow(window);
    if (record == nullptr) return {};
    std::span<const char> buffer = record->text.Buffer();
    // Built from the two ends of the buffer, not from a C string, so zero bytes and whatever lies
    // behind them are kept.
    return std::string(buffer.begin(), buffer.end());
}

// Does nothing when child has no record. The parent handle is stored unchecked.
void SetParentRecord(HWND child, HWND parent) {
    if (platform::Window* record = platform::LookupWindow(child)) record->parent = parent;
}

}  // namespace headless
