// A PAM module for the login lock's tests, doing as its argument says:
// "crash" kills the checking process, "hang" never answers, "talk" sends an
// info and an error message, "rename" makes PAM check the user
// "scurrimps-someone-else", "fail" fails the check with an error (not a wrong
// password); each but "crash", "hang" and "fail" leaves the decision to the
// next module. "ask-twice" asks for a hidden answer twice and, given both,
// opens as a module that trusts what it is told would: the lock must answer
// the one prompt alone. "while=PATH" makes the arguments after it count only while
// PATH is there.
#include <security/pam_ext.h>
#include <security/pam_modules.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>

extern "C" {

PAM_EXTERN int pam_sm_authenticate(pam_handle_t* handle, int, int argc, const char** argv) {
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "crash") == 0) {
            // dies of the signal even where a sanitizer would catch it
            signal(SIGSEGV, SIG_DFL);
            raise(SIGSEGV);
        }
        if (std::strcmp(argv[i], "hang") == 0) {
            for (;;) pause();
        }
        constexpr char onlyWhile[] = "while=";
        if (std::strncmp(argv[i], onlyWhile, sizeof onlyWhile - 1) == 0 &&
            access(argv[i] + sizeof onlyWhile - 1, F_OK) != 0) {
            break;
        }
        if (std::strcmp(argv[i], "fail") == 0) return PAM_AUTHINFO_UNAVAIL;
        if (std::strcmp(argv[i], "rename") == 0) pam_set_item(handle, PAM_USER, "scurrimps-someone-else");
        if (std::strcmp(argv[i], "ask-twice") == 0) {
            char* first = nullptr;
            char* second = nullptr;
            const bool both = pam_prompt(handle, PAM_PROMPT_ECHO_OFF, &first, "Password: ") == PAM_SUCCESS &&
                              pam_prompt(handle, PAM_PROMPT_ECHO_OFF, &second, "One-time code: ") == PAM_SUCCESS;
            for (char* answer : {first, second}) {
                if (answer == nullptr) continue;
                explicit_bzero(answer, std::strlen(answer));
                std::free(answer);
            }
            return both ? PAM_SUCCESS : PAM_CONV_ERR;
        }
        if (std::strcmp(argv[i], "talk") == 0) {
            pam_info(handle, "Last login: yesterday \xE2\x80\x94 from the console");
            pam_error(handle, "The account is locked due to 3 failed logins.");
        }
    }
    return PAM_IGNORE;
}

PAM_EXTERN int pam_sm_setcred(pam_handle_t*, int, int, const char**) { return PAM_IGNORE; }

}  // extern "C"
