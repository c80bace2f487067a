// The login lock's prompt against PAM as pam_wrapper plays it, with a
// pam_matrix password file and small modules of the tests' own: only the
// right password, in its exact case, opens it.
#include <signal.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "password/lock_settings.h"
#include "password/login_lock.h"
#include "password/login_prompt_layout.h"
#include "password/password_state.h"
#include "password/retry_delay.h"
#include "password_dialog_fixture.h"
#include "platform/gdi.h"
#include "platform/login.h"
#include "platform/user.h"
#include "password/unlock_prompt.h"
#include "resources/resource_ids.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kPassword = "Sesame \u00c9t\u00e9 \u0436\u4e2d\U0001F511";

std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The processes whose parent is this one.
std::vector<pid_t> Children() {
    std::vector<pid_t> children;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::istringstream status(Slurp(entry.path() / "status"));
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("PPid:", 0) == 0 && std::stoi(line.substr(5)) == getpid()) {
                children.push_back(std::stoi(name));
            }
        }
    }
    return children;
}

// Where the prompt's parts are, in its client coordinates.
struct PromptLayout {
    RECT client, icon, description, label, field, ok, cancel;
};

RECT InClient(HWND dialog, HWND child) {
    RECT rect;
    GetWindowRect(child, &rect);
    POINT topLeft{rect.left, rect.top}, bottomRight{rect.right, rect.bottom};
    ScreenToClient(dialog, &topLeft);
    ScreenToClient(dialog, &bottomRight);
    return RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

PromptLayout LayoutOf(HWND dialog) {
    PromptLayout layout;
    GetClientRect(dialog, &layout.client);
    layout.icon = InClient(dialog, GetDlgItem(dialog, IDC_PASSWORD_ICON));
    layout.description = InClient(dialog, GetDlgItem(dialog, IDC_STATIC));
    layout.label = InClient(dialog, GetDlgItem(dialog, IDC_PASSWORD_LABEL));
    layout.field = InClient(dialog, GetDlgItem(dialog, IDC_PASSWORD_FIELD));
    layout.ok = InClient(dialog, GetDlgItem(dialog, IDOK));
    layout.cancel = InClient(dialog, GetDlgItem(dialog, IDCANCEL));
    return layout;
}

// The description's text wrapped at its width, as it draws it: its height
// and the height of one line.
std::pair<int, int> TextHeightAndLine(HWND description) {
    char text[1024];
    GetWindowText(description, text, sizeof text);
    RECT rect;
    GetClientRect(description, &rect);
    HDC dc = GetDC(description);
    SelectObject(dc, HFONT::FromWord(static_cast<WORD>(SendMessage(description, WM_GETFONT, 0, 0))));
    TEXTMETRIC metrics;
    GetTextMetrics(dc, &metrics);
    DrawText(dc, text, -1, &rect, DT_LEFT | DT_WORDBREAK | DT_CALCRECT);
    ReleaseDC(description, dc);
    return {rect.bottom - rect.top, metrics.tmHeight};
}

RECT MovedDown(RECT rect, int by) {
    rect.top = static_cast<std::int16_t>(rect.top + by);
    rect.bottom = static_cast<std::int16_t>(rect.bottom + by);
    return rect;
}

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// pam_wrapper copies the services into a /tmp/pam.X of each process that
// uses it, with that process's id in it, and removes it only when the process
// exits through the library's destructor: the checks ended by _exit or a
// signal leave theirs. The ones of this user's ended processes are removed.
void RemoveEndedPamWrapperFolders() {
    std::error_code ignored;
    for (const fs::directory_entry& entry : fs::directory_iterator("/tmp", ignored)) {
        const std::string name = entry.path().filename().string();
        struct stat status {};
        if (name.size() != 5 || !name.starts_with("pam.") || lstat(entry.path().c_str(), &status) != 0 ||
            !S_ISDIR(status.st_mode) || status.st_uid != geteuid()) {
            continue;
        }
        long pid = 0;
        if (!(std::ifstream(entry.path() / "pid") >> pid) || pid <= 0) continue;
        if (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) fs::remove_all(entry.path(), ignored);
    }
}

}  // namespace

class LoginPromptTest : public PasswordDialogTest {
protected:
    void SetUp() override {
        PasswordDialogTest::SetUp();
        ASSERT_STREQ(getenv("PAM_WRAPPER"), "1") << "run under pam_wrapper (ctest sets it up)";
        services = fs::path(configDir) / "pam.d";
        fs::create_directories(services);
        ASSERT_EQ(setenv("PAM_WRAPPER_SERVICE_DIR", services.c_str(), 1), 0);
        user = HostLoginUserName();
        ASSERT_FALSE(user.empty());
        // nothing of control.ini counts
        WriteControlIni("[ScreenSaver.Ziks]\nPWProtected=0\n");
        ChooseLoginLock();
        RememberLockSettings();
    }
    void TearDown() override {
        HostCancelLoginCheck();
        PasswordDialogTest::TearDown();
        RemoveEndedPamWrapperFolders();
    }

    // The service: modules of the tests' own first, then pam_matrix over a
    // password file that gives who the password.
    void Service(const std::vector<std::string>& ownModules, const std::string& who = {}) {
        const fs::path passdb = services.parent_path() / "passdb";
        std::ofstream(passdb) << (who.empty() ? user : who) << ":" << kPassword << ":" << LOGIN_SERVICE << "\n";
        std::ofstream service(services / LOGIN_SERVICE);
        for (const std::string& argument : ownModules) service << "auth required " PAM_TEST_MODULE " " << argument << "\n";
        service << "auth required " PAM_MATRIX_MODULE " passdb=" << passdb.string() << "\n";
        service << "account required " PAM_MATRIX_MODULE " passdb=" << passdb.string() << "\n";
    }

    int Prompt(std::vector<std::function<void()>> steps) {
        return Run(IDD_GET_PASSWORD, DLGGETPASSWORD, std::move(steps));
    }
    static void TypeAndEnter(const std::string& utf8) {
        headless::QueueCharacters(utf8);
        Press(VK_RETURN);
    }
    // The wrong-password notice over the prompt, in its form but naming the
    // login password (or saying the part given of why the check failed),
    // closed once its wait is over.
    std::function<void()> CloseNotice(const char* says = nullptr) {
        return [this, says] {
            HWND active = GetActiveWindow();
            ASSERT_NE(active, dialog) << "no notice over the prompt";
            EXPECT_EQ(noticeOpen, 1);
            char text[256];
            GetDlgItemText(active, IDC_STATIC, text, sizeof text);
            if (says) {
                EXPECT_NE(std::string(text).find(says), std::string::npos) << text;
                EXPECT_TRUE(TextFits(active)) << text;
            } else {
                EXPECT_STREQ(text, "Incorrect password;\n\nCheck your login password and try again.");
            }
            GetWindowText(active, text, sizeof text);
            EXPECT_STREQ(text, "Scurrimps");
            EXPECT_EQ(HICON::FromWord(static_cast<WORD>(SendDlgItemMessage(active, IDC_PASSWORD_ICON, STM_GETICON, 0, 0))),
                      LoadIcon(nullptr, IDI_HAND));
            EXPECT_EQ(StatusLine(), "") << "the prompt behind the notice still says it checks";
            noticesSeen++;
            headless::AdvanceClock(RetryDelay());
            Press(VK_RETURN);
        };
    }
    std::string StatusLine() const {
        char text[64] = "";
        GetWindowText(loginStatusLine, text, sizeof text);
        return text;
    }
    // The notice's text wrapped as it draws it fits its place, above its OK.
    static bool TextFits(HWND notice) {
        const auto [textHeight, lineHeight] = TextHeightAndLine(GetDlgItem(notice, IDC_STATIC));
        const RECT text = InClient(notice, GetDlgItem(notice, IDC_STATIC));
        const RECT ok = InClient(notice, GetDlgItem(notice, IDOK));
        RECT client;
        GetClientRect(notice, &client);
        return textHeight > lineHeight && text.top + textHeight <= text.bottom && text.bottom <= ok.top &&
               ok.bottom <= client.bottom;
    }
    bool BoxSaid(const std::string& part, UINT icon) const {
        for (const headless::ShownMessageBox& box : headless::MessageBoxes()) {
            if (box.text.find(part) != std::string::npos && (box.type & MB_ICONMASK) == icon) return true;
        }
        return false;
    }

    fs::path services;
    std::string user;
    int noticesSeen = 0;
};

TEST_F(LoginPromptTest, SaysWhoseLoginPasswordOpensItAndWarnsOfCapsLock) {
    Service({});
    Prompt({[this] {
                char text[200];
                GetDlgItemText(dialog, IDC_STATIC, text, sizeof text);
                EXPECT_NE(std::string(text).find("Locked by " + user + " since "), std::string::npos) << text;
                EXPECT_NE(std::string(text).find("login password"), std::string::npos) << text;
                EXPECT_EQ(StatusLine(), "");
                ASSERT_FALSE(Limits().empty());
                EXPECT_EQ(Limits().back().fieldId, IDC_PASSWORD_FIELD);
                EXPECT_EQ(Limits().back().limit, LOGIN_PASSWORD_MAX_BYTES) << "bytes of UTF-8";
                headless::SetCapsLock(true);
                headless::AdvanceClock(300);
            },
            [this] {
                EXPECT_EQ(StatusLine(), "Caps Lock is on.");
                headless::SetCapsLock(false);
                headless::AdvanceClock(300);
            },
            [this] {
                EXPECT_EQ(StatusLine(), "");
                Press(VK_ESCAPE);
            }});
}

// The description shows its whole text, off the prompt's right edge and
// clear of the password's label; a text of more lines (a long user name)
// moves the rest of the prompt down as one and makes it taller, the status
// line still below the buttons.
TEST_F(LoginPromptTest, TheDescriptionHoldsItsWholeTextAndTheRestMovesDown) {
    PromptLayout module;
    loginLock = 0;
    Prompt({[&] {
        module = LayoutOf(dialog);
        Press(VK_ESCAPE);
    }});
    ChooseLoginLock();
    struct Case {
        const char* what;
        std::string text;  // empty: the prompt's own
        bool grows;
    };
    const std::vector<Case> cases = {
        {"its own text", "", false},
        {"a long user name",
         "Locked by alexandra-konstantinopoulou since 14:05.\n\nType the login password of "
         "alexandra-konstantinopoulou to unlock the screen.",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Prompt({[&] {
            if (!c.text.empty()) {
                SetDlgItemText(dialog, IDC_STATIC, c.text.c_str());
                FitLoginDescription(dialog);
            }
            const PromptLayout lock = LayoutOf(dialog);
            const auto [textHeight, lineHeight] = TextHeightAndLine(GetDlgItem(dialog, IDC_STATIC));
            EXPECT_EQ(lock.description.left, module.description.left);
            EXPECT_EQ(lock.description.top, module.description.top);
            EXPECT_EQ(lock.client.right - lock.description.right, lock.icon.left) << "a margin as on the left";
            EXPECT_LE(textHeight, lock.description.bottom - lock.description.top) << "the text is cut";
            EXPECT_GE(lock.label.top - (lock.description.top + textHeight), lineHeight / 2) << "text on the label";
            EXPECT_LE(lock.description.bottom, lock.label.top);
            const int moved = lock.label.top - module.label.top;
            EXPECT_EQ(moved > 0, c.grows);
            EXPECT_EQ(lock.client.bottom - module.client.bottom, moved) << "the prompt grows as its parts move";
            EXPECT_TRUE(SameRect(lock.icon, module.icon));
            for (auto [now, then, what] : {std::tuple{lock.label, module.label, "label"},
                                           std::tuple{lock.field, module.field, "field"},
                                           std::tuple{lock.ok, module.ok, "OK"},
                                           std::tuple{lock.cancel, module.cancel, "Cancel"}}) {
                EXPECT_TRUE(SameRect(now, MovedDown(then, moved))) << what;
            }
            const RECT status = InClient(dialog, loginStatusLine);
            EXPECT_GE(status.top, lock.ok.bottom) << "the status line below the buttons";
            EXPECT_GT(status.bottom, status.top);
            EXPECT_LE(status.bottom, lock.client.bottom);
            EXPECT_LE(status.right, lock.client.right);
            Press(VK_ESCAPE);
        }});
    }
}

// Every result but the right password keeps the screen locked.
TEST_F(LoginPromptTest, OnlyTheRightPasswordInItsExactCaseOpens) {
    struct Case {
        const char* what;
        std::string typed;
        bool opens;
    };
    const std::string password = kPassword;
    const std::vector<Case> cases = {
        {"right, with characters outside Windows-1252", password, true},
        {"wrong", "Sesame", false},
        {"other letter case", "sesame \u00e9t\u00e9 \u0436\u4e2d\U0001F511", false},
        {"cut short", password.substr(0, password.size() - 4), false},
        {"empty", "", false},
    };
    Service({});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ForgetWrongAttempts();
        noticesSeen = 0;
        std::vector<std::function<void()>> steps = {[&] { TypeAndEnter(c.typed); }};
        if (!c.opens) steps.push_back(CloseNotice());
        EXPECT_EQ(Prompt(steps), c.opens ? 1 : 0);
        EXPECT_EQ(noticesSeen, c.opens ? 0 : 1);
        EXPECT_EQ(wrongAttempts, c.opens ? 0 : 1) << "a wrong password makes the next one wait";
    }
}

// A check that cannot say yes keeps the lock: a user that PAM does not know
// is a wrong password; a check that fails says what went wrong, in the
// notice. Each counts as a wrong attempt, and its notice holds the wait.
TEST_F(LoginPromptTest, FailedChecksStayLockedAndSaySo) {
    struct Case {
        const char* what;
        std::vector<std::string> modules;
        std::string who;    // the password file's user; empty: ours
        bool service;       // the service file is there
        const char* said;   // in the notice; nullptr: "Incorrect password"
    };
    const std::vector<Case> cases = {
        {"unknown user", {}, "nobody-here", true, nullptr},
        {"a module that crashes", {"crash"}, "", true, "crashed"},
        {"no service", {}, "", false, "could not be checked"},
        {"another user checked", {"rename"}, "scurrimps-someone-else", true, "could not be checked"},
        {"a second hidden prompt", {"ask-twice"}, "", true, "could not be checked"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        headless::ClearMessageBoxes();
        ForgetWrongAttempts();
        noticesSeen = 0;
        Service(c.modules, c.who);
        if (!c.service) fs::remove(services / LOGIN_SERVICE);
        EXPECT_EQ(Prompt({[] { TypeAndEnter(kPassword); }, CloseNotice(c.said)}), 0);
        EXPECT_TRUE(headless::MessageBoxes().empty()) << headless::MessageBoxes().front().text;
        EXPECT_EQ(noticesSeen, 1);
        EXPECT_EQ(wrongAttempts, 1);
        EXPECT_TRUE(RetryAllowed()) << "the next key would find the wait still on";
        EXPECT_TRUE(Children().empty()) << "the checking child is reaped";
    }
}

// The box of PAM's messages over the prompt takes the activation and the
// keyboard as the notice does, and closes by Return or by a click on its OK:
// a box that cannot be closed would leave the lock with no prompt to type
// into.
TEST_F(LoginPromptTest, TheMessagesBoxTakesTheKeyboardAndCloses) {
    headless::SetMessageBoxesInteractive(true);
    Service({"talk"});
    for (bool click : {false, true}) {
        SCOPED_TRACE(click ? "a click on OK" : "Return");
        ForgetWrongAttempts();
        noticesSeen = 0;
        const auto closeBox = [click] {
            HWND box = GetActiveWindow();
            ASSERT_TRUE(box);
            ASSERT_NE(box, dialog) << "the box is not active";
            HWND ok = GetDlgItem(box, IDOK);
            EXPECT_EQ(GetFocus(), ok) << "the keys do not reach it";
            if (!click) {
                Press(VK_RETURN);
                return;
            }
            RECT r;
            GetWindowRect(ok, &r);
            headless::QueueClick((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        };
        std::vector<std::function<void()>> steps = {[] { TypeAndEnter("guess"); }, closeBox, CloseNotice()};
        EXPECT_EQ(Prompt(steps), 0);
        MSG quit;
        EXPECT_FALSE(PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE))
            << "a box stayed open until the script ran out";
        EXPECT_EQ(noticesSeen, 1) << "the notice comes after the box";
    }
}

TEST_F(LoginPromptTest, ModulesMessagesAreShownOverThePrompt) {
    Service({"talk"});
    EXPECT_EQ(Prompt({[] { TypeAndEnter("guess"); }, CloseNotice()}), 0);
    EXPECT_TRUE(BoxSaid("Last login: yesterday \x97 from the console", MB_ICONSTOP)) << "in Windows-1252";
    EXPECT_TRUE(BoxSaid("The account is locked due to 3 failed logins.", MB_ICONSTOP));
    headless::ClearMessageBoxes();
    ForgetWrongAttempts();
    EXPECT_EQ(Prompt({[] { TypeAndEnter(kPassword); }}), 1) << "messages do not stop the right password";
    EXPECT_TRUE(BoxSaid("The account is locked", MB_ICONSTOP));
}

// While the check runs the prompt says so, takes no input, its field keeps
// nothing of the password, and the password is in neither the child's
// arguments nor its environment; past the time limit the child is killed and
// the screen stays locked.
TEST_F(LoginPromptTest, AHangingCheckIsAbandonedAtTheTimeLimit) {
    Service({"hang"});
    headless::SetDescriptorWait(50);
    Prompt({[] { TypeAndEnter(kPassword); },
            [this] {
                EXPECT_EQ(StatusLine(), "Checking the password...");
                const std::string kept = headless::WindowTextStorage(Item(IDC_PASSWORD_FIELD));
                EXPECT_EQ(kept.find_first_not_of('\0'), std::string::npos)
                    << "the field keeps nothing of the password once it is sent";
                EXPECT_FALSE(Enabled(IDC_PASSWORD_FIELD));
                EXPECT_FALSE(Enabled(IDOK));
                EXPECT_FALSE(Enabled(IDCANCEL));
                const std::vector<pid_t> children = Children();
                ASSERT_EQ(children.size(), 1u);
                for (const char* part : {"cmdline", "environ"}) {
                    const std::string text = Slurp(fs::path("/proc") / std::to_string(children[0]) / part);
                    EXPECT_EQ(text.find("Sesame"), std::string::npos) << part;
                }
                headless::QueueText("x");
                Press(VK_ESCAPE);
                PostMessage(dialog, WM_COMMAND, IDOK, 0);
                PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
            },
            [] {
                EXPECT_TRUE(IsWindow(dialog)) << "nothing ends the prompt while it checks";
                headless::AdvanceClock(59999);
            },
            [this] {
                EXPECT_EQ(StatusLine(), "Checking the password...") << "the check has 60 s";
                headless::AdvanceClock(1);
            },
            CloseNotice("took too long")});
    EXPECT_TRUE(Children().empty()) << "the hanging child is killed and reaped";
    EXPECT_EQ(wrongAttempts, 1);
}

// A prompt that goes while its check runs abandons it: a later answer opens
// nothing.
TEST_F(LoginPromptTest, APromptDestroyedWhileCheckingLeavesNoChild) {
    Service({"hang"});
    headless::SetDescriptorWait(50);
    EXPECT_EQ(Prompt({[] { TypeAndEnter(kPassword); }, [] { DestroyWindow(dialog); }}), 0);
    EXPECT_TRUE(Children().empty());
    EXPECT_EQ(loginCheckRunning, 0);
}
