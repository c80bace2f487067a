/*
 * Checks that a second process asking about the same compositor learns of the first, and that a
 * mark does not outlast the process holding it. The tests work in a temporary directory of their
 * own. A forked child tries for the mark and sends its finding back as an exit status, which the
 * parent compares with the expected code.
 */
#include "platform/wayland/wayland_instance_mark.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

class CompositorMarkTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array, because mkdtemp puts the generated name over the X characters in
        // place.
        char dir[] = "/tmp/scurrimps-mark.XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        directory_ = dir;
    }
    void TearDown() override {
        const std::string command = "rm -rf '" + directory_ + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }

    // What another process finds for identity: 1 a previous copy, 0 none,
    // 2 an error.
    int InAnotherProcess(const std::string& identity) {
        const pid_t child = fork();
        if (child == 0) {
            const wayland::CompositorMark mark = wayland::HoldCompositorMark(directory_, identity);
            // With _exit the child leaves without running the parent's exit handlers or the rest
            // of the test. An error is looked at first, so it is not taken for "none found".
            _exit(!mark.error.empty() ? 2 : mark.previousInstance ? 1 : 0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        // A child ended by a signal gives -1, which matches none of the three codes.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string directory_;
};

TEST_F(CompositorMarkTest, ASecondCopyOnTheSameCompositorFindsTheFirst) {
    const wayland::CompositorMark first = wayland::HoldCompositorMark(directory_, "1234-5678");
    EXPECT_FALSE(first.previousInstance);
    EXPECT_EQ(first.error, "");
    EXPECT_EQ(InAnotherProcess("1234-5678"), 1);
    // another compositor, or the same process id started at another time
    EXPECT_EQ(InAnotherProcess("1234-9999"), 0);
}

TEST_F(CompositorMarkTest, TheMarkGoesWithItsProcess) {
    EXPECT_EQ(InAnotherProcess("42-1"), 0);  // held by the child, which has ended
    // The second child would report 1 if the first one's mark had outlived it.
    EXPECT_EQ(InAnotherProcess("42-1"), 0);
}

TEST_F(CompositorMarkTest, AnUnknownCompositorIsNoPreviousCopy) {
    const wayland::CompositorMark mark = wayland::HoldCompositorMark(directory_, "");
    // A failed check also leaves this false, so a caller has to read error to tell it from a clear
    // result.
    EXPECT_FALSE(mark.previousInstance);
    EXPECT_NE(mark.error, "");
}

}  // namespace
