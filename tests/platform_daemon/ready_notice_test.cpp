#include "platform/daemon/ready_notice.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>

#include <gtest/gtest.h>

#include "case_names.h"

namespace {

using Clock = std::chrono::steady_clock;

struct ChildCase {
    const char* name;
    // what the child does with the write end of the pipe
    std::function<void(int writeEnd)> run;
    int expected;
};

void Tell(int writeEnd) {
    const char byte = 1;
    (void)!write(writeEnd, &byte, 1);
    close(writeEnd);
}

const ChildCase kChildCases[] = {
    {"told_and_lives_on", [](int w) { Tell(w); pause(); }, 0},
    {"told_then_ended_badly", [](int w) { Tell(w); _exit(3); }, 0},
    {"ended_without_a_word", [](int) { _exit(2); }, 2},
    {"nothing_to_do", [](int) { _exit(0); }, 0},
    {"killed_before_telling", [](int) { raise(SIGKILL); }, 128 + SIGKILL},
    // a process of the child's own keeps the pipe open after the child is gone
    {"ended_leaving_a_child_with_the_pipe",
     [](int) {
         if (fork() == 0) {
             sleep(20);
             _exit(0);
         }
         _exit(2);
     },
     2},
};

class ReadyNoticeWait : public ::testing::TestWithParam<ChildCase> {};

TEST_P(ReadyNoticeWait, TheCommandEndsWithTheWordOrTheChildsResult) {
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ends[0]);
        setpgid(0, 0);
        GetParam().run(ends[1]);
        _exit(0);
    }
    close(ends[1]);
    const Clock::time_point start = Clock::now();
    EXPECT_EQ(ready_notice::AwaitReady(ends[0], child), GetParam().expected);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
    // the child that lives on, and any process it left, are ended here
    kill(-child, SIGKILL);
    waitpid(child, nullptr, 0);
}

INSTANTIATE_TEST_SUITE_P(Children, ReadyNoticeWait, ::testing::ValuesIn(kChildCases), CaseName());

bool OnDevNull(int fd) {
    struct stat mine {}, null {};
    return fstat(fd, &mine) == 0 && stat("/dev/null", &null) == 0 && mine.st_rdev == null.st_rdev &&
           S_ISCHR(mine.st_mode);
}

// The whole round: a command that goes into the background returns with 0
// once its child tells, and the child runs on in a session of its own.
TEST(ReadyNotice, TheCommandReturnsOnceTheBackgroundTells) {
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t command = fork();
    ASSERT_GE(command, 0);
    if (command == 0) {
        close(report[0]);
        struct stat log {}, logAfter {};
        fstat(STDERR_FILENO, &log);
        if (!ready_notice::GoIntoBackground()) _exit(90);
        fstat(STDERR_FILENO, &logAfter);
        const bool own = getsid(0) == getpid() && OnDevNull(STDIN_FILENO) && OnDevNull(STDOUT_FILENO) &&
                         log.st_ino == logAfter.st_ino && ready_notice::Awaited();
        ready_notice::TellReady();
        ready_notice::TellReady();  // once only
        const char word = own && !ready_notice::Awaited() ? 'y' : 'n';
        (void)!write(report[1], &word, 1);
        _exit(0);
    }
    close(report[1]);
    int status = 0;
    ASSERT_EQ(waitpid(command, &status, 0), command);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    char word = 0;
    EXPECT_EQ(read(report[0], &word, 1), 1);
    EXPECT_EQ(word, 'y');
    close(report[0]);
}

TEST(ReadyNotice, AFailureBeforeTellingIsTheCommandsResult) {
    const pid_t command = fork();
    ASSERT_GE(command, 0);
    if (command == 0) {
        if (!ready_notice::GoIntoBackground()) _exit(90);
        _exit(2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(command, &status, 0), command);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
}

TEST(ReadyNotice, WithoutABackgroundTellingDoesNothing) {
    EXPECT_FALSE(ready_notice::Awaited());
    ready_notice::TellReady();
    EXPECT_FALSE(ready_notice::Awaited());
}

}  // namespace
