// The shared texts, declared in shared_strings.h.
#include "state/shared_strings.h"

#include <cstring>

#include "platform/kernel.h"
#include "resources/resource_ids.h"
#include "state/saver_state.h"

// Each size counts the terminating zero, and a longer resource text is cut to fit: iniFileName
// takes 12 characters, enough for an 8.3 file name.
char protectedKeyName[22];
char iniFileName[13];
char passwordSection[22];
char passwordKeyName[16];
char mismatchText[255];
char changePasswordTitle[30];
char wrongOldPasswordText[255];
char helpFailedText[255];
char helpFileName[13];

// hInstance must be set first, since the texts come from that module's string table. Passing
// sizeof works because the targets are arrays; for a pointer it would give the pointer's size.
void LoadSharedStrings() {
    LoadString(hInstance, IDS_PROTECTED_KEY, protectedKeyName, sizeof protectedKeyName);
    LoadString(hInstance, IDS_INI_FILE, iniFileName, sizeof iniFileName);
    LoadString(hInstance, IDS_PASSWORD_SECTION, passwordSection, sizeof passwordSection);
    LoadString(hInstance, IDS_PASSWORD_KEY, passwordKeyName, sizeof passwordKeyName);
    LoadString(hInstance, IDS_MISMATCH, mismatchText, sizeof mismatchText);
    LoadString(hInstance, IDS_CHANGE_PASSWORD_TITLE, changePasswordTitle, sizeof changePasswordTitle);
    LoadString(hInstance, IDS_WRONG_OLD_PASSWORD, wrongOldPasswordText, sizeof wrongOldPasswordText);
    LoadString(hInstance, IDS_HELP_FILE, helpFileName, sizeof helpFileName);
    LoadString(hInstance, IDS_HELP_FAILED, helpFailedText, sizeof helpFailedText);
}

// The name is built in a local buffer of 512 bytes and copied into the returned string, so the
// caller owns the result.
std::string ShownFileName(LPCSTR file) {
    char name[512];
    GetProfileFileName(file, name, sizeof name);
    return name;
}

// Zeroing the whole array leaves each text an empty string, so LoadSharedStrings has to run again
// before the texts are used.
void ResetSharedStrings() {
    std::memset(protectedKeyName, 0, sizeof protectedKeyName);
    std::memset(passwordSection, 0, sizeof passwordSection);
    std::memset(iniFileName, 0, sizeof iniFileName);
    std::memset(passwordKeyName, 0, sizeof passwordKeyName);
    std::memset(mismatchText, 0, sizeof mismatchText);
    std::memset(changePasswordTitle, 0, sizeof changePasswordTitle);
    std::memset(wrongOldPasswordText, 0, sizeof wrongOldPasswordText);
    std::memset(helpFailedText, 0, sizeof helpFailedText);
    std::memset(helpFileName, 0, sizeof helpFileName);
}
