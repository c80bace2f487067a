// The parent's side of a login check: a child per attempt, the password
// written into a pipe and the pipe closed, the answer read as it comes
// without blocking, and the child reaped. Only a complete answer of a child
// that ended normally can say the password was right.
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/host.h"
#include "platform/login.h"
#include "platform/login/login_answer.h"
#include "platform/login/login_protocol.h"

namespace {

// How long a child that has closed its answer may take to end: 100 x 1 ms.
constexpr int kEndingMoments = 100;
constexpr useconds_t kEndingMomentUs = 1000;

struct Check {
    pid_t child = -1;
    int answerFd = -1;
    HWND window;
    UINT message = 0;
    std::string received;
};
Check check;

void CloseAnswer() {
    if (check.answerFd < 0) return;
    HostStopWatching(check.answerFd);
    close(check.answerFd);
    check.answerFd = -1;
}

// Ends the child, at once or (kill false) once it has had a moment to end by
// itself after closing its answer; its status, or -1 when there was none.
// A child that does not end in that moment is killed, so its status never
// says it ended well.
int Reap(bool kill) {
    if (check.child < 0) return -1;
    int status = 0;
    pid_t done = 0;
    for (int tries = 0; !kill && tries < kEndingMoments && done == 0; ++tries) {
        done = waitpid(check.child, &status, WNOHANG);
        if (done == 0) usleep(kEndingMomentUs);
    }
    if (done <= 0) {
        ::kill(check.child, SIGKILL);
        do {
            done = waitpid(check.child, &status, 0);
        } while (done < 0 && errno == EINTR);
        if (done > 0 && !kill) status = -1;
    }
    check.child = -1;
    return done < 0 ? -1 : status;
}

bool WriteAll(int fd, const void* data, std::size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t written = write(fd, bytes, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace

std::string HostLoginUserName() {
    struct passwd entry;
    struct passwd* found = nullptr;
    char buffer[4096];
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) != 0 || found == nullptr) return {};
    return found->pw_name;
}

BOOL HostStartLoginCheck(LPSTR utf8Password, HWND window, UINT message) {
    HostCancelLoginCheck();
    const std::size_t length = strnlen(utf8Password, LOGIN_PASSWORD_MAX_BYTES + 1);
    const std::string user = HostLoginUserName();
    int password[2] = {-1, -1}, answer[2] = {-1, -1};
    // The password goes into the pipe before the child is made, and fits its
    // buffer, so the write never waits.
    const bool sent = !user.empty() && length <= LOGIN_PASSWORD_MAX_BYTES && pipe2(password, O_CLOEXEC) == 0 &&
                      WriteAll(password[1], utf8Password, length);
    explicit_bzero(utf8Password, length);
    if (password[1] >= 0) close(password[1]);
    if (!sent || pipe2(answer, O_CLOEXEC) != 0) {
        if (password[0] >= 0) close(password[0]);
        return false;
    }
    // A starter that ignored SIGCHLD would have the child reaped unseen, and
    // without its status no check could ever say yes.
    signal(SIGCHLD, SIG_DFL);
    const pid_t child = fork();
    if (child == 0) {
        close(answer[0]);
        login::RunCheckingChild(password[0], answer[1], user.c_str());
    }
    close(password[0]);
    close(answer[1]);
    if (child < 0) {
        close(answer[0]);
        return false;
    }
    check.child = child;
    check.answerFd = answer[0];
    check.window = window;
    check.message = message;
    check.received.clear();
    fcntl(check.answerFd, F_SETFL, fcntl(check.answerFd, F_GETFL) | O_NONBLOCK);
    if (!HostPostWhenReadable(check.answerFd, window, message)) {
        HostCancelLoginCheck();
        return false;
    }
    return true;
}

LoginAnswer HostLoginCheckAnswer() {
    if (check.answerFd < 0) return login::Failure("no password check is under way");
    char chunk[4096];
    for (;;) {
        ssize_t got = read(check.answerFd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            HostPostWhenReadable(check.answerFd, check.window, check.message);
            return LoginAnswer{};
        }
        if (got <= 0) break;  // the child closed its end: the answer is whole
        check.received.append(chunk, static_cast<std::size_t>(got));
        if (check.received.size() > login::kLongestAnswer) {
            CloseAnswer();
            Reap(true);
            check.received.clear();
            return login::Failure("the password check sent too much");
        }
    }
    CloseAnswer();
    const int status = Reap(false);
    LoginAnswer answer = login::ParseAnswer(check.received, status);
    check.received.clear();
    return answer;
}

void HostCancelLoginCheck() {
    CloseAnswer();
    Reap(true);
    check.received.clear();
}
