#include "platform/x11_hold/x11_defence.h"

#include <X11/extensions/shape.h>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace x11 {
namespace {

// Grabs that are lost are asked for as often as the colony ticks, so they are
// back by the next frame. Those held are checked once a second, for a loss
// that no event tells of; each check is a round trip to the server (two
// where the requests ask for both grabs one after the other).
constexpr std::uint32_t kRetakeIntervalMs = 80;
constexpr std::uint32_t kCheckIntervalMs = 1000;
// A due check of held grabs waits this long at most for a wake that comes
// anyway (the colony's next tick), rather than waking the program on its own.
constexpr std::uint32_t kCheckSlackMs = 100;

// Each round trip waits its turn behind every other client's requests: a
// round asks about this many new windows at most, and the rest in the next.
constexpr std::size_t kDescribedPerRound = 8;

// The window that a structure event tells about; for the window the event is
// reported on itself or one of its children.
Window SubjectOf(const XEvent& event) {
    switch (event.type) {
    case CreateNotify: return event.xcreatewindow.window;
    case DestroyNotify: return event.xdestroywindow.window;
    case UnmapNotify: return event.xunmap.window;
    case MapNotify: return event.xmap.window;
    case MapRequest: return event.xmaprequest.window;
    case ReparentNotify: return event.xreparent.window;
    case ConfigureNotify: return event.xconfigure.window;
    case ConfigureRequest: return event.xconfigurerequest.window;
    case GravityNotify: return event.xgravity.window;
    case CirculateNotify: return event.xcirculate.window;
    case CirculateRequest: return event.xcirculaterequest.window;
    default: return event.xany.window;
    }
}

WindowBox OuterBox(int x, int y, int width, int height, int border) {
    return {x, y, std::max(1, width + 2 * border), std::max(1, height + 2 * border)};
}

}  // namespace

Defence::Defence(DefenceRequests& requests, Window root, int shapeEventBase)
    : requests_(requests), root_(root), shapeEventBase_(shapeEventBase) {}

void Defence::SetSaver(Window saver) {
    if (saver == saver_) return;
    saver_ = saver;
    shown_ = false;
    dialogs_.clear();
    foreign_.clear();
    ForgetCovers();
}

void Defence::SetShown(bool shown) { shown_ = shown; }

bool Defence::Defends() const { return saver_ != 0 && shown_; }

// A window that is ours now is no other client's.
void Defence::AddDialog(Window dialog) {
    dialogs_[dialog] = false;
    foreign_.erase(dialog);
}

void Defence::SetDialogShown(Window dialog, bool shown) {
    auto found = dialogs_.find(dialog);
    if (found != dialogs_.end()) found->second = shown;
}

void Defence::Forget(Window window) {
    if (window == saver_) {
        SetSaver(0);
        return;
    }
    dialogs_.erase(window);
    foreign_.erase(window);
}

bool Defence::MayShow(Window window) const {
    return !IsDialog(window) || saver_ == 0 || HoldsInput();
}

Window Defence::CoverOf(Window foreign) const {
    auto found = covers_.find(foreign);
    return found == covers_.end() ? 0 : found->second.window;
}

// The saver and its dialogs hear of every change inside them, and no other
// client may map or move a window there.
bool Defence::WatchesChildren(Window window) const { return window == saver_ || IsDialog(window); }

bool Defence::IsOurs(Window window) const { return window == saver_ || IsDialog(window) || IsCover(window); }

bool Defence::IsCover(Window window) const { return coverWindows_.count(window) != 0; }

// --- the grabs -------------------------------------------------------------

void Defence::TakeInput(int attempts) {
    for (int attempt = 0; attempt < attempts; ++attempt) {
        AskForGrabs(!keyboard_, !pointer_);
        if (HoldsInput()) break;
        if (attempt + 1 < attempts) requests_.PauseBeforeRetry();
    }
    lastAsked_ = requests_.Now();
}

void Defence::ReleaseInput() {
    if (keyboard_) requests_.UngrabKeyboard();
    if (pointer_) requests_.UngrabPointer();
    keyboard_ = pointer_ = false;
}

// Asking for a grab that the saver holds changes nothing, and one that it
// lost comes back as soon as no other client holds it.
void Defence::Tick() {
    if (!Defends() || static_cast<int>(requests_.Now() - lastAsked_) < Interval()) return;
    lastAsked_ = requests_.Now();
    RetakeInput();
}

void Defence::AskForInputNow() {
    if (!Defends()) return;
    lastAsked_ = requests_.Now();
    RetakeInput();
}

int Defence::Interval() const { return static_cast<int>(HoldsInput() ? kCheckIntervalMs : kRetakeIntervalMs); }

int Defence::Timeout(int timeout) const {
    if (!Defends()) return timeout;
    int left = std::max(0, Interval() - static_cast<int>(requests_.Now() - lastAsked_));
    if (HoldsInput()) left += static_cast<int>(kCheckSlackMs);
    return timeout < 0 ? left : std::min(timeout, left);
}

// One request for each grab, without waiting: the next tick asks again.
void Defence::RetakeInput() {
    const bool held = HoldsInput();
    AskForGrabs(true, true);
    if (HoldsInput() != held) ShowDialogs(HoldsInput());
}

// Both together when both are asked for, the keyboard's first.
void Defence::AskForGrabs(bool keyboard, bool pointer) {
    const bool pointerWasHeld = pointer_;
    if (keyboard && pointer) {
        const GrabAnswers answers = requests_.GrabInput(saver_);
        keyboard_ = answers.keyboard;
        pointer_ = answers.pointer;
    } else if (keyboard) {
        keyboard_ = requests_.GrabKeyboard(saver_);
    } else if (pointer) {
        pointer_ = requests_.GrabPointer(saver_);
    }
    if (pointer_ && !pointerWasHeld) requests_.PointerTaken();
}

void Defence::LoseInput() {
    const bool held = HoldsInput();
    keyboard_ = pointer_ = false;
    lastAsked_ = requests_.Now() - kCheckIntervalMs;  // asked for again at once
    if (held) ShowDialogs(false);
}

void Defence::ShowDialogs(bool shown) {
    if (saver_ == 0) return;
    for (const auto& [dialog, wanted] : dialogs_) {
        if (!wanted) continue;
        if (shown) {
            requests_.MapRaised(dialog);
        } else {
            requests_.Unmap(dialog);
        }
    }
    if (shown) CoverForeignChildren();
}

// --- the saver and its dialogs ----------------------------------------------

// Unmapped, or moved into another window: the grabs went with it. One that
// is being destroyed is left to the destruction.
void Defence::TakeSaverBack() {
    if (!Defends() || requests_.DestroyQueued(saver_)) return;
    LoseInput();
    requests_.RestoreSaver(saver_);
    RetakeInput();
}

// A window of ours moved into another client's window goes back where it
// belongs.
void Defence::BringBack(Window window, Window newParent) {
    const Window parent = window == saver_ ? root_ : saver_;
    if (newParent == parent) return;
    requests_.PutBack(window);
    if (window == saver_) {
        TakeSaverBack();
    } else if (dialogs_[window] && MayShow(window)) {
        requests_.MapRaised(window);
    }
}

void Defence::SaverDestroyed() {
    keyboard_ = pointer_ = false;
    foreign_.clear();
    ForgetCovers();
}

bool Defence::DefendAgainst(const XEvent& event) {
    if (!Defends()) return false;
    // Any client may send any event to any window: sent keys would type into
    // the lock, and sent structure events would mislead the defence.
    if (event.xany.send_event) return WatchesChildren(event.xany.window);
    if (shapeEventBase_ >= 0 && event.type == shapeEventBase_ + ShapeNotify) {
        const auto& shape = reinterpret_cast<const XShapeEvent&>(event);
        if (shape.window == saver_ && shape.shaped) requests_.RestoreSaver(saver_);
        return true;
    }
    const Window reported = event.xany.window;
    const Window subject = SubjectOf(event);
    if (reported == root_ && subject != root_) return KeepOnTop(event);
    if (subject != reported && WatchesChildren(reported)) {
        // About a window inside the saver or a dialog over it, ours or
        // another client's; the requests of others to map or move windows
        // there are refused.
        LearnChild(event, reported, subject);
        coverDue_ = true;
        return true;
    }
    if (subject != reported || !WatchesChildren(subject)) return false;
    return DefendSaver(event);
}

// Another client's window that maps at the root, or goes up over the saver,
// goes below it again.
bool Defence::KeepOnTop(const XEvent& event) {
    switch (event.type) {
    case MapNotify:
        if (!requests_.IsProgramWindow(event.xmap.window)) requests_.Raise(saver_);
        return true;
    case ConfigureNotify:
        if (event.xconfigure.above == saver_ && !requests_.IsProgramWindow(event.xconfigure.window)) {
            requests_.Raise(saver_);
        }
        return true;
    default:
        return false;
    }
}

// Events about the saver or a dialog itself; true when that was all.
bool Defence::DefendSaver(const XEvent& event) {
    const Window subject = event.xany.window;
    switch (event.type) {
    case ConfigureNotify: {
        const XConfigureEvent& configure = event.xconfigure;
        if (subject != saver_) return false;
        const WindowBox place = requests_.SaverPlace();
        if (configure.x != place.x || configure.y != place.y || configure.width != place.width ||
            configure.height != place.height || configure.border_width != 0) {
            requests_.RestoreSaver(saver_);
        }
        return true;
    }
    case ReparentNotify:
        BringBack(subject, event.xreparent.parent);
        return true;
    case VisibilityNotify:
        if (subject == saver_ && event.xvisibility.state != VisibilityUnobscured &&
            !requests_.SaverCoveredOnPurpose()) {
            requests_.Raise(saver_);
        }
        return subject == saver_;
    case FocusOut:
        // The keyboard grab ended without our asking (a keymap's ungrab key).
        if (subject == saver_ && event.xfocus.mode == NotifyUngrab) LoseInput();
        return false;
    case UnmapNotify:
        // Another program took the saver off the screen: put it back and
        // take the input again, for the screen stays locked. A dialog that
        // is not on the screen must not take the typing either.
        if (subject == saver_) {
            TakeSaverBack();
        } else if (dialogs_[subject] && MayShow(subject)) {
            requests_.MapRaised(subject);
        }
        return false;
    default:
        return false;
    }
}

// --- other clients' windows inside ours ---------------------------------------

// Each structure event about a child carries its whole new state, so the
// last one read tells how the child is now.
void Defence::LearnChild(const XEvent& event, Window parent, Window child) {
    if (IsOurs(child)) return;
    auto found = foreign_.find(child);
    switch (event.type) {
    case CreateNotify: {
        const XCreateWindowEvent& create = event.xcreatewindow;
        Foreign& entry = foreign_[child];
        entry.parent = parent;
        entry.window.box = OuterBox(create.x, create.y, create.width, create.height, create.border_width);
        entry.boxKnown = true;
        break;
    }
    case DestroyNotify: foreign_.erase(child); break;
    case MapNotify:
    case UnmapNotify: {
        Foreign& entry = foreign_[child];
        if (found == foreign_.end()) entry.parent = parent;
        entry.window.mapped = event.type == MapNotify;
        break;
    }
    case ConfigureNotify: {
        const XConfigureEvent& configure = event.xconfigure;
        Foreign& entry = foreign_[child];
        if (found == foreign_.end()) entry.parent = parent;
        entry.window.box =
            OuterBox(configure.x, configure.y, configure.width, configure.height, configure.border_width);
        entry.boxKnown = true;
        break;
    }
    case GravityNotify:
        if (found != foreign_.end()) {
            found->second.window.box.x = event.xgravity.x;
            found->second.window.box.y = event.xgravity.y;
        }
        break;
    case ReparentNotify:
        if (event.xreparent.parent == parent) {
            foreign_[child] = Foreign{parent, {}, false, false};  // asked about in the round
        } else if (found != foreign_.end() && found->second.parent == parent) {
            foreign_.erase(found);
        }
        break;
    default: break;
    }
}

void Defence::CoverIfDue() {
    if (coverDue_) CoverForeignChildren();
}

// Windows that came in without a whole description (moved in from
// elsewhere), and new ones not yet known to show anything, are asked about,
// a few in each round. Until then a window is taken to show what it covers.
void Defence::DescribeSome() {
    std::vector<Window> asked;
    for (const auto& [window, entry] : foreign_) {
        if (!entry.boxKnown && asked.size() < kDescribedPerRound) asked.push_back(window);
    }
    for (const auto& [window, entry] : foreign_) {
        if (entry.boxKnown && !entry.described && entry.window.mapped && asked.size() < kDescribedPerRound) {
            asked.push_back(window);
        }
    }
    if (asked.empty()) return;
    const std::vector<std::optional<ForeignWindow>> answers = requests_.Describe(asked);
    for (std::size_t i = 0; i < asked.size() && i < answers.size(); ++i) {
        auto found = foreign_.find(asked[i]);
        if (found == foreign_.end()) continue;
        if (!answers[i]) {
            foreign_.erase(found);  // gone: its destruction is on its way
            continue;
        }
        found->second.window = *answers[i];
        found->second.boxKnown = found->second.described = true;
    }
    for (const auto& [window, entry] : foreign_) {
        if (!entry.boxKnown || (!entry.described && entry.window.mapped)) coverDue_ = true;
    }
}

// Another client's window inside the saver, or inside a dialog over it,
// gets a black window of ours over it, the size of its outer rectangle,
// below our own dialogs. Asked again after every change among the children
// of these windows; it changes nothing once all is in place, so its own
// requests end the round.
void Defence::CoverForeignChildren() {
    coverDue_ = false;
    if (!Defends()) return;
    DescribeSome();
    std::vector<Window> parents{saver_};
    for (const auto& [dialog, shown] : dialogs_) parents.push_back(dialog);
    std::map<Window, Cover> kept;
    for (Window parent : parents) CoverForeignChildrenOf(parent, &kept);
    for (const auto& [child, cover] : covers_) {
        if (kept.count(child) == 0) requests_.DestroyCover(cover.window);
    }
    KeepCovers(std::move(kept));
}

void Defence::CoverForeignChildrenOf(Window parent, std::map<Window, Cover>* kept) {
    const std::vector<Window> stack = requests_.StackOf(parent);  // bottom to top
    const std::unordered_set<Window> inStack(stack.begin(), stack.end());
    std::vector<std::pair<Window, Window>> covered;  // each foreign window with its cover
    bool coverMade = false;
    for (Window child : stack) {
        if (IsOurs(child)) continue;
        auto found = foreign_.find(child);
        if (found == foreign_.end()) {
            // Not told of yet: its events are still on their way.
            foreign_[child] = Foreign{parent, {}, false, false};
            coverDue_ = true;
            continue;
        }
        const Foreign& entry = found->second;
        if (!entry.boxKnown || !entry.window.mapped || !entry.window.drawn) continue;
        Cover cover;
        cover.box = entry.window.box;
        auto existing = covers_.find(child);
        if (existing != covers_.end() && inStack.count(existing->second.window) != 0) {
            cover.window = existing->second.window;
            if (!(existing->second.box == cover.box)) requests_.MoveCover(cover.window, cover.box);
        } else {
            cover.window = requests_.CreateCover(parent, cover.box);
            if (cover.window == 0) continue;
            coverMade = true;
        }
        (*kept)[child] = cover;
        covered.emplace_back(child, cover.window);
    }
    if (!covered.empty()) StackCoversBelowDialogs(parent, stack, covered, coverMade);
}

// Top down: our dialogs (the saver's children), then each foreign window
// below its cover. A window that has come above its cover is lowered to the
// bottom, and the dialogs are raised when a new cover, made on top, or
// another window is above them: a few requests for what changed, since
// restacking every cover each round costs the server time that grows with
// the square of their number. stack is as it was before this round's new
// covers, which are on top of it.
void Defence::StackCoversBelowDialogs(Window parent, const std::vector<Window>& stack,
                                      const std::vector<std::pair<Window, Window>>& covered, bool coverMade) {
    std::unordered_map<Window, std::size_t> place;  // bottom up
    for (std::size_t i = 0; i < stack.size(); ++i) place[stack[i]] = i;
    std::unordered_set<Window> lowered;
    for (const auto& [window, cover] : covered) {
        auto below = place.find(cover);
        if (below == place.end() || place[window] < below->second) continue;
        requests_.Lower(window);
        lowered.insert(window);
    }
    if (parent != saver_ || dialogs_.empty()) return;
    // the top of the stack once the lowered windows have gone
    std::size_t dialogsOnTop = 0;
    for (auto it = stack.rbegin(); it != stack.rend() && !coverMade && dialogsOnTop < dialogs_.size(); ++it) {
        if (lowered.count(*it) != 0) continue;
        if (!IsDialog(*it)) break;
        ++dialogsOnTop;
    }
    if (dialogsOnTop == dialogs_.size()) return;
    std::vector<Window> order;
    for (auto it = dialogs_.rbegin(); it != dialogs_.rend(); ++it) order.push_back(it->first);
    requests_.Restack(order);
}

void Defence::KeepCovers(std::map<Window, Cover> covers) {
    covers_ = std::move(covers);
    coverWindows_.clear();
    for (const auto& [child, cover] : covers_) coverWindows_.insert(cover.window);
}

void Defence::ForgetCovers() { KeepCovers({}); }

}  // namespace x11
