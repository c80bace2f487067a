/*
 * Gives each password dialog test a freshly reset headless backend and a temporary directory of
 * its own for control.ini. The window, the recorded limits and the program's own globals outlive a
 * test object, so SetUp puts them back by hand before each test. A message-filter hook, in place
 * from SetUp to TearDown, copies the limit messages out of the dialogs' modal loops.
 */
#include "password_dialog_fixture.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

#include "password/change_password.h"
#include "password/password_encoding.h"
#include "password/retry_delay.h"
#include "password/unlock_prompt.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "resources/resource_ids.h"
#include "settings/settings_store.h"
#include "shell/saver_main.h"

void PasswordDialogTest::SetUp() {
    std::string pattern = (std::filesystem::temp_directory_path() / "password-dialogs-XXXXXX").string();
    // mkdtemp writes the unique name over the X's in pattern itself, so dir may be taken from it
    // only afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    hInstance = headless::Reset();
    headless::SetConfigDir(dir);
    headless::SetMessageBoxesInteractive(false);
    LoadString(hInstance, IDS_APP_SECTION, appSection, sizeof appSection);
    // The message is registered under the text just loaded into appSection, so LoadString has to
    // come first.
    helpMessage = RegisterWindowMessage(appSection);
    LoadSharedStrings();
    // a fresh program run
    helpOpened = 0;
    noticeOpen = 0;
    noticeClosing = 0;
    noticeProc = nullptr;
    ForgetWrongAttempts();
    dialog = nullptr;
    limits.clear();
    SetWindowsHook(WH_MSGFILTER, LimitHook);
}

LRESULT PasswordDialogTest::LimitHook(int, WPARAM, LPARAM lParam) {
    const MSG* msg = reinterpret_cast<const MSG*>(lParam);
    if (msg->message == EM_LIMITTEXT) limits.push_back({GetDlgCtrlID(msg->hwnd), msg->wParam});
    // Zero lets the message go on to its window; the hook only watches.
    return 0;
}

void PasswordDialogTest::TearDown() {
    UnhookWindowsHook(WH_MSGFILTER, LimitHook);
    headless::SetIdleHandler(nullptr);
    headless::SetConfigDir("");
    std::error_code ignored;
    // The error_code overload does not throw, so a failed removal cannot break the teardown.
    std::filesystem::remove_all(dir, ignored);
}

int PasswordDialogTest::Run(WORD templateId, DLGPROC proc, std::vector<std::function<void()>> steps) {
    return RunScripted(hInstance, templateId, nullptr, proc, std::move(steps));
}

std::string PasswordDialogTest::Encoded(std::string typed) {
    // EncodePassword works in place; typed is a by-value copy, so the caller's string keeps its
    // plain text.
    EncodePassword(typed.data());
    return typed;
}

void PasswordDialogTest::StorePassword(const std::string& typed) const { StoreRawPassword(Encoded(typed)); }

void PasswordDialogTest::StoreRawPassword(const std::string& value) const {
    // Opening the stream truncates the file, so a second call replaces the earlier password
    // instead of adding to it.
    std::ofstream(dir + "/control.ini", std::ios::binary)
        << "[ScreenSaver.Ziks]\nPWProtected=1\n\n[ScreenSaver]\nPassword=" << value << "\n";
}

std::string PasswordDialogTest::FileText() const {
    std::ifstream in(dir + "/control.ini", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool PasswordDialogTest::Enabled(int id) const { return IsWindowEnabled(Item(id)); }

int PasswordDialogTest::DefaultId() const {
    return LOWORD(static_cast<DWORD>(SendMessage(dialog, DM_GETDEFID, 0, 0)));
}

void PasswordDialogTest::Backspaces(int count) {
    for (int i = 0; i < count; ++i) headless::QueueKeyPress(VK_BACK);
}
