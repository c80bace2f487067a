// The entry routine: prepares what both modes need, runs the saver window or
// the configuration dialog as the command line says, and undoes the
// preparations before it returns the exit code.
#include "shell/saver_main.h"

#include <cstdio>

#include "colony/colony.h"
#include "password/lock_settings.h"
#include "password/login_lock.h"
#include "platform/gdi.h"
#include "platform/host.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "resources/resource_ids.h"
#include "saver_window/window_keeper.h"
#include "settings/config_dialog.h"
#include "settings/settings_state.h"
#include "password/password_state.h"
#include "settings/settings_store.h"
#include "state/shared_strings.h"
#include "shell/help_hook.h"
#include "shell/startup_notes.h"
#include "state/saver_state.h"

namespace {

using RegisterPenAppProc = void (*)(WORD flags, BOOL registerApp);

enum class RunMode { Saver, ConfigureOwned, ConfigureUnowned };

// Compares the whole argument without regard to case, so "/S" selects the saver, while "/s 1" or
// an empty line matches nothing and falls through to ConfigureUnowned.
RunMode ModeFromCommandLine(LPCSTR commandLine) {
    if (lstrcmpi(commandLine, "/s") == 0 || lstrcmpi(commandLine, "-s") == 0 ||
        lstrcmpi(commandLine, "s") == 0) {
        return RunMode::Saver;
    }
    if (lstrcmpi(commandLine, "/c") == 0 || lstrcmpi(commandLine, "-c") == 0 ||
        lstrcmpi(commandLine, "c") == 0) {
        return RunMode::ConfigureOwned;
    }
    return RunMode::ConfigureUnowned;
}

}  // namespace

BOOL IsSaverCommandLine(LPCSTR commandLine) { return ModeFromCommandLine(commandLine) == RunMode::Saver; }

// The order matters: LoadString and LoadSharedStrings read from hInstance, and the shared strings
// hold the profile's file and key names, so they are filled before the settings are loaded. The
// globals stay filled after the return.
BOOL SaverStartsAsLock(HINSTANCE instance) {
    hInstance = instance;
    LoadString(hInstance, IDS_APP_SECTION, appSection, sizeof appSection);
    LoadSharedStrings();
    LoadSettings();
    return passwordProtected != 0;
}

namespace {

// A protected saver that does not hold the grabs would only look like a lock:
// input would still reach the programs behind it.
bool ProtectedWithoutLock() {
    // Grabs in place settle the question, whatever the settings say; only without them is the
    // protection looked up.
    if (HostInputLocked(saverWindow)) return false;
    return ProtectionStillOn();
}

}  // namespace

int SaverMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine,
              int /*showState*/) {
    hInstance = instance;

    // With Pen Windows there, registering makes the edit fields of the
    // program's dialogs take handwriting, so that a pen user can type the
    // password. This host has no Pen Windows (SM_PENWINDOWS is 0), so none of
    // it runs here; it stays so that the entry routine is the same on every
    // platform that the module runs on, in the same order.
    RegisterPenAppProc penRegister = nullptr;
    HINSTANCE penWindows = HINSTANCE::FromWord(static_cast<WORD>(GetSystemMetrics(SM_PENWINDOWS)));
    if (penWindows) {
        penRegister = reinterpret_cast<RegisterPenAppProc>(GetProcAddress(penWindows, "RegisterPenApp"));
    }
    if (penRegister) penRegister(RPA_DEFAULT, true);

    LoadString(hInstance, IDS_APP_SECTION, appSection, sizeof appSection);

    helpMessage = RegisterWindowMessage(appSection);
    if (helpMessage != 0) {
        filterHookProc = MakeProcInstance(HELPMESSAGEFILTERHOOKFUNCTION, hInstance);
        previousFilterHook = SetWindowsHook(WH_MSGFILTER, filterHookProc);
    }

    int exitCode = 0;
    switch (ModeFromCommandLine(commandLine)) {
    case RunMode::Saver:
        if (!previousInstance && !LockSettingsReadable()) {
            std::fprintf(stderr, "%s\n", UnreadableSettingsNote().c_str());
            exitCode = EXIT_CANNOT_LOCK;
            break;
        }
        if (!previousInstance && !LoginLockChosen()) {
            NoteOnTerminal(MissingSettingsNote());
            NoteOnTerminal(ZikCountNote());
        }
        if (!CreateSaverWindow(instance, previousInstance)) {
            exitCode = 0;
        } else if (ProtectedWithoutLock()) {
            std::fputs("scurrimps: cannot grab the keyboard and mouse; not locking the screen\n",
                       stderr);
            DestroyWindow(saverWindow);
            exitCode = EXIT_CANNOT_LOCK;
        } else {
            KeepSaverWindow();
            HostSaverShown(saverWindow);
            exitCode = RunMessageLoop();
        }
        break;
    case RunMode::ConfigureOwned:
        exitCode = RunConfigureDialog(instance, true);
        break;
    case RunMode::ConfigureUnowned:
        if (const std::string note = OtherArgumentsNote(commandLine); !note.empty()) {
            std::fprintf(stderr, "%s\n", note.c_str());
        }
        exitCode = RunConfigureDialog(instance, false);
        break;
    }

    if (penRegister) penRegister(RPA_DEFAULT, false);
    if (helpMessage != 0) {
        UnhookWindowsHook(WH_MSGFILTER, filterHookProc);
        FreeProcInstance(filterHookProc);
    }
    return exitCode;
}

// The null window takes messages for all the program's windows. GetMessage gives zero for WM_QUIT
// but still fills msg, so wParam can be read after the loop.
int RunMessageLoop() {
    MSG msg;
    while (GetMessage(&msg, HWND(), 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return msg.wParam;
}

BOOL CreateSaverWindow(HINSTANCE /*instance*/, HINSTANCE previousInstance) {
    if (previousInstance) return false;
    return CreateSaverClassWindow(SCREENSAVERPROC);
}

// Needs hInstance set. CreateWindowEx calls the procedure before it returns, so during WM_CREATE
// saverWindow does not yet hold the new window and the procedure must use its own argument.
BOOL CreateSaverClassWindow(WNDPROC procedure) {
    WNDCLASS saverClass;
    saverClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_SAVEBITS;
    saverClass.lpfnWndProc = procedure;
    saverClass.cbClsExtra = 0;
    saverClass.cbWndExtra = 0;
    saverClass.hInstance = hInstance;
    saverClass.hIcon = LoadIcon(hInstance, IDI_APP);
    saverClass.hCursor = HCURSOR();
    saverClass.hbrBackground = HBRUSH(GetStockObject(BLACK_BRUSH));
    saverClass.lpszMenuName = nullptr;
    saverClass.lpszClassName = "WindowsScreenSaverClass";
    if (!RegisterClass(&saverClass)) return false;

    saverWindow = CreateWindowEx(WS_EX_TOPMOST, "WindowsScreenSaverClass", "",
                                 WS_POPUP | WS_VISIBLE, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                                 GetSystemMetrics(SM_CYSCREEN), HWND(), HMENU(), hInstance, 0);
    return saverWindow ? true : false;
}

// The result is 0 only when no procedure instance could be made; otherwise it is 1, whatever the
// dialog returned. SaverMain passes it on as the exit code.
WORD RunConfigureDialog(HINSTANCE instance, BOOL ownedByActiveWindow) {
    DLGPROC configureProc = MakeProcInstance(SCREENSAVERCONFIGUREDIALOG, instance);
    if (!configureProc) return 0;

    HWND owner = ownedByActiveWindow ? GetActiveWindow() : HWND();
    if (RegisterDialogExtras(instance)) {
        saverWindow = HWND();
        DialogBox(instance, IDD_CONFIGURE, owner, configureProc);
    }
    FreeProcInstance(configureProc);
    return 1;
}

BOOL RegisterDialogExtras(HINSTANCE /*instance*/) { return true; }
