// The platform's calls end at its edge: an exception thrown inside one (memory
// running out, above all) becomes that call's failure result instead of
// unwinding through the program and ending it. A lock that crashed would be
// an open screen.
#pragma once

namespace platform {

template <class Result, class Call>
Result FailureOnException(Result failure, Call&& call) noexcept {
    try {
        return call();
    } catch (...) {
        return failure;
    }
}

}  // namespace platform
