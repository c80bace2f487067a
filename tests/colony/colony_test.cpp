#include "colony/colony.h"

#include <filesystem>

#include "colony_fixture.h"
#include "heap_count.h"
#include "leak_check.h"

// Found by argument lookup, for EXPECT_EQ on slots.
bool operator==(const ZikSlot& a, const ZikSlot& b) {
    // Compares all seven fields, so a test on a whole slot also catches a change to a field it is
    // not mainly about.
    return a.heading == b.heading && a.speed == b.speed && a.x == b.x && a.y == b.y &&
           a.stepCount == b.stepCount && a.turnSteps == b.turnSteps && a.turnDelta == b.turnDelta;
}

// The hook that GoogleTest looks up to print a value; without it a failed comparison would show
// only the slot's bytes.
void PrintTo(const ZikSlot& s, std::ostream* out) {
    *out << "{heading " << s.heading << ", speed " << s.speed << ", at " << s.x << "," << s.y
         << ", stepCount " << s.stepCount << ", turnSteps " << s.turnSteps << ", turnDelta "
         << s.turnDelta << "}";
}

namespace {

// Takes ints so that the tests can pass plain numbers; the casts are needed because braces refuse
// to narrow an int variable to 16 bits. A stepCount of 0 makes an empty slot.
ZikSlot Slot(int heading, int speed, int x, int y, int stepCount, int turnSteps, int turnDelta) {
    auto s16 = [](int v) { return static_cast<std::int16_t>(v); };
    return ZikSlot{s16(heading), s16(speed),     s16(x),        s16(y),
                   s16(stepCount), s16(turnSteps), s16(turnDelta)};
}

class ColonyTest : public ColonyFixture {
protected:
    // The saver window, its colony started with the given "Number of ziks".
    HWND StartColony(const char* count, int width = 640, int height = 480) {
        // The platform is restarted only for another screen size, and before the setting is
        // written; the setting in turn precedes the window, whose creation reads it. The copies
        // made by the start are dropped, so a test sees those of its own ticks.
        if (width != 640 || height != 480) StartPlatform(width, height);
        if (count) ConfigureZikCount(count);
        HWND window = CreateColonyWindow();
        DispatchPending();
        headless::ClearCopies();
        return window;
    }

    // The copies of one tick, as zikview prints them.
    std::vector<std::string> Tick(HWND window) {
        headless::ClearCopies();
        ColonyTick(window);
        return DescribeCopies();
    }

    // Names a copy's source by comparing its handle with those of the sprite bank; a bitmap that
    // matches none stays "unknown" and fails the test's comparison. The text is source, x and y,
    // as in "sprite A 15 390 -40", and the size must be 48 by 48 for each copy.
    static std::vector<std::string> DescribeCopies() {
        std::vector<std::string> seen;
        for (const headless::Copy& copy : headless::Copies()) {
            std::string source = "unknown";
            if (copy.source == spriteBank.eraseTile) source = "erase";
            for (int k = 0; k < HEADING_COUNT; ++k) {
                if (copy.source == spriteBank.spritesA[k]) source = "sprite A " + std::to_string(k);
                if (copy.source == spriteBank.spritesB[k]) source = "sprite B " + std::to_string(k);
            }
            seen.push_back(source + " " + std::to_string(copy.x) + " " + std::to_string(copy.y));
            EXPECT_EQ(copy.width, 48);
            EXPECT_EQ(copy.height, 48);
        }
        return seen;
    }
};

using Copies = std::vector<std::string>;

TEST_F(ColonyTest, RandomSourceIsTheFixedGenerator) {
    EXPECT_EQ(NextRandom(), 41);  // from the start state 1
    SeedRandom(0);
    EXPECT_EQ(NextRandom(), 38);
    // All 32 bits are set first, to show that seeding replaces the whole state: the upper half
    // must be cleared.
    randomState = 0xFFFFFFFFu;
    SeedRandom(0xFFFF);
    EXPECT_EQ(randomState, 0xFFFFu);
}

// The first tick fills the empty slot at the edge; with no old place to erase, the erasing copy
// goes off the screen to (-100, -100). The second erases the entry place and steps by (-5, +10)
// with the other pose.
TEST_F(ColonyTest, FirstTicksFromSeedZero) {
    HWND window = StartColony("1");
    SeedRandom(0);
    EXPECT_EQ(Tick(window), (Copies{"erase -100 -100", "sprite A 15 390 -40"}));
    EXPECT_EQ(zikSlots[0], Slot(15, 11, 390, -40, 1, 15, 0));
    EXPECT_EQ(Tick(window), (Copies{"erase 390 -40", "sprite B 15 385 -30"}));
    EXPECT_EQ(zikSlots[0].turnSteps, 14);
}

// Headings 1 and 35 lie 10 degrees to either side of straight up, yet move by -1 and +2 in x. At
// speed 9 the sideways part is about 1.56; rounded down it is 1, while -1.56 becomes -2. The
// rounded value is subtracted from x, hence -1 and +2.
TEST_F(ColonyTest, StepsRoundTowardMinusInfinity) {
    struct Case {
        int heading, dx, dy;
    };
    HWND window = StartColony("1");
    for (const Case c : {Case{1, -1, -8}, Case{35, 2, -8}, Case{18, 0, 9}, Case{27, 9, 0}}) {
        SCOPED_TRACE(c.heading);
        zikSlots[0] = Slot(c.heading, 9, 300, 300, 1, 5, 0);
        Tick(window);
        EXPECT_EQ(zikSlots[0].x, 300 + c.dx);
        EXPECT_EQ(zikSlots[0].y, 300 + c.dy);
    }
}

// A zik stays while x is from -47 to 687 and y from -47 to 527 on this 640 by 480 screen. One
// pixel further its old square is still erased, but no sprite follows, and stepCount 0 frees the
// slot.
TEST_F(ColonyTest, ZiksLeaveOnceTheirSquareIsPastTheBounds) {
    struct Case {
        int x, y;
        bool stays;
    };
    const Case cases[] = {
        {300, -47, true}, {300, -48, false}, {300, 480 + 47, true}, {300, 480 + 48, false},
        {-47, 200, true}, {-48, 200, false}, {640 + 47, 200, true}, {640 + 48, 200, false},
    };
    HWND window = StartColony("1");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        zikSlots[0] = Slot(0, 0, c.x, c.y, 1, 5, 0);  // speed 0: it stays put
        const std::string erase = "erase " + std::to_string(c.x) + " " + std::to_string(c.y);
        const std::string sprite = "sprite B 0 " + std::to_string(c.x) + " " + std::to_string(c.y);
        if (c.stays) {
            EXPECT_EQ(Tick(window), (Copies{erase, sprite}));
            EXPECT_EQ(zikSlots[0].stepCount, 2);
        } else {
            EXPECT_EQ(Tick(window), (Copies{erase}));
            EXPECT_EQ(zikSlots[0].stepCount, 0);
        }
    }
}

// The count after 16383 is 384, not 16384. Both are even, so after sprite B for the odd count the
// next tick draws sprite A; and 384 is not 0, which would mark the slot empty.
TEST_F(ColonyTest, StepCountWrapsKeepingThePoseAlternating) {
    HWND window = StartColony("1");
    zikSlots[0] = Slot(0, 0, 300, 300, 16383, 5, 0);
    EXPECT_EQ(Tick(window), (Copies{"erase 300 300", "sprite B 0 300 300"}));
    EXPECT_EQ(zikSlots[0].stepCount, 384);
    EXPECT_EQ(Tick(window), (Copies{"erase 300 300", "sprite A 0 300 300"}));
}

// Moving up by 10 would put the zik's square at rows 90 to 137, over the other's rows 45 to 92. It
// keeps its place, pose and stepCount, but turnSteps still falls from 3 to 2, so a blocked run
// comes to an end.
TEST_F(ColonyTest, BlockedStraightRunMakesNoCopy) {
    HWND window = StartColony("2");
    zikSlots[0] = Slot(0, 10, 100, 100, 5, 3, 0);
    zikSlots[1] = Slot(0, 0, 100, 45, 7, 5, 0);  // still, 55 above it
    EXPECT_EQ(Tick(window), (Copies{"erase 100 45", "sprite B 0 100 45"}));
    EXPECT_EQ(zikSlots[0], Slot(0, 10, 100, 100, 5, 2, 0));
}

TEST_F(ColonyTest, NextManoeuvreIsChosenFromTheDraws) {
    HWND window = StartColony("1");
    bool seen[3] = {};  // a right turn, a left turn, a straight run
    for (std::uint16_t seed = 0; seed < 40; ++seed) {
        SCOPED_TRACE(seed);
        // The draws are taken once here to learn their values, then the seed is set again so that
        // the tick repeats them. The turnSteps of 0 in the slot makes a new choice due.
        SeedRandom(seed);
        const int choice = NextRandom() % 5;
        const int length = NextRandom();
        const int speed = NextRandom();
        const std::uint32_t afterThree = randomState;

        zikSlots[0] = Slot(4, 9, 300, 300, 5, 0, 0);
        SeedRandom(seed);
        Tick(window);
        const ZikSlot& slot = zikSlots[0];
        EXPECT_EQ(slot.heading, 4);  // turning starts on the next tick
        if (choice <= 1) {
            seen[choice] = true;
            EXPECT_EQ(slot.turnDelta, choice == 0 ? -1 : +1);
            // Turns last 2 to 17 steps at a speed of 8, 10, 12 or 14; straight runs last 3 to 10
            // steps and keep the speed of 9.
            EXPECT_EQ(slot.turnSteps, (length & 15) + 2);
            EXPECT_EQ(slot.speed, (speed & 6) + 8);
            EXPECT_EQ(randomState, afterThree);
        } else {
            seen[2] = true;
            EXPECT_EQ(slot.turnDelta, 0);
            EXPECT_EQ(slot.turnSteps, (length & 7) + 3);
            EXPECT_EQ(slot.speed, 9);
        }
        // the step of the choosing tick, on the old heading at the new speed
        EXPECT_EQ(slot.y, 300 - ((784 * slot.speed) >> 10));
        // Heading 4 is 40 degrees: 784 and 658 are its cosine and sine times 1024, and the shift
        // divides by 1024 again. At speed 8 the step is 6272 >> 10 = 6 up and 5264 >> 10 = 5 to
        // the left.
        EXPECT_EQ(slot.x, 300 - ((658 * slot.speed) >> 10));
    }
    // The forty seeds must reach each of the three kinds; otherwise a branch above would go
    // untested without notice.
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
}

// The 36 headings form a circle, so 35 + 1 gives 0 and 0 - 1 gives 35. Speed 0 keeps the zik in
// place.
TEST_F(ColonyTest, TurnsWrapTheHeadingAround) {
    HWND window = StartColony("1");
    zikSlots[0] = Slot(35, 0, 300, 300, 5, 3, +1);
    Tick(window);
    EXPECT_EQ(zikSlots[0].heading, 0);
    zikSlots[0] = Slot(0, 0, 300, 300, 5, 3, -1);
    Tick(window);
    EXPECT_EQ(zikSlots[0].heading, 35);
    EXPECT_EQ(zikSlots[0].turnSteps, 2);
}

// The new square covers columns 100 to 147 and rows 90 to 137. Another at y 42 ends at row 89 and
// only touches it; at 43 it shares row 90 and blocks. At (147, 137) a single shared corner pixel
// is enough.
TEST_F(ColonyTest, SquaresOverlapOnlyWhenTheyShareAPixel) {
    // the moving zik's new square is at (100, 90)
    struct Case {
        int otherX, otherY;
        bool blocked;
    };
    const Case cases[] = {
        {100, 42, false}, {100, 43, true}, {100, 138, false}, {100, 137, true},
        {148, 90, false}, {147, 90, true}, {52, 90, false},   {53, 90, true},
        {147, 137, true}, {148, 137, false},
    };
    HWND window = StartColony("2");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.otherX << "," << c.otherY);
        zikSlots[0] = Slot(0, 10, 100, 100, 5, 3, 0);
        zikSlots[1] = Slot(0, 0, c.otherX, c.otherY, 7, 5, 0);
        Tick(window);
        EXPECT_EQ(zikSlots[0].y, c.blocked ? 100 : 90);
    }
}

// Slot 0 is handled first, while slot 1 still holds its old place, and stepCount 0 does not exempt
// that place from the overlap test. The blocked straight run makes no copy, so the first one seen
// belongs to slot 1.
TEST_F(ColonyTest, EmptySlotBlocksAtTheLastPlaceItHeld) {
    HWND window = StartColony("2");
    zikSlots[0] = Slot(0, 10, 100, 100, 5, 3, 0);
    zikSlots[1] = Slot(0, 0, 100, 45, 0, 0, 0);
    const Copies copies = Tick(window);
    ASSERT_FALSE(copies.empty());
    EXPECT_EQ(copies[0], "erase -100 -100");  // the empty slot's entry comes first
    EXPECT_EQ(zikSlots[0], Slot(0, 10, 100, 100, 5, 2, 0));
}

// Unlike a blocked straight run, a blocked turn is redrawn: the heading has changed and needs its
// own sprite. stepCount goes from 5 to 6, so the pose alternates from B to A while the place stays
// (100, 100).
TEST_F(ColonyTest, BlockedTurnIsDrawnInPlaceWithTheOtherPose) {
    HWND window = StartColony("2");
    zikSlots[0] = Slot(0, 10, 100, 100, 5, 3, +1);
    zikSlots[1] = Slot(0, 0, 100, 45, 7, 5, 0);
    EXPECT_EQ(Tick(window), (Copies{"erase 100 100", "sprite B 1 100 100", "erase 100 45",
                                    "sprite B 0 100 45"}));
    EXPECT_EQ(zikSlots[0], Slot(1, 10, 100, 100, 6, 2, +1));
    EXPECT_EQ(Tick(window), (Copies{"erase 100 100", "sprite A 2 100 100", "erase 100 45",
                                    "sprite A 0 100 45"}));
}

// An entry takes three draws, so the states after three and after six are worked out beforehand.
// The first tick leaves the refused place in the slot but stepCount at 0; the next tick therefore
// tries again, further on in the random sequence.
TEST_F(ColonyTest, OverlappingEntryIsAbandonedAndRetriedWithNewDraws) {
    HWND window = StartColony("2");
    SeedRandom(0);
    for (int i = 0; i < 3; ++i) NextRandom();
    const std::uint32_t afterOneEntry = randomState;
    for (int i = 0; i < 3; ++i) NextRandom();
    const std::uint32_t afterTwoEntries = randomState;

    // seed 0 enters at (390, -40); a still zik sits there, and is then
    // itself blocked by the abandoned entry's place
    zikSlots[0] = Slot(0, 0, 0, 0, 0, 0, 0);
    zikSlots[1] = Slot(0, 0, 390, -40, 7, 5, 0);
    SeedRandom(0);
    EXPECT_EQ(Tick(window), (Copies{"erase -100 -100"}));
    EXPECT_EQ(zikSlots[0].stepCount, 0);
    EXPECT_EQ(zikSlots[0].x, 390);
    EXPECT_EQ(zikSlots[0].y, -40);
    EXPECT_EQ(randomState, afterOneEntry);
    Tick(window);
    EXPECT_EQ(randomState, afterTwoEntries);
}

// A count of 31 is cut to 30, 0 is taken as it stands, and with control.ini removed the count is
// 8.
TEST_F(ColonyTest, ZikCountComesFromTheSettingsLimitedToThirty) {
    struct Case {
        const char* configured;
        int count;
    };
    for (const Case c : {Case{"31", 30}, Case{"12", 12}, Case{"0", 0}, Case{nullptr, 8}}) {
        SCOPED_TRACE(c.configured ? c.configured : "none");
        StartPlatform(640, 480);
        if (!c.configured) std::filesystem::remove(std::filesystem::path(configDir) / "control.ini");
        zikSlots[0] = Slot(3, 9, 77, 88, 5, 2, 1);
        // Slot 29 is the last of the thirty, in use only when the count is 30; below that, neither
        // the start nor the ticks may touch it.
        const ZikSlot untouched = Slot(4, 10, 11, 22, 33, 4, -1);
        zikSlots[29] = untouched;
        HWND window = StartColony(c.configured);
        EXPECT_EQ(zikCount, c.count);
        if (c.count > 0) {
            // emptied, and nothing else of it changed
            EXPECT_EQ(zikSlots[0], Slot(3, 9, 77, 88, 0, 2, 1));
        }
        if (c.count < 30) {
            for (int i = 0; i < 5; ++i) Tick(window);
            EXPECT_EQ(zikSlots[29], untouched);
        }
        if (c.count == 0) {
            EXPECT_EQ(Tick(window), Copies{});
        }
    }
}

TEST_F(ColonyTest, NegativeZikCountGivesAnEmptyColony) {
    // 40000 - 65536 = -25536. With a negative count no slot is drawn, so the tick makes no copy.
    HWND window = StartColony("40000");  // reads back as a negative 16-bit count
    EXPECT_LT(zikCount, 0);
    EXPECT_EQ(Tick(window), Copies{});
}

// Headings count in steps of 10 degrees to the left from straight up, so 0 enters at the bottom, 9
// at the right, 18 at the top and 27 at the left. The half of the edge lies opposite to the drift:
// headings 1 to 4 go up and left, and so enter in the right half of the bottom.
TEST_F(ColonyTest, EntriesComeFromTheEdgeBehindTheHeading) {
    enum Edge { BOTTOM, RIGHT, TOP, LEFT };
    struct Case {
        int firstHeading, lastHeading;
        Edge edge;
        bool upperOrLeftHalf;  // of that edge
    };
    const Case cases[] = {
        {0, 4, BOTTOM, false},   {5, 8, RIGHT, false}, {9, 13, RIGHT, true},
        {14, 17, TOP, false},    {18, 22, TOP, true},  {23, 26, LEFT, true},
        {27, 31, LEFT, false},   {32, 35, BOTTOM, true},
    };
    const int width = 640, height = 480;
    for (const Case& c : cases) {
        for (int heading = c.firstHeading; heading <= c.lastHeading; ++heading) {
            for (std::uint16_t seed : {0, 1, 777, 65535}) {
                SCOPED_TRACE(testing::Message() << "heading " << heading << " seed " << seed);
                ZikSlot slot = Slot(heading, 9, 0, 0, 1, 15, 0);
                SeedRandom(seed);
                PlaceAtEdge(slot, width, height);
                const int along = (c.edge == TOP || c.edge == BOTTOM) ? slot.x : slot.y;
                const int half = (c.edge == TOP || c.edge == BOTTOM) ? width / 2 : height / 2;
                switch (c.edge) {
                case BOTTOM: EXPECT_EQ(slot.y, height); break;
                case RIGHT: EXPECT_EQ(slot.x, width); break;
                case TOP: EXPECT_EQ(slot.y, -40); break;
                case LEFT: EXPECT_EQ(slot.x, -40); break;
                }
                // the half of the edge from which the heading crosses the screen
                if (c.upperOrLeftHalf) {
                    // Along the 640 wide edges the two ranges are 48 to 367 and 272 to 591, along
                    // the 480 high ones 48 to 287 and 192 to 431. They overlap around the middle.
                    EXPECT_GE(along, 48);
                    EXPECT_LT(along, half + 48);
                } else {
                    EXPECT_GE(along, half - 48);
                    EXPECT_LT(along, 2 * half - 48);
                }
            }
        }
    }
}

// Half of 1 is 0, which leaves no range to draw a place from. The slot then keeps its place and
// the random state stays at the seed. Heading 5 enters at the right edge, whose place varies along
// the height, yet a width of 1 is refused as well.
TEST_F(ColonyTest, NoEntryPlaceOnATinyClientArea) {
    for (const auto& [width, height] : {std::pair{1, 480}, std::pair{640, 1}, std::pair{0, 0}}) {
        ZikSlot slot = Slot(5, 9, 123, 456, 1, 15, 0);
        SeedRandom(3);
        PlaceAtEdge(slot, static_cast<std::int16_t>(width), static_cast<std::int16_t>(height));
        EXPECT_EQ(slot.x, 123);
        EXPECT_EQ(slot.y, 456);
        EXPECT_EQ(randomState, 3u);  // nothing drawn
    }
}

// The first 30 ticks bring ziks onto the screen. The platform's allocating calls are then made to
// fail, and more than 1000 copies in 100 ticks show that ticking does not depend on them.
TEST_F(ColonyTest, TickAllocatesNothing) {
    HWND window = StartColony("30", 1920, 1080);
    for (int i = 0; i < 30; ++i) Tick(window);
    const headless::ObjectCounts before = headless::Counts();
    using headless::Operation;
    for (Operation op : {Operation::GlobalAlloc, Operation::CreateBitmap,
                         Operation::CreateCompatibleDC}) {
        headless::FailOperation(op, 1, true);
    }
    int copies = 0;
    for (int i = 0; i < 100; ++i) copies += static_cast<int>(Tick(window).size());
    headless::ClearFailures();
    EXPECT_GT(copies, 1000);
    EXPECT_TRUE(NothingLeftSince(before));
}

// The saver runs for hours: once every sprite has been drawn, a tick that
// the message loop brings takes no heap memory, in the platform either.
TEST_F(ColonyTest, TicksThroughTheMessageLoopTakeNoHeapMemory) {
    HWND window = StartColony("30", 1920, 1080);
    int ticks = 0;
    // Ticks come from the clock here rather than from Tick, whose strings would allocate and spoil
    // the count. The recorded copies are cleared each round.
    auto tickThroughTheLoop = [&] {
        headless::AdvanceClock(TICK_INTERVAL_MS);
        MSG msg;
        while (PeekMessage(&msg, HWND(), 0, 0, PM_REMOVE)) {
            DispatchMessage(&msg);
            if (msg.message == WM_TIMER) ++ticks;
        }
        headless::ClearCopies();
    };
    // The first 200 rounds let the lasting allocations happen; only the 100 after them are
    // measured. The total of 300 ticks shows that the timer kept running, so the zero is not that
    // of an idle loop.
    for (int i = 0; i < 200; ++i) tickThroughTheLoop();
    const long before = heapAllocations;
    for (int i = 0; i < 100; ++i) tickThroughTheLoop();
    EXPECT_EQ(heapAllocations - before, 0);
    EXPECT_EQ(ticks, 300);
    EXPECT_TRUE(IsWindow(window));
}

TEST_F(ColonyTest, AnyTimerMessageTicks) {
    HWND window = StartColony("1");
    EXPECT_NE(tickTimer, 0);
    // The timer's id makes no difference: 999 ticks just as the real one does. One zik makes two
    // copies, the erasure and the sprite.
    SendMessage(window, WM_TIMER, 999, 0);
    EXPECT_EQ(DescribeCopies().size(), 2u);

    headless::ClearCopies();
    headless::AdvanceClock(TICK_INTERVAL_MS);
    DispatchPending();
    EXPECT_EQ(DescribeCopies().size(), 2u);
}

// The colony ticks every 80 ms, by the clock: none at 79 ms, one at 80.
TEST_F(ColonyTest, TheTickComesEvery80Milliseconds) {
    StartColony("1");
    int ticks = 0;
    auto ticksAfter = [&](std::uint32_t ms) {
        headless::AdvanceClock(ms);
        MSG msg;
        while (PeekMessage(&msg, HWND(), 0, 0, PM_REMOVE)) {
            DispatchMessage(&msg);
            if (msg.message == WM_TIMER) ++ticks;
        }
        return ticks;
    };
    EXPECT_EQ(ticksAfter(79), 0);
    EXPECT_EQ(ticksAfter(1), 1);
    EXPECT_EQ(ticksAfter(79), 1);
    EXPECT_EQ(ticksAfter(1), 2);
    EXPECT_EQ(ticksAfter(800), 3) << "ticks that were due while the loop slept come as one";
}

TEST_F(ColonyTest, EraseBackgroundPaintsBlackAndIsNotPassedOn) {
    HWND window = StartColony("1");
    HDC dc = GetDC(window);
    RECT all{0, 0, 640, 480};
    // Painted white first, so that the black found later has to come from the WM_ERASEBKGND
    // handling.
    FillRect(dc, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
    EXPECT_EQ(SendMessage(window, WM_ERASEBKGND, dc.Word(), 0), 0);
    ReleaseDC(window, dc);
    int width = 0, height = 0;
    const std::vector<std::uint32_t> pixels = headless::WindowPixels(window, &width, &height);
    // Checked before the loop, which would pass on an empty picture; the mask there drops the top
    // byte and leaves the colour.
    ASSERT_EQ(width * height, 640 * 480);
    for (std::uint32_t pixel : pixels) ASSERT_EQ(pixel & 0xFFFFFF, 0u);
}

TEST_F(ColonyTest, FailedStartShowsTheNoticeAndDestroysTheWindow) {
    struct Case {
        const char* what;
        bool removeSecondImage;
        bool failTimer;
    };
    for (const Case c : {Case{"ziks2 missing", true, false}, Case{"no timer", false, true}}) {
        SCOPED_TRACE(c.what);
        StartPlatform(640, 480);
        // Counted before the start, so that the last check covers whatever the start had made
        // before it failed.
        const headless::ObjectCounts before = headless::Counts();
        if (c.removeSecondImage) headless::RemoveBitmapResource("ZIKS2");
        if (c.failTimer) headless::FailOperation(headless::Operation::SetTimer);
        StartColony("5");
        headless::ClearFailures();
        ASSERT_EQ(headless::MessageBoxes().size(), 1u);
        const headless::ShownMessageBox& box = headless::MessageBoxes()[0];
        EXPECT_EQ(box.text, "Initialization failed.");
        EXPECT_EQ(box.caption, "Error");
        EXPECT_EQ(box.type, MB_OK);
        // The notice had an owner, and that window is gone afterwards although the test did not
        // destroy it: the failed start did.
        EXPECT_TRUE(box.owner);
        EXPECT_FALSE(IsWindow(box.owner));
        EXPECT_TRUE(NothingLeftSince(before));
    }
}

// The counts are taken before the window exists, so what the start and the ticks made must be gone
// after DestroyWindow.
TEST_F(ColonyTest, DestructionReleasesTheBankAndStopsTheTimer) {
    const headless::ObjectCounts before = headless::Counts();
    HWND window = StartColony("3");
    EXPECT_EQ(headless::Counts().timers, 1);
    for (int i = 0; i < 3; ++i) Tick(window);
    DestroyWindow(window);
    EXPECT_TRUE(NothingLeftSince(before));
}

}  // namespace
