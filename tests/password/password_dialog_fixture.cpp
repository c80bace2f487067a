/*
 * Hooks the dialogs' modal loop so that tests can check which EM_LIMITTEXT messages it picked up
 * while Run played their steps; TearDown unhooks before the base class cleans up. The password
 * helpers encode a typed text and write it to control.ini, which FileText reads back.
 */
#include "password_dialog_fixture.h"

#include <utility>

#include "password/password_encoding.h"
#include "platform/user.h"
#include "settings/settings_store.h"
#include "state/saver_state.h"
#include "state/shared_strings.h"

void PasswordDialogTest::SetUp() {
    SaverTest::SetUp();
    helpMessage = RegisterWindowMessage(appSection);
    LoadSharedStrings();
    // The list is static, since the hook has no this, so an earlier test's entries would otherwise
    // still be there.
    limits.clear();
    SetWindowsHook(WH_MSGFILTER, LimitHook);
}

LRESULT PasswordDialogTest::LimitHook(int, WPARAM, LPARAM lParam) {
    const MSG* msg = reinterpret_cast<const MSG*>(lParam);
    if (msg->message == EM_LIMITTEXT) limits.push_back({GetDlgCtrlID(msg->hwnd), msg->wParam});
    // Zero lets the loop dispatch the message, so the field still gets its limit.
    return 0;
}

void PasswordDialogTest::TearDown() {
    UnhookWindowsHook(WH_MSGFILTER, LimitHook);
    SaverTest::TearDown();
}

int PasswordDialogTest::Run(WORD templateId, DLGPROC proc, std::vector<std::function<void()>> steps) {
    return RunScripted(hInstance, templateId, nullptr, proc, std::move(steps));
}

std::string PasswordDialogTest::Encoded(std::string typed) {
    EncodePassword(typed.data());
    return typed;
}

void PasswordDialogTest::StorePassword(const std::string& typed) const { StoreRawPassword(Encoded(typed)); }

void PasswordDialogTest::StoreRawPassword(const std::string& value) const {
    WriteControlIni("[ScreenSaver.Ziks]\nPWProtected=1\n\n[ScreenSaver]\nPassword=" + value + "\n");
}

std::string PasswordDialogTest::FileText() const { return ReadControlIni(); }

bool PasswordDialogTest::Enabled(int id) const { return IsWindowEnabled(Item(id)); }

int PasswordDialogTest::DefaultId() const {
    // The id is in the low word; the high one holds DC_HASDEFID.
    return LOWORD(static_cast<DWORD>(SendMessage(dialog, DM_GETDEFID, 0, 0)));
}

void PasswordDialogTest::Backspaces(int count) {
    for (int i = 0; i < count; ++i) headless::QueueKeyPress(VK_BACK);
}
