// The fixture of every test of the saver's own code: a SaverSession for each
// test, and the dialog driver to play the user in the module's dialogs.
#pragma once

#include <optional>
#include <string>

#include "dialog_driver.h"
#include "session/saver_session.h"

class SaverTest : public DialogDriver {
protected:
    void SetUp() override;
    void TearDown() override;

    // The platform and the module started afresh on a screen of that size,
    // within one test; control.ini stays.
    void StartPlatform(int screenWidth, int screenHeight);

    void WriteControlIni(const std::string& text) const { session_->WriteControlIni(text); }
    std::string ReadControlIni() const { return session_->ReadControlIni(); }
    bool ControlIniExists() const { return session_->ControlIniExists(); }

    std::string configDir;

private:
    std::optional<SaverSession> session_;
};
