#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/x11/x11_instance_lock.h"

namespace {

TEST(LockNameForDisplay, OneNamePerDisplayOfSafeCharacters) {
    struct Case {
        const char* display;
        const char* name;
    };
    const Case cases[] = {
        {":0", "_0"},
        {":0.0", "_0"},
        {":12.1", "_12"},
        {"localhost:10.0", "_10"},
        {"unix:12", "_12"},
        {"unix:12.0", "_12"},
        {"localhost:12", "_12"},
        {"otherhost:12", "otherhost_12"},
        {"unixhost:12", "unixhost_12"},
        {"host.example.org:1", "host.example.org_1"},
        {"unix/../../etc:1", "unix_.._.._etc_1"},
        {"a b*c:2", "a_b_c_2"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(x11::LockNameForDisplay(c.display), c.name) << c.display;
}

class TemporaryDirectory : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/x11_tests.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory_ = pattern;
    }
    void TearDown() override {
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

    for (mode_t mode : {0770, 0702, 0777}) {
        chmod(directory_.c_str(), mode);
        EXPECT_FALSE(x11::IsPrivateDirectory(directory_, &error)) << std::oct << mode;
    }
    chmod(directory_.c_str(), 0700);

    std::string link = directory_ + "/link";
    std::string inner = directory_ + "/inner";
    ASSERT_EQ(mkdir(inner.c_str(), 0700), 0);
    ASSERT_EQ(symlink(inner.c_str(), link.c_str()), 0);
    EXPECT_FALSE(x11::IsPrivateDirectory(link, &error));
    EXPECT_FALSE(x11::IsPrivateDirectory(directory_ + "/missing", &error));

    if (geteuid() == 0) {
        ASSERT_EQ(chown(inner.c_str(), 65534, 65534), 0);
        EXPECT_FALSE(x11::IsPrivateDirectory(inner, &error));
    }
}

TEST_F(IsPrivateDirectory, RuntimeDirectoryIsUsedWhenPrivate) {
    const char* saved = getenv("XDG_RUNTIME_DIR");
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

// A copy of the program, in a process of its own, that takes the mark and
// holds it until it is killed.
class Copy {
public:
    explicit Copy(const std::string& path) {
        int channel[2];
        if (pipe(channel) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(channel[0]);
            x11::InstanceMark mark = x11::HoldInstanceMark(path);
            char answer = !mark.held ? 'e' : mark.previousInstance ? 'p' : 'f';
            if (write(channel[1], &answer, 1) != 1) _exit(1);
            for (;;) pause();
        }
        close(channel[1]);
        if (read(channel[0], &answer_, 1) != 1) answer_ = '?';
        close(channel[0]);
    }
    ~Copy() { Kill(); }
    Copy(const Copy&) = delete;
    Copy& operator=(const Copy&) = delete;

    // 'f': first copy, 'p': a previous one was running, 'e': no mark.
    char answer() const { return answer_; }
    void Kill() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = 0;
    }

private:
    pid_t pid_ = -1;
    char answer_ = '?';
};

using HoldInstanceMark = TemporaryDirectory;

TEST_F(HoldInstanceMark, EveryRunningCopyHoldsTheMarkUntilItDies) {
    const std::string path = directory_ + "/scurrimps-_0.lock";
    Copy first(path);
    EXPECT_EQ(first.answer(), 'f');
    Copy second(path);
    EXPECT_EQ(second.answer(), 'p');

    // The second copy still marks a running copy when the first one dies.
    first.Kill();
    Copy third(path);
    EXPECT_EQ(third.answer(), 'p');

    second.Kill();
    third.Kill();
    Copy fourth(path);
    EXPECT_EQ(fourth.answer(), 'f');

    struct stat status {};
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST_F(HoldInstanceMark, RefusesALinkInPlaceOfTheFile) {
    const std::string target = directory_ + "/elsewhere";
    const std::string path = directory_ + "/scurrimps-_0.lock";
    ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
    x11::InstanceMark mark = x11::HoldInstanceMark(path);
    EXPECT_FALSE(mark.held);
    EXPECT_FALSE(mark.previousInstance);
    EXPECT_FALSE(mark.error.empty());
    struct stat status {};
    EXPECT_NE(stat(target.c_str(), &status), 0);
}

}  // namespace
