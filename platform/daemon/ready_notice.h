// Going into the background once the screen is held, as a locker started by
// an idle helper (swayidle -w, xss-lock) should: the command that was run
// waits until the lock is in place and then returns 0, so that the helper
// goes on, while the lock itself runs on in a child process. Whatever ends
// that child before it says so is the command's own result: a lock that
// could not be made fails as it would in the foreground.
//
// Display-neutral: whoever holds the screen calls TellReady at the one point
// where it is covered and the input held, on whatever display.
#pragma once

#include <sys/types.h>

namespace ready_notice {

// Forks. The calling process waits for the child's word and ends with
// 0, or with the child's exit status (128 + the signal when a signal ended
// it) when the child ended without a word; it never returns. The child
// returns true, in a session of its own, its standard input and output on
// /dev/null (standard error stays: the log). False, in the calling process,
// when no child can be made: the caller then goes on in the foreground.
bool GoIntoBackground();

// True in the child until it has told: a notice is awaited.
bool Awaited();

// Tells the waiting command that the screen is covered and held; only the
// first call counts, and without a waiting command it does nothing.
void TellReady();

// The waiting side of GoIntoBackground, apart for the tests: reads
// readEnd until a byte comes (0) or child ends without one (its result as
// above). Closes readEnd and reaps child when it has ended.
int AwaitReady(int readEnd, pid_t child);

}  // namespace ready_notice
