// PAM, opened by the checking child alone: the lock and the saver never map
// it, and only a login check needs it.
#pragma once

#include <security/pam_appl.h>

namespace login {

struct PamLibrary {
    decltype(&::pam_start) start;
    decltype(&::pam_end) end;
    decltype(&::pam_authenticate) authenticate;
    decltype(&::pam_setcred) setcred;
    decltype(&::pam_set_item) setItem;
    decltype(&::pam_get_item) getItem;
    decltype(&::pam_strerror) strerror;
};

// The library, loaded on the first call; nullptr (said on stderr) when it
// cannot be had: then no password can be checked.
const PamLibrary* LoadPam();

}  // namespace login
