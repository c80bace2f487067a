/*
 * Works out the wait on demand from the shared count and tick, so no timer runs.
 */
#include "password/retry_delay.h"

#include "password/password_state.h"
#include "platform/host.h"
#include "platform/user.h"

void ForgetWrongAttempts() {
    wrongAttempts = 0;
    wrongAttemptTick = 0;
}

void RecordWrongAttempt() {
    // Stops at 65535: wrapping to 0 would lift the wait.
    if (wrongAttempts < 0xFFFF) ++wrongAttempts;
    wrongAttemptTick = GetTickCount();
    HostWrongAttempt(wrongAttempts);
}

void TakeCarriedWrongAttempts() {
    WORD count = 0;
    DWORD sinceLast = 0;
    if (!HostCarriedWrongAttempts(&count, &sinceLast)) return;
    wrongAttempts = count;
    // Backdated, so time already waited still counts.
    wrongAttemptTick = GetTickCount() - sinceLast;
}

DWORD RetryDelay() {
    if (wrongAttempts == 0) return 0;
    DWORD delay = FIRST_RETRY_DELAY_MS;
    // Five attempts give 16000; six reach 32000, which ends the loop and is cut to 30000.
    for (WORD i = 1; i < wrongAttempts && delay < LONGEST_RETRY_DELAY_MS; ++i) delay *= 2;
    return delay < LONGEST_RETRY_DELAY_MS ? delay : LONGEST_RETRY_DELAY_MS;
}

// The difference survives the clock wrapping around.
BOOL RetryAllowed() { return GetTickCount() - wrongAttemptTick >= RetryDelay(); }
