// What a login check's child answered, judged: only a whole answer, its one
// result record last, with a code of digits alone, from a child that ended
// by itself with 0, can say that the password was right; a record after the
// result, a garbled or signed code, an answer cut short or too large, or a
// child that crashed, was killed or ended otherwise all fail the check.
#pragma once

#include <string>

#include "platform/login.h"

namespace login {

// The answer in records, the child having ended with status (as waitpid
// tells it; -1 when it had to be killed).
LoginAnswer ParseAnswer(const std::string& records, int status);

LoginAnswer Failure(std::string problem);

}  // namespace login
