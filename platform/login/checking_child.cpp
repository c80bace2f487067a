// The child's side of a login check: PAM asked for the user who runs the
// program, with the password read from the pipe as the answer to PAM's one
// hidden prompt. Nothing of the parent is used but its memory: every other
// descriptor is closed first, and the process ends with _exit.
#include <security/pam_appl.h>
#include <signal.h>
#include <string.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/login.h"
#include "platform/login/login_protocol.h"

namespace login {
namespace {

int answerOut = -1;
char password[LOGIN_PASSWORD_MAX_BYTES + 1];
bool passwordGiven = false;

void Send(RecordKind kind, std::string_view text) {
    const std::string record = Record(kind, text);
    const char* bytes = record.data();
    std::size_t left = record.size();
    while (left > 0) {
        ssize_t written = write(answerOut, bytes, left);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) _exit(1);
        bytes += written;
        left -= static_cast<std::size_t>(written);
    }
}

// The lock answers one hidden prompt, with the password; it cannot answer a
// visible question, nor a second one for something else.
int Converse(int count, const struct pam_message** messages, struct pam_response** responses, void*) {
    if (count <= 0 || count > PAM_MAX_NUM_MSG) return PAM_CONV_ERR;
    auto* replies = static_cast<pam_response*>(calloc(static_cast<std::size_t>(count), sizeof(pam_response)));
    if (replies == nullptr) return PAM_BUF_ERR;
    for (int i = 0; i < count; ++i) {
        const pam_message* message = messages[i];
        const char* text = message->msg != nullptr ? message->msg : "";
        switch (message->msg_style) {
        case PAM_TEXT_INFO:
            Send(kInfoRecord, text);
            break;
        case PAM_ERROR_MSG:
            Send(kErrorRecord, text);
            break;
        case PAM_PROMPT_ECHO_OFF:
            if (!passwordGiven) {
                passwordGiven = true;
                replies[i].resp = strdup(password);
                if (replies[i].resp != nullptr) break;
            }
            [[fallthrough]];
        default:
            for (int k = 0; k < i; ++k) {
                if (replies[k].resp == nullptr) continue;
                explicit_bzero(replies[k].resp, strlen(replies[k].resp));
                free(replies[k].resp);
            }
            free(replies);
            return PAM_CONV_ERR;
        }
    }
    *responses = replies;
    return PAM_SUCCESS;
}

// PAM's own wait after a failure would come on top of the lock's: none here.
void NoFailDelay(int, unsigned, void*) {}

void CloseOtherDescriptors(int keepA, int keepB) {
    const unsigned low = static_cast<unsigned>(keepA < keepB ? keepA : keepB);
    const unsigned high = static_cast<unsigned>(keepA < keepB ? keepB : keepA);
    if (low > 3) close_range(3, low - 1, 0);
    if (high > low + 1) close_range(low + 1, high - 1, 0);
    close_range(high + 1, ~0U, 0);
}

void DefaultSignals() {
    for (int sig : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGCHLD}) signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

std::size_t ReadPassword(int fd) {
    std::size_t length = 0;
    while (length < sizeof password) {
        ssize_t got = read(fd, password + length, sizeof password - length);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        length += static_cast<std::size_t>(got);
    }
    close(fd);
    return length;
}

}  // namespace

void RunCheckingChild(int passwordFd, int answerFd, const char* user) {
    // A check outliving the lock has nobody to tell.
    prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0);
    DefaultSignals();
    CloseOtherDescriptors(passwordFd, answerFd);
    answerOut = answerFd;
    const std::size_t length = ReadPassword(passwordFd);
    if (length > LOGIN_PASSWORD_MAX_BYTES || memchr(password, '\0', length) != nullptr) {
        explicit_bzero(password, sizeof password);
        Send(kResultRecord, std::to_string(PAM_AUTH_ERR) + " the password cannot be sent");
        _exit(0);
    }
    password[length] = '\0';

    const pam_conv conversation{Converse, nullptr};
    pam_handle_t* handle = nullptr;
    int result = pam_start(LOGIN_SERVICE, user, &conversation, &handle);
    if (result != PAM_SUCCESS) {
        explicit_bzero(password, sizeof password);
        Send(kResultRecord, std::to_string(result) + " " + pam_strerror(handle, result));
        _exit(0);
    }
    pam_set_item(handle, PAM_FAIL_DELAY, reinterpret_cast<const void*>(NoFailDelay));
    result = pam_authenticate(handle, 0);
    explicit_bzero(password, sizeof password);
    // a module may have changed whom it checked: only the user who runs the
    // program counts
    const void* checked = nullptr;
    if (result == PAM_SUCCESS && (pam_get_item(handle, PAM_USER, &checked) != PAM_SUCCESS || checked == nullptr ||
                                  strcmp(static_cast<const char*>(checked), user) != 0)) {
        result = PAM_USER_UNKNOWN;
    }
    if (result == PAM_SUCCESS) pam_setcred(handle, PAM_REFRESH_CRED);
    const std::string text = pam_strerror(handle, result);
    pam_end(handle, result);
    Send(kResultRecord, std::to_string(result) + " " + text);
    _exit(0);
}

}  // namespace login
