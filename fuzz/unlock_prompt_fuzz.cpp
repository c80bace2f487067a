// The unlock prompt on the headless backend, fed random keys, characters,
// clicks, pointer moves, focus changes and clock steps through the dialog
// manager and its edit control: it never crashes, and it opens only for the
// password, "abc" (short, so that the fuzzer types it now and then).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "password/lock_settings.h"
#include "password/password_encoding.h"
#include "password/password_state.h"
#include "password/unlock_prompt.h"
#include "platform/headless/headless.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "resources/resource_ids.h"
#include "session/saver_session.h"
#include "settings/settings_store.h"
#include "state/saver_state.h"
#include "state/shared_strings.h"

namespace {

const char* const kPassword = "abc";

void Check(bool condition) {
    if (!condition) std::abort();
}

// One configuration directory for the whole run, with the password stored.
SaverSession& Session() {
    static SaverSession* const session = [] {
        auto* made = new SaverSession();  // kept for the whole run
        Check(made->Ready());
        std::string encoded = kPassword;
        EncodePassword(encoded.data());
        made->WriteControlIni("[ScreenSaver.Ziks]\r\nPWProtected=1\r\n[ScreenSaver]\r\nPassword=" + encoded +
                              "\r\n");
        // the session outlives every static, so its folder goes at exit by hand
        static std::string folder = made->ConfigDir();
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        });
        return made;
    }();
    return *session;
}

// What the input asks for, one event per step of the modal loops.
class Script {
public:
    Script(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool Step() {
        if (at_ >= size_) return false;
        const std::uint8_t op = Next();
        const std::uint8_t a = Next(), b = Next();
        switch (op % 9) {
        case 0: headless::QueueKeyPress(a, b); break;
        case 1: headless::QueueKey(a, (b & 1) != 0, Next(), (b & 2) != 0, (b & 4) != 0, (b & 8) != 0); break;
        case 2: headless::QueueText(std::string(1, static_cast<char>(a))); break;
        case 3: headless::QueueClick(a * 3, b * 2); break;
        case 4: headless::QueueButton(1 + a % 3, (b & 1) != 0, Next() * 3, Next() * 2); break;
        case 5: headless::QueueMotion(a * 3, b * 2); break;
        case 6: headless::AdvanceClock(static_cast<std::uint32_t>(a) * 250); break;
        case 7: headless::QueueKeyPress(a % 2 ? VK_RETURN : VK_ESCAPE); break;
        case 8: headless::QueueFocus(GetActiveWindow(), (a & 1) != 0); break;
        }
        return true;
    }

private:
    std::uint8_t Next() { return at_ < size_ ? data_[at_++] : 0; }
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

std::string typedAtOk;  // the field's text when the prompt last got IDOK

BOOL WatchedPrompt(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && wParam == IDOK) {
        char typed[64];
        GetDlgItemText(dialog, IDC_PASSWORD_FIELD, typed, sizeof typed);
        typedAtOk = typed;
    }
    return DLGGETPASSWORD(dialog, message, wParam, lParam);
}

bool IsPassword(std::string typed) {
    for (char& c : typed) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return typed == "ABC";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Session().Restart(640, 480);
    headless::SetMessageBoxesInteractive(false);
    LoadSharedStrings();
    LoadSettings();
    RememberLockSettings();
    typedAtOk.clear();

    Script script(data, size);
    headless::SetIdleHandler([&script] { return script.Step(); });
    int result = DialogBox(hInstance, IDD_GET_PASSWORD, HWND(), WatchedPrompt);
    headless::SetIdleHandler(nullptr);
    if (result == 1) Check(IsPassword(typedAtOk));
    return 0;
}
