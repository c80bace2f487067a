/*
 * Tests the privacy check on a lock directory, and the mark files kept in one, against real
 * directories and processes. The fixture gives each of its tests a fresh directory under /tmp and
 * removes it afterwards. Copy forks a child that holds a mark, and its constructor returns only
 * after the child has answered or ended, so a test can ask about the mark at once. Killing the
 * child leaves a file with no holder, which must no longer count as held.
 */
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/x11/x11_instance_lock.h"

namespace {

TEST(IsMarkToken, OnlyThirtyTwoLowerCaseHexDigits) {
    EXPECT_TRUE(x11::IsMarkToken("0123456789abcdef0123456789abcdef"));
    // After the empty, the 31-digit and the 33-digit text, the rest are 32 characters long and
    // fail by their characters alone. A slash must not pass, since the token becomes part of a
    // file name.
    for (const char* text : {"", "0123456789abcdef0123456789abcde", "0123456789abcdef0123456789abcdef0",
                             "0123456789ABCDEF0123456789abcdef", "../../../../../../../../../etc/x",
                             "0123456789abcdef0123456789abcde/", "0123456789abcdef 123456789abcdef"}) {
        EXPECT_FALSE(x11::IsMarkToken(text)) << text;
    }
}

class TemporaryDirectory : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/x11_tests.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory_ = pattern;
    }
    void TearDown() override {
        // rm can empty the directory only with write and search permission on it, whatever mode
        // the test left behind.
        chmod(directory_.c_str(), 0700);
        std::string command = "rm -rf '" + directory_ + "'";
        ASSERT_EQ(system(command.c_str()), 0);
    }
    std::string directory_;
};

using IsPrivateDirectory = TemporaryDirectory;

TEST_F(IsPrivateDirectory, AcceptsOnlyAnUnsharedDirectoryOfThisUser) {
    std::string error;
    EXPECT_TRUE(x11::IsPrivateDirectory(directory_, &error)) << error;

    // Each mode lets in someone besides the owner: 0770 the group, 0702 others for writing alone,
    // 0777 both.
    for (mode_t mode : {0770, 0702, 0777}) {
        chmod(directory_.c_str(), mode);
        EXPECT_FALSE(x11::IsPrivateDirectory(directory_, &error)) << std::oct << mode;
    }
    chmod(directory_.c_str(), 0700);

    std::string link = directory_ + "/link";
    std::string inner = directory_ + "/inner";
    ASSERT_EQ(mkdir(inner.c_str(), 0700), 0);
    ASSERT_EQ(symlink(inner.c_str(), link.c_str()), 0);
    // The link's target is private and belongs to this user, so being a link is the only ground
    // for refusal.
    EXPECT_FALSE(x11::IsPrivateDirectory(link, &error));
    EXPECT_FALSE(x11::IsPrivateDirectory(directory_ + "/missing", &error));

    // Giving a directory away takes root, so other users skip this step. The mode is still 0700,
    // which leaves the owner as the only thing wrong.
    if (geteuid() == 0) {
        ASSERT_EQ(chown(inner.c_str(), 65534, 65534), 0);
        EXPECT_FALSE(x11::IsPrivateDirectory(inner, &error));
    }
}

TEST_F(IsPrivateDirectory, RuntimeDirectoryIsUsedWhenPrivate) {
    const char* saved = getenv("XDG_RUNTIME_DIR");
    // Copied before setenv, which may invalidate the string getenv returned. The old value is put
    // back at the end because later tests in this process share the environment.
    std::string previous = saved != nullptr ? saved : "";
    setenv("XDG_RUNTIME_DIR", directory_.c_str(), 1);
    std::string error;
    EXPECT_EQ(x11::InstanceLockDirectory(&error), directory_);

    // A shared one is passed over for the private fallback.
    chmod(directory_.c_str(), 0777);
    std::string fallback = x11::InstanceLockDirectory(&error);
    EXPECT_EQ(fallback, "/tmp/scurrimps-" + std::to_string(geteuid())) << error;

    if (saved != nullptr) {
        setenv("XDG_RUNTIME_DIR", previous.c_str(), 1);
    } else {
        unsetenv("XDG_RUNTIME_DIR");
    }
}

// A copy of the program, in a process of its own, that makes its mark file
// and holds it until it is killed.
class Copy {
public:
    explicit Copy(const std::string& directory) {
        int channel[2];
        if (pipe(channel) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(channel[0]);
            x11::MarkFile mark = x11::HoldMarkFile(directory);
            // A dash stands for no mark, so the parent gets an answer in either case and does not
            // wait in vain.
            std::string answer = mark.token.empty() ? "-" : mark.token;
            answer += '\n';
            if (write(channel[1], answer.data(), answer.size()) != static_cast<ssize_t>(answer.size())) _exit(1);
            // The child never leaves this block, so mark stays alive and its hold ends only with
            // the process.
            for (;;) pause();
        }
        // With the parent's own write end closed, a child that dies without answering gives end of
        // file below instead of a read that blocks forever.
        close(channel[1]);
        char buffer[64];
        ssize_t got = read(channel[0], buffer, sizeof buffer);
        close(channel[0]);
        if (got > 1) token_.assign(buffer, static_cast<std::size_t>(got - 1));
        if (token_ == "-") token_.clear();
    }
    ~Copy() { Kill(); }
    Copy(const Copy&) = delete;
    Copy& operator=(const Copy&) = delete;

    // The token of its mark, empty when it has none.
    const std::string& token() const { return token_; }
    void Kill() {
        // Covers a failed pipe or fork (-1) and a second call (0). Passed to kill, -1 would signal
        // every process this user may signal, and 0 the test's own process group.
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        // Returns only when the child has ended, so its open files are closed before the caller
        // looks at the mark again.
        waitpid(pid_, nullptr, 0);
        pid_ = 0;
    }

private:
    pid_t pid_ = -1;
    std::string token_;
};

using MarkFile = TemporaryDirectory;

TEST_F(MarkFile, HeldWhileItsCopyRunsAndRemovedAfter) {
    Copy first(directory_);
    Copy second(directory_);
    ASSERT_TRUE(x11::IsMarkToken(first.token()));
    ASSERT_TRUE(x11::IsMarkToken(second.token()));
    EXPECT_NE(first.token(), second.token());
    EXPECT_TRUE(x11::MarkFileHeld(directory_, first.token()));
    EXPECT_TRUE(x11::MarkFileHeld(directory_, second.token()));

    const std::string firstPath = directory_ + "/scurrimps-saver-" + first.token() + ".lock";
    struct stat status {};
    ASSERT_EQ(stat(firstPath.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    // SIGKILL gives the child no chance to clean up: its file stays in the directory and only the
    // hold on it is gone.
    first.Kill();
    EXPECT_FALSE(x11::MarkFileHeld(directory_, first.token()));
    EXPECT_TRUE(x11::MarkFileHeld(directory_, second.token()));
    // the next copy clears away the mark of the one that ended, and only that
    Copy third(directory_);
    EXPECT_NE(stat(firstPath.c_str(), &status), 0);
    EXPECT_TRUE(x11::MarkFileHeld(directory_, second.token()));
    EXPECT_TRUE(x11::MarkFileHeld(directory_, third.token()));
}

// Only a file of the mark's own name, held by a running copy, is a mark.
TEST_F(MarkFile, TokensThatNameNoHeldFileAreNone) {
    const std::string made = "0123456789abcdef0123456789abcdef";
    EXPECT_FALSE(x11::MarkFileHeld(directory_, made));
    const std::string stale = directory_ + "/scurrimps-saver-" + made + ".lock";
    // An empty file with the right name and mode that no process holds; existing is not enough to
    // be a mark.
    ASSERT_EQ(close(open(stale.c_str(), O_CREAT | O_WRONLY, 0600)), 0);
    EXPECT_FALSE(x11::MarkFileHeld(directory_, made));

    // a link to a held file is no mark of its own
    Copy running(directory_);
    const std::string linked = "fedcba9876543210fedcba9876543210";
    const std::string link = directory_ + "/scurrimps-saver-" + linked + ".lock";
    ASSERT_EQ(symlink((directory_ + "/scurrimps-saver-" + running.token() + ".lock").c_str(), link.c_str()), 0);
    EXPECT_FALSE(x11::MarkFileHeld(directory_, linked));
    EXPECT_FALSE(x11::MarkFileHeld(directory_, "../" + running.token()));
    // The real token still works, so the two refusals above were not for want of a running holder.
    EXPECT_TRUE(x11::MarkFileHeld(directory_, running.token()));
}

TEST_F(MarkFile, NoMarkInADirectoryThatCannotTakeIt) {
    x11::MarkFile mark = x11::HoldMarkFile(directory_ + "/missing");
    EXPECT_TRUE(mark.token.empty());
    EXPECT_FALSE(mark.error.empty());
}

}  // namespace
