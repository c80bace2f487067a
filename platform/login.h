// Host addition: the login password of the user who runs the program,
// checked through PAM (service "scurrimps") in a child process, one per
// attempt, so that the program's own loop goes on while PAM's modules take
// their time. The password goes to the child over a pipe, never through its
// arguments or environment. Texts are in the platform's character set.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

enum class LoginVerdict {
    Checking,  // no full answer yet
    Right,     // PAM_SUCCESS from pam_authenticate
    Wrong,     // PAM_AUTH_ERR: the password was not the user's
    Failed,    // anything else: the check itself went wrong (problem says how)
};

struct LoginMessage {
    bool error = false;  // PAM_ERROR_MSG; else PAM_TEXT_INFO
    std::string text;
};

struct LoginAnswer {
    LoginVerdict verdict = LoginVerdict::Checking;
    std::vector<LoginMessage> messages;  // what PAM's modules said, in order
    std::string problem;                 // for Failed
};

// The PAM service that checks the login password.
constexpr const char* LOGIN_SERVICE = "scurrimps";
// The most bytes of UTF-8 that a login password may have: the longest
// answer PAM takes (PAM_MAX_RESP_SIZE).
constexpr int LOGIN_PASSWORD_MAX_BYTES = 512;

// The name of the user who runs the program (getuid()), empty when the
// system knows none.
std::string HostLoginUserName();

// Starts checking the UTF-8 password; message (lParam: a descriptor) is
// posted to window whenever HostLoginCheckAnswer has more to read. The
// password's buffer is wiped before the child is made, so that no copy of
// it goes into the child but the one it reads from the pipe. A check already
// under way is cancelled first. False when no check could start.
BOOL HostStartLoginCheck(LPSTR utf8Password, HWND window, UINT message);

// Reads what the check has sent so far: Checking while the child is still
// at work (window hears again), else its answer, the child gone.
LoginAnswer HostLoginCheckAnswer();

// Ends the check under way, if any: its child is killed and its answer is
// never read.
void HostCancelLoginCheck();
