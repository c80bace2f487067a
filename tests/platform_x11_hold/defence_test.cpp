// The saver window's defence fed made-up events, with a fake server that
// records what the defence asks of it.
// gtest first: Xlib's macros (None, Bool) would rename its own words.
#include <gtest/gtest.h>
#include <X11/extensions/shape.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/x11_hold/x11_defence.h"

namespace {

using x11::Defence;
using x11::ForeignWindow;
using x11::WindowBox;

constexpr Window kRoot = 0x1;
constexpr Window kSaver = 0x10;
constexpr Window kPrompt = 0x20;
constexpr Window kHideout = 0x30;  // another client's window
constexpr Window kBeside = 0x40;   // a window of ours beside the saver, at the root
constexpr int kShapeBase = 64;
const WindowBox kScreen{0, 0, 800, 600};

// The server as the defence sees it: the children of our windows, and the
// grabs, which another client may hold.
class FakeServer final : public x11::DefenceRequests {
public:
    std::vector<std::string> log;
    std::map<Window, std::vector<Window>> children;  // bottom to top
    std::map<Window, ForeignWindow> described;       // what Describe answers
    bool grabsFree = true;
    bool pointerFree = true;  // with grabsFree: another client may hold the pointer alone
    bool bothAtOnce = false;  // GrabInput asks for both in one round trip
    int pointerTaken = 0;
    bool besideShown = false;
    bool destroyQueued = false;
    std::uint32_t now = 1000;
    int describedCount = 0;
    int stackQuestions = 0;

    std::uint32_t Now() override { return now; }
    bool GrabKeyboard(Window) override { return Note("grab-keyboard"), grabsFree; }
    bool GrabPointer(Window) override { return Note("grab-pointer"), grabsFree && pointerFree; }
    x11::GrabAnswers GrabInput(Window saver) override {
        if (!bothAtOnce) return DefenceRequests::GrabInput(saver);
        Note("grab-both");
        return {grabsFree, grabsFree && pointerFree};
    }
    void PointerTaken() override { ++pointerTaken; }
    void UngrabKeyboard() override { Note("ungrab-keyboard"); }
    void UngrabPointer() override { Note("ungrab-pointer"); }
    void PauseBeforeRetry() override { Note("pause"); }
    WindowBox SaverPlace() override { return kScreen; }
    void RestoreSaver(Window saver) override { Note("restore", saver); }
    void Raise(Window saver) override { Note("raise", saver); }
    bool IsProgramWindow(Window window) override { return window == kSaver || window == kPrompt || window == kBeside; }
    bool SaverCoveredOnPurpose() override { return besideShown; }
    void MapRaised(Window window) override { Note("map-raised", window); }
    void Unmap(Window window) override { Note("unmap", window); }
    void PutBack(Window window) override { Note("put-back", window); }
    bool DestroyQueued(Window) override { return destroyQueued; }
    std::vector<Window> StackOf(Window parent) override {
        ++stackQuestions;
        return children[parent];
    }
    std::vector<std::optional<ForeignWindow>> Describe(const std::vector<Window>& windows) override {
        std::vector<std::optional<ForeignWindow>> answers;
        for (Window window : windows) {
            ++describedCount;
            auto found = described.find(window);
            if (found == described.end()) {
                answers.emplace_back();
            } else {
                answers.emplace_back(found->second);
            }
        }
        return answers;
    }
    Window CreateCover(Window parent, const WindowBox& box) override {
        const Window cover = nextCover++;
        children[parent].push_back(cover);
        Note("cover " + Hex(parent) + " " + Box(box), cover);
        return cover;
    }
    void MoveCover(Window cover, const WindowBox& box) override { Note("move " + Box(box), cover); }
    void DestroyCover(Window cover) override {
        for (auto& [parent, stack] : children) stack.erase(std::remove(stack.begin(), stack.end(), cover), stack.end());
        Note("destroy", cover);
    }
    void Lower(Window window) override {
        Note("lower", window);
        for (auto& [parent, stack] : children) {
            auto found = std::find(stack.begin(), stack.end(), window);
            if (found == stack.end()) continue;
            stack.erase(found);
            stack.insert(stack.begin(), window);
        }
    }
    void Restack(const std::vector<Window>& topDown) override {
        std::string text = "restack";
        for (Window window : topDown) {
            text += ' ';
            text += Hex(window);
        }
        Note(text);
        for (auto& [parent, stack] : children) {
            std::vector<Window> rest;
            for (Window window : stack) {
                if (std::find(topDown.begin(), topDown.end(), window) == topDown.end()) rest.push_back(window);
            }
            if (rest.size() == stack.size()) continue;
            rest.insert(rest.end(), topDown.rbegin(), topDown.rend());
            stack = rest;
        }
    }

    static std::string Hex(Window window) {
        char text[24];
        std::snprintf(text, sizeof text, "%#lx", window);
        return text;
    }

private:
    static std::string Box(const WindowBox& box) {
        return std::to_string(box.x) + "," + std::to_string(box.y) + " " + std::to_string(box.width) + "x" +
               std::to_string(box.height);
    }
    void Note(const std::string& what, Window window = 0) { log.push_back(window ? what + " " + Hex(window) : what); }

    Window nextCover = 0x100;
};

// Made-up events, as the server would report them to us.
XEvent Event(int type, Window reported, Window subject = 0) {
    XEvent event{};
    event.type = type;
    event.xany.window = reported;
    switch (type) {
    case CreateNotify: event.xcreatewindow.window = subject; break;
    case DestroyNotify: event.xdestroywindow.window = subject ? subject : reported; break;
    case UnmapNotify: event.xunmap.window = subject ? subject : reported; break;
    case MapNotify: event.xmap.window = subject ? subject : reported; break;
    case ReparentNotify: event.xreparent.window = subject ? subject : reported; break;
    case ConfigureNotify: event.xconfigure.window = subject ? subject : reported; break;
    default: break;
    }
    return event;
}

XEvent Configure(Window reported, Window subject, WindowBox box, int border = 0) {
    XEvent event = Event(ConfigureNotify, reported, subject);
    event.xconfigure.x = box.x;
    event.xconfigure.y = box.y;
    event.xconfigure.width = box.width;
    event.xconfigure.height = box.height;
    event.xconfigure.border_width = border;
    return event;
}

XEvent Create(Window parent, Window child, WindowBox box, int border = 0) {
    XEvent event = Event(CreateNotify, parent, child);
    event.xcreatewindow.parent = parent;
    event.xcreatewindow.x = box.x;
    event.xcreatewindow.y = box.y;
    event.xcreatewindow.width = box.width;
    event.xcreatewindow.height = box.height;
    event.xcreatewindow.border_width = border;
    return event;
}

XEvent Reparent(Window reported, Window subject, Window newParent) {
    XEvent event = Event(ReparentNotify, reported, subject);
    event.xreparent.parent = newParent;
    return event;
}

class DefenceTest : public ::testing::Test {
protected:
    // A saver shown with the grabs held and the unlock prompt inside it.
    void SetUp() override {
        defence.SetSaver(kSaver);
        defence.SetShown(true);
        defence.TakeInput(3);
        defence.AddDialog(kPrompt);
        defence.SetDialogShown(kPrompt, true);
        server.children[kSaver] = {kPrompt};
        server.log.clear();
    }

    // Feeds events the way the event loop does: each, then the round of
    // covering. True when the defence kept every one to itself.
    bool Feed(std::initializer_list<XEvent> events) {
        bool all = true;
        for (const XEvent& event : events) all = defence.DefendAgainst(event) && all;
        defence.CoverIfDue();
        return all;
    }

    std::vector<std::string> Log() {
        std::vector<std::string> log = server.log;
        server.log.clear();
        return log;
    }

    // A foreign window mapped inside parent, made and mapped as the server tells of it.
    void MapForeign(Window parent, Window child, WindowBox box) {
        server.children[parent].insert(server.children[parent].end() - (parent == kSaver ? 1 : 0), child);
        server.described[child] = {box, true, true};
        Feed({Create(parent, child, box), Event(MapNotify, parent, child)});
    }

    FakeServer server;
    Defence defence{server, kRoot, kShapeBase};
};

using Calls = std::vector<std::string>;

TEST_F(DefenceTest, UnmapOfTheSaverHidesThePromptRestoresTheSaverAndTakesTheInputAgain) {
    EXPECT_FALSE(defence.DefendAgainst(Event(UnmapNotify, kSaver)));  // the backend still notes it
    EXPECT_EQ(Log(), (Calls{"unmap 0x20", "restore 0x10", "grab-keyboard", "grab-pointer", "map-raised 0x20"}));
    EXPECT_TRUE(defence.HoldsInput());
}

TEST_F(DefenceTest, UnmapOfASaverBeingDestroyedIsLeftToTheDestruction) {
    server.destroyQueued = true;
    defence.DefendAgainst(Event(UnmapNotify, kSaver));
    EXPECT_EQ(Log(), Calls{});
}

TEST_F(DefenceTest, TheInputTakenByAnotherClientKeepsThePromptHiddenUntilItIsBack) {
    server.grabsFree = false;
    defence.DefendAgainst(Event(UnmapNotify, kSaver));
    EXPECT_EQ(Log(), (Calls{"unmap 0x20", "restore 0x10", "grab-keyboard", "grab-pointer"}));
    EXPECT_FALSE(defence.MayShow(kPrompt));
    EXPECT_TRUE(defence.MayShow(kHideout));  // not ours to hold back

    // Lost grabs are asked for again at the colony's pace, held ones once a second.
    EXPECT_EQ(defence.Timeout(-1), 0);
    server.now += 10;
    defence.Tick();
    EXPECT_EQ(Log(), (Calls{"grab-keyboard", "grab-pointer"}));
    EXPECT_EQ(defence.Timeout(5000), 80);
    server.now += 40;
    defence.Tick();
    EXPECT_EQ(Log(), Calls{});
    server.grabsFree = true;
    server.now += 40;
    defence.Tick();
    EXPECT_EQ(Log(), (Calls{"grab-keyboard", "grab-pointer", "map-raised 0x20"}));
    EXPECT_TRUE(defence.MayShow(kPrompt));
    // A check of held grabs rides on a wake that comes anyway, a tick late at most.
    EXPECT_EQ(defence.Timeout(-1), 1100);
    EXPECT_EQ(defence.Timeout(80), 80);
    server.now += 960;
    defence.Tick();
    EXPECT_EQ(Log(), Calls{});
    EXPECT_EQ(defence.Timeout(80), 80);
    server.now += 80;
    defence.Tick();
    EXPECT_EQ(Log(), (Calls{"grab-keyboard", "grab-pointer"}));
}

TEST_F(DefenceTest, AGrabBrokenByTheServerIsAskedForAgainAtOnce) {
    XEvent ungrab = Event(FocusOut, kSaver);
    ungrab.xfocus.mode = NotifyUngrab;
    EXPECT_FALSE(defence.DefendAgainst(ungrab));
    EXPECT_FALSE(defence.HoldsInput());
    EXPECT_EQ(Log(), Calls{"unmap 0x20"});
    defence.Tick();
    EXPECT_EQ(Log(), (Calls{"grab-keyboard", "grab-pointer", "map-raised 0x20"}));
}

TEST_F(DefenceTest, TheSaverMovedIntoAnotherWindowComesBack) {
    EXPECT_TRUE(Feed({Reparent(kSaver, kSaver, kHideout)}));
    EXPECT_EQ(Log(), (Calls{"put-back 0x10", "unmap 0x20", "restore 0x10", "grab-keyboard", "grab-pointer",
                          "map-raised 0x20"}));
    // Its own move back to the root is no news.
    EXPECT_TRUE(Feed({Reparent(kSaver, kSaver, kRoot)}));
    EXPECT_EQ(Log(), Calls{});
}

TEST_F(DefenceTest, ThePromptMovedOutOfTheSaverComesBackAndShows) {
    EXPECT_TRUE(Feed({Reparent(kPrompt, kPrompt, kHideout)}));
    EXPECT_EQ(Log(), (Calls{"put-back 0x20", "map-raised 0x20"}));
}

TEST_F(DefenceTest, AnUnmappedPromptShowsAgainWhileTheGrabsAreHeld) {
    EXPECT_FALSE(defence.DefendAgainst(Event(UnmapNotify, kPrompt)));
    EXPECT_EQ(Log(), Calls{"map-raised 0x20"});
}

struct PlaceCase {
    const char* name;
    WindowBox box;
    int border;
    bool restored;
};

const PlaceCase kPlaceCases[] = {
    {"where it belongs", kScreen, 0, false},
    {"moved", {10, 0, 800, 600}, 0, true},
    {"shrunk", {0, 0, 1, 1}, 0, true},
    {"with a border", kScreen, 5, true},
};

class SaverPlaceTest : public DefenceTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(SaverPlaceTest, AResizeOrMoveOfTheSaverIsUndone) {
    const PlaceCase& c = GetParam();
    EXPECT_TRUE(Feed({Configure(kSaver, kSaver, c.box, c.border)}));
    EXPECT_EQ(Log(), c.restored ? Calls{"restore 0x10"} : Calls{});
}

// The case's own words, as the test's name.
std::string NameOf(const ::testing::TestParamInfo<PlaceCase>& param) {
    std::string name = param.param.name;
    for (char& c : name) {
        if (c == ' ' || c == ',') c = '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Places, SaverPlaceTest, ::testing::ValuesIn(kPlaceCases), NameOf);

TEST_F(DefenceTest, AShapeCutIntoTheSaverIsUndone) {
    XEvent event{};
    auto& shape = reinterpret_cast<XShapeEvent&>(event);
    shape.type = kShapeBase + ShapeNotify;
    shape.window = kSaver;
    shape.shaped = True;
    EXPECT_TRUE(Feed({event}));
    EXPECT_EQ(Log(), Calls{"restore 0x10"});
    // Its own unshaping tells of the shape taken away.
    shape.shaped = False;
    EXPECT_TRUE(Feed({event}));
    EXPECT_EQ(Log(), Calls{});
}

XEvent AtRoot(int type, Window window, Window above = 0) {
    XEvent event = Event(type, kRoot, window);
    if (type == ConfigureNotify) event.xconfigure.above = above;
    return event;
}

struct RaiseCase {
    const char* name;
    XEvent event;
    bool raised;
};

TEST_F(DefenceTest, AnotherWindowOverTheSaverIsPutBelowItAgain) {
    XEvent obscured = Event(VisibilityNotify, kSaver);
    obscured.xvisibility.state = VisibilityPartiallyObscured;
    XEvent unobscured = Event(VisibilityNotify, kSaver);
    unobscured.xvisibility.state = VisibilityUnobscured;
    const RaiseCase cases[] = {
        {"another client's window mapped at the root", AtRoot(MapNotify, kHideout), true},
        {"our own window mapped at the root", AtRoot(MapNotify, kBeside), false},
        {"another client's window raised over the saver", AtRoot(ConfigureNotify, kHideout, kSaver), true},
        {"another client's window moved below", AtRoot(ConfigureNotify, kHideout, 0x99), false},
        {"our own window raised over the saver", AtRoot(ConfigureNotify, kBeside, kSaver), false},
        {"the saver obscured", obscured, true},
        {"the saver unobscured", unobscured, false},
    };
    for (const RaiseCase& c : cases) {
        EXPECT_TRUE(defence.DefendAgainst(c.event)) << c.name;
        EXPECT_EQ(Log(), c.raised ? Calls{"raise 0x10"} : Calls{}) << c.name;
    }
    // Our own dialog beside the saver covers it on purpose.
    server.besideShown = true;
    defence.DefendAgainst(obscured);
    EXPECT_EQ(Log(), Calls{});
}

TEST_F(DefenceTest, TheRootsOwnChangesAreNotTheDefences) {
    EXPECT_FALSE(defence.DefendAgainst(Configure(kRoot, kRoot, {0, 0, 1024, 768})));
}

TEST_F(DefenceTest, SentEventsToOurWindowsAreRefused) {
    for (int type : {KeyPress, ButtonPress, UnmapNotify, ReparentNotify, ConfigureNotify, ClientMessage}) {
        XEvent event = Event(type, type == KeyPress ? kPrompt : kSaver);
        event.xany.send_event = True;
        EXPECT_TRUE(defence.DefendAgainst(event)) << "event type " << type;
    }
    EXPECT_EQ(Log(), Calls{});
    XEvent elsewhere = Event(ClientMessage, kHideout);
    elsewhere.xany.send_event = True;
    EXPECT_FALSE(defence.DefendAgainst(elsewhere));
}

TEST_F(DefenceTest, KeysOfTheSaverAreNotTheDefencesOwn) {
    EXPECT_FALSE(defence.DefendAgainst(Event(KeyPress, kSaver)));
    EXPECT_FALSE(defence.DefendAgainst(Event(KeyPress, kPrompt)));
}

TEST_F(DefenceTest, AForeignChildMappedInsideTheSaverGetsACoverBelowThePrompt) {
    MapForeign(kSaver, 0x50, {100, 100, 402, 302});
    EXPECT_EQ(Log(), (Calls{"cover 0x10 100,100 402x302 0x100", "restack 0x20"}));
    EXPECT_EQ(defence.CoverOf(0x50), 0x100u);
    EXPECT_EQ(server.children[kSaver], (std::vector<Window>{0x50, 0x100, kPrompt}));

    // Raised over the cover: put below it again.
    server.children[kSaver] = {0x100, kPrompt, 0x50};
    XEvent raised = Configure(kSaver, 0x50, {100, 100, 402, 302});
    Feed({raised});
    EXPECT_EQ(Log(), Calls{"lower 0x50"});
    EXPECT_EQ(server.children[kSaver], (std::vector<Window>{0x50, 0x100, kPrompt}));
    // Raised over the prompt too, with its cover: the prompt goes back on top.
    server.children[kSaver] = {kPrompt, 0x50, 0x100};
    Feed({raised});
    EXPECT_EQ(Log(), Calls{"restack 0x20"});
    EXPECT_EQ(server.children[kSaver], (std::vector<Window>{0x50, 0x100, kPrompt}));
    // Nothing changed: nothing asked.
    Feed({raised});
    EXPECT_EQ(Log(), Calls{});
}

TEST_F(DefenceTest, ACoverFollowsItsWindowAndGoesWithIt) {
    MapForeign(kSaver, 0x50, {10, 10, 8, 8});
    Log();
    Feed({Configure(kSaver, 0x50, {20, 30, 8, 8}, 1)});
    EXPECT_EQ(Log(), Calls{"move 20,30 10x10 0x100"});
    Feed({Event(UnmapNotify, kSaver, 0x50)});
    EXPECT_EQ(Log(), Calls{"destroy 0x100"});
    Feed({Event(MapNotify, kSaver, 0x50)});
    EXPECT_EQ(Log(), (Calls{"cover 0x10 20,30 10x10 0x101", "restack 0x20"}));
    server.children[kSaver].erase(server.children[kSaver].begin());  // destroyed
    Feed({Event(DestroyNotify, kSaver, 0x50)});
    EXPECT_EQ(Log(), Calls{"destroy 0x101"});
}

TEST_F(DefenceTest, AForeignChildInsideThePromptIsCoveredToo) {
    MapForeign(kPrompt, 0x60, {5, 6, 7, 8});
    EXPECT_EQ(Log(), Calls{"cover 0x20 5,6 7x8 0x100"});
}

TEST_F(DefenceTest, AWindowMovedInFromElsewhereIsAskedAboutAndCovered) {
    server.children[kSaver] = {0x70, kPrompt};
    server.described[0x70] = {{1, 2, 3, 4}, true, true};
    Feed({Reparent(kSaver, 0x70, kSaver)});
    EXPECT_EQ(Log(), (Calls{"cover 0x10 1,2 3x4 0x100", "restack 0x20"}));
    // It leaves again.
    server.children[kSaver] = {0x100, kPrompt};
    Feed({Reparent(kSaver, 0x70, kHideout)});
    EXPECT_EQ(Log(), Calls{"destroy 0x100"});
}

TEST_F(DefenceTest, AnInputOnlyWindowShowsNothingAndIsLeftUncovered) {
    server.children[kSaver] = {0x80, kPrompt};
    server.described[0x80] = {{0, 0, 50, 50}, true, false};
    Feed({Create(kSaver, 0x80, {0, 0, 50, 50}), Event(MapNotify, kSaver, 0x80)});
    EXPECT_EQ(server.describedCount, 1);
    EXPECT_EQ(Log(), Calls{});
    EXPECT_EQ(defence.CoverOf(0x80), 0u);
}

// The cost of a round is bounded by the windows watched, not by the foreign
// windows inside them, however often they move.
TEST_F(DefenceTest, MovingForeignWindowsCostNoQuestionEach) {
    std::vector<XEvent> events;
    for (Window child = 0x1000; child < 0x1000 + 2000; ++child) {
        server.children[kSaver].insert(server.children[kSaver].end() - 1, child);
        server.described[child] = {{0, 0, 8, 8}, true, true};
        defence.DefendAgainst(Create(kSaver, child, {0, 0, 8, 8}));
        defence.DefendAgainst(Event(MapNotify, kSaver, child));
    }
    // Covered at once, and asked about a few at a time.
    defence.CoverIfDue();
    EXPECT_EQ(defence.CoverOf(0x1000 + 1999), 0x100u + 1999);
    for (int round = 0; round < 300; ++round) defence.CoverIfDue();
    const int describedAtStart = server.describedCount;
    EXPECT_EQ(describedAtStart, 2000);
    server.stackQuestions = 0;
    server.log.clear();
    for (int pass = 1; pass <= 5; ++pass) {
        for (Window child = 0x1000; child < 0x1000 + 2000; ++child) {
            defence.DefendAgainst(Configure(kSaver, child, {pass, pass, 8, 8}));
        }
        defence.CoverIfDue();
    }
    EXPECT_EQ(server.describedCount, describedAtStart);
    EXPECT_EQ(server.stackQuestions, 5 * 2);  // the saver and the prompt, once a round
    EXPECT_EQ(std::count_if(server.log.begin(), server.log.end(),
                            [](const std::string& line) { return line.rfind("move 5,5", 0) == 0; }),
              2000);
    // Moves reorder nothing; one more window costs its cover and the
    // prompt raised over that, not every cover restacked.
    for (const std::string& line : server.log) EXPECT_EQ(line.rfind("move", 0), 0u) << line;
    server.children[kSaver].insert(server.children[kSaver].begin(), 0x5000);
    server.described[0x5000] = {{0, 0, 8, 8}, true, true};
    Log();
    Feed({Create(kSaver, 0x5000, {0, 0, 8, 8}), Event(MapNotify, kSaver, 0x5000)});
    EXPECT_EQ(Log(), (Calls{"cover 0x10 0,0 8x8 " + FakeServer::Hex(0x100 + 2000), "restack 0x20"}));
}

TEST_F(DefenceTest, OurOwnWindowsInsideTheSaverAreNeverCovered) {
    Feed({Create(kSaver, kPrompt, {0, 0, 10, 10}), Event(MapNotify, kSaver, kPrompt)});
    EXPECT_EQ(Log(), Calls{});
}

TEST_F(DefenceTest, TheSaverDestroyedTakesTheGrabsAndCoversWithIt) {
    MapForeign(kSaver, 0x50, {10, 10, 8, 8});
    Log();
    defence.SaverDestroyed();
    defence.Forget(kSaver);
    EXPECT_FALSE(defence.HoldsInput());
    EXPECT_FALSE(defence.Defends());
    EXPECT_EQ(defence.CoverOf(0x50), 0u);
    EXPECT_FALSE(Feed({Event(UnmapNotify, kSaver)}));
    defence.Tick();
    EXPECT_EQ(Log(), Calls{});
}

TEST_F(DefenceTest, AHiddenSaverIsNotDefended) {
    defence.SetShown(false);
    EXPECT_FALSE(Feed({Event(UnmapNotify, kSaver), Configure(kSaver, kSaver, {0, 0, 1, 1})}));
    defence.Tick();
    EXPECT_EQ(Log(), Calls{});
    EXPECT_EQ(defence.Timeout(-1), -1);
}

TEST(DefenceInput, TheFirstGrabIsTriedAgainAfterAPauseUntilItIsWon) {
    FakeServer server;
    Defence defence(server, kRoot, -1);
    defence.SetSaver(kSaver);
    defence.SetShown(true);
    server.grabsFree = false;
    defence.TakeInput(3);
    EXPECT_EQ(server.log, (Calls{"grab-keyboard", "grab-pointer", "pause", "grab-keyboard", "grab-pointer", "pause",
                               "grab-keyboard", "grab-pointer"}));
    server.log.clear();
    defence.ReleaseInput();
    EXPECT_EQ(server.log, Calls{});  // nothing held, nothing let go
    server.grabsFree = true;
    defence.TakeInput(3);
    defence.ReleaseInput();
    EXPECT_EQ(server.log, (Calls{"grab-keyboard", "grab-pointer", "ungrab-keyboard", "ungrab-pointer"}));
}

// Where the requests can ask for both grabs at once, every question about
// both is one request; one about a single grab, when the other is held,
// stays one grab.
TEST(DefenceInput, BothGrabsAreAskedForTogetherWhereTheRequestsCan) {
    FakeServer server;
    server.bothAtOnce = true;
    Defence defence(server, kRoot, -1);
    defence.SetSaver(kSaver);
    defence.SetShown(true);
    server.pointerFree = false;  // another client holds the pointer
    defence.TakeInput(2);
    EXPECT_EQ(server.log, (Calls{"grab-both", "pause", "grab-pointer"}));
    EXPECT_TRUE(defence.HoldsKeyboard());
    EXPECT_FALSE(defence.HoldsPointer());
    server.log.clear();
    server.pointerFree = true;
    server.now += 80;
    defence.Tick();
    EXPECT_EQ(server.log, Calls{"grab-both"});
    EXPECT_TRUE(defence.HoldsInput());
    EXPECT_EQ(server.pointerTaken, 1);
    server.log.clear();
    // the check of held grabs, a second later
    server.now += 1000;
    defence.Tick();
    EXPECT_EQ(server.log, Calls{"grab-both"});
    server.log.clear();
    // a pointer lost in the check leaves the keyboard held, and is asked for at the colony's pace
    server.pointerFree = false;
    server.now += 1000;
    defence.Tick();
    EXPECT_EQ(server.log, Calls{"grab-both"});
    EXPECT_TRUE(defence.HoldsKeyboard());
    EXPECT_FALSE(defence.HoldsPointer());
    EXPECT_EQ(defence.Timeout(-1), 80);
}

}  // namespace
