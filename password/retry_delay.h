// The wait after a wrong password: the next attempt is taken only once it has
// passed. It starts at 1 s and doubles with every wrong password, up to 30 s;
// each run of the saver starts without one, but a lock whose module the host
// starts again goes on with the wrong attempts it had. Measured on the
// platform's clock.
#pragma once

#include "platform/types.h"

void ForgetWrongAttempts();
// The wrong attempts of this lock that the host kept from an earlier start.
void TakeCarriedWrongAttempts();
void RecordWrongAttempt();
// The wait that the wrong attempts so far ask for, 0 before the first.
DWORD RetryDelay();
// True once the wait after the last wrong password has passed.
BOOL RetryAllowed();
