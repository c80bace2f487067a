// Embedded mode: the colony of the saver window runs, with the number of ziks
// given or the default (never control.ini's), and input of every kind neither ends it nor asks
// for the password, for the framework that gives the window does both.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "colony/colony_state.h"
#include "platform/headless/headless.h"
#include "platform/user.h"
#include "settings/settings_state.h"
#include "shell/embedded_mode.h"
#include "shell_fixture.h"
#include "state/saver_state.h"
#include "state/shared_strings.h"

namespace {

class EmbeddedModeTest : public ShellTest {
protected:
    // Runs embedded mode; each time its loop waits, the next step runs (with
    // the clock one tick on), and after the last one the run ends.
    int RunSteps(int ziks, std::vector<std::function<void()>> steps) {
        std::size_t next = 0;
        headless::SetIdleHandler([this, &steps, &next] {
            if (saverWindow && IsWindow(saverWindow)) {
                maxWindows = std::max(maxWindows, headless::Counts().windows);
            }
            if (next == steps.size()) return false;
            headless::AdvanceClock(TICK_INTERVAL_MS);
            steps[next++]();
            return true;
        });
        return RunEmbeddedMode(instance, ziks);
    }

    int maxWindows = 0;
};

std::function<void()> Tick() {
    return [] {};
}

TEST_F(EmbeddedModeTest, InputNeitherEndsItNorAsksForThePassword) {
    WriteControlIni("[ScreenSaver.Ziks]\r\nPWProtected=1\r\n[ScreenSaver]\r\nPassword=kiC\r\n");
    std::size_t copiesBeforeInput = 0;
    std::size_t copiesAfterInput = 0;
    std::vector<std::function<void()>> steps(5, Tick());
    steps.push_back([&] {
        copiesBeforeInput = headless::Copies().size();
        headless::QueueKeyPress('A', 'a');
        headless::QueueKeyPress(VK_ESCAPE);
        headless::QueueKeyPress(VK_F1);
        headless::QueueMotion(10, 10);
        headless::QueueMotion(400, 300);
        headless::QueueClick(200, 200);
        headless::QueueButton(3, true, 20, 20);
        headless::QueueButton(3, false, 20, 20);
        headless::QueueFocus(saverWindow, false);
    });
    steps.insert(steps.end(), 5, Tick());
    steps.push_back([&] { copiesAfterInput = headless::Copies().size(); });

    EXPECT_EQ(RunSteps(0, steps), 0);
    EXPECT_TRUE(IsWindow(saverWindow)) << "input ended the saver";
    EXPECT_EQ(maxWindows, 1) << "a dialog opened";
    EXPECT_TRUE(headless::MessageBoxes().empty());
    EXPECT_GT(copiesBeforeInput, 0u) << "the colony did not tick";
    EXPECT_GT(copiesAfterInput, copiesBeforeInput) << "the colony stopped after the input";
    // where the last button put it: a button on the saver window nudges it
    EXPECT_EQ(headless::CursorPos().x, 20) << "the cursor was moved";
    EXPECT_EQ(headless::CursorPos().y, 20) << "the cursor was moved";
}

// A framework's settings show the count drawn: XScreenSaver's slider passes
// no --ziks at its default, 8, so none given is 8 whatever control.ini says.
TEST_F(EmbeddedModeTest, TheGivenNumberOfZiksOrTheDefaultIsDrawn) {
    for (const char* ini : {"", "Number of ziks=20\r\n", "Number of ziks=0\r\n"}) {
        WriteControlIni(std::string("[ScreenSaver.Ziks]\r\n") + ini);
        for (int given : {0, 1, 8, 30}) {
            StartPlatform(640, 480);
            instance = hInstance;
            int seen = -1;
            EXPECT_EQ(RunSteps(given, {Tick(), [&] { seen = zikCount; }}), 0);
            EXPECT_EQ(seen, given == 0 ? DEFAULT_ZIKS : given) << "given " << given << " with " << ini;
        }
    }
}

TEST_F(EmbeddedModeTest, DestroyingTheWindowEndsTheRunWithZero) {
    EXPECT_EQ(RunSteps(0, {Tick(), [] { DestroyWindow(saverWindow); }}), 0);
    EXPECT_FALSE(IsWindow(saverWindow));
    EXPECT_EQ(headless::Counts().timers, 0);
}

TEST_F(EmbeddedModeTest, AWindowThatCannotBeMadeEndsWithOne) {
    headless::FailOperation(headless::Operation::CreateWindow);
    EXPECT_EQ(RunEmbeddedMode(instance, 0), 1);
    EXPECT_EQ(headless::Counts().windows, 0);
}

}  // namespace
