/*
 * Gives a run its own temporary configuration directory and a module in its starting state. The
 * constructor makes the directory and passes on to Restart, which resets the platform to get the
 * instance, then resets the module's variables, and sets instance and section name last so that
 * the reset does not undo them. The control.ini helpers work on the file directly, not through the
 * profile calls.
 */
#include "session/saver_session.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "colony/colony_state.h"
#include "password/password_state.h"
#include "platform/headless/headless.h"
#include "platform/kernel.h"
#include "resources/resource_ids.h"
#include "settings/settings_state.h"
#include "state/saver_state.h"
#include "state/shared_strings.h"

void ResetModuleState() {
    ResetSaverState();
    ResetSharedStrings();
    ResetColonyState();
    ResetSettingsState();
    ResetPasswordState();
}

SaverSession::SaverSession(int screenWidth, int screenHeight) {
    // mkdtemp fills in the X's in place; when it fails, configDir_ stays empty and Ready() is
    // false.
    std::string pattern = (std::filesystem::temp_directory_path() / "scurrimps-test.XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) configDir_ = pattern;
    Restart(screenWidth, screenHeight);
}

SaverSession::~SaverSession() {
    headless::SetIdleHandler(nullptr);
    headless::ClearFailures();
    headless::SetConfigDir("");
    // With an error_code, a failed removal does not throw out of the destructor.
    std::error_code ignored;
    if (!configDir_.empty()) std::filesystem::remove_all(configDir_, ignored);
}

void SaverSession::Restart(int screenWidth, int screenHeight) {
    HINSTANCE instance = headless::Reset(ProgramModule(), screenWidth, screenHeight);
    headless::SetConfigDir(configDir_);
    ResetModuleState();
    hInstance = instance;
    LoadString(hInstance, IDS_APP_SECTION, appSection, sizeof appSection);
}

void SaverSession::WriteControlIni(const std::string& text) const {
    std::ofstream(configDir_ + "/control.ini", std::ios::binary) << text;
}

std::string SaverSession::ReadControlIni() const {
    std::ifstream in(configDir_ + "/control.ini", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool SaverSession::ControlIniExists() const {
    return std::filesystem::exists(configDir_ + "/control.ini");
}
