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

#include "platform/core/kernel/charset.h"
#include "platform/host.h"
#include "platform/login.h"
#include "platform/login/login_protocol.h"

namespace {

constexpr int kPamSuccess = 0;  // PAM_SUCCESS
constexpr int kPamAuthErr = 7;  // PAM_AUTH_ERR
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

// Text from PAM in the platform's character set; what it cannot show is '?'.
std::string PlatformText(std::string_view utf8) {
    std::string text;
    for (char32_t cp : platform::CodePointsOfUtf8(utf8)) {
        unsigned char ch = platform::Windows1252OfCodePoint(cp);
        text += ch >= 0x20 || ch == '\n' ? static_cast<char>(ch) : '?';
    }
    return text;
}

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

LoginAnswer Failure(std::string problem) {
    LoginAnswer answer;
    answer.verdict = LoginVerdict::Failed;
    answer.problem = std::move(problem);
    return answer;
}

std::string HowItEnded(int status) {
    if (status >= 0 && WIFSIGNALED(status)) {
        return "the password check crashed (signal " + std::to_string(WTERMSIG(status)) + ")";
    }
    return "the password check ended without an answer";
}

// The answer in the records received, the child having ended with status.
LoginAnswer Parse(const std::string& records, int status) {
    LoginAnswer answer;
    bool result = false;
    int code = -1;
    std::string resultText;
    std::size_t at = 0;
    while (at + login::kRecordHeader <= records.size()) {
        const char kind = records[at];
        const std::size_t length = static_cast<unsigned char>(records[at + 1]) |
                                   (static_cast<std::size_t>(static_cast<unsigned char>(records[at + 2])) << 8);
        if (at + login::kRecordHeader + length > records.size()) break;
        const std::string_view text(records.data() + at + login::kRecordHeader, length);
        at += login::kRecordHeader + length;
        if (result) return Failure("the password check sent more than its answer");
        if (kind == login::kInfoRecord || kind == login::kErrorRecord) {
            answer.messages.push_back(LoginMessage{kind == login::kErrorRecord, PlatformText(text)});
        } else if (kind == login::kResultRecord) {
            result = true;
            char* end = nullptr;
            const std::string number(text.substr(0, text.find(' ')));
            code = static_cast<int>(std::strtol(number.c_str(), &end, 10));
            if (number.empty() || *end != '\0') return Failure("the password check sent a garbled answer");
            if (number.size() < text.size()) resultText = PlatformText(text.substr(number.size() + 1));
        } else {
            return Failure("the password check sent a garbled answer");
        }
    }
    if (at != records.size() || !result || status < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        LoginAnswer failed = Failure(HowItEnded(status));
        failed.messages = std::move(answer.messages);
        return failed;
    }
    if (code == kPamSuccess) {
        answer.verdict = LoginVerdict::Right;
    } else if (code == kPamAuthErr) {
        answer.verdict = LoginVerdict::Wrong;
    } else {
        answer.verdict = LoginVerdict::Failed;
        answer.problem = resultText.empty() ? "PAM error " + std::to_string(code) : resultText;
    }
    return answer;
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
    if (check.answerFd < 0) return Failure("no password check is under way");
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
            return Failure("the password check sent too much");
        }
    }
    CloseAnswer();
    const int status = Reap(false);
    LoginAnswer answer = Parse(check.received, status);
    check.received.clear();
    return answer;
}

void HostCancelLoginCheck() {
    CloseAnswer();
    Reap(true);
    check.received.clear();
}
