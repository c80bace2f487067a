// A fresh run of the saver's module on the headless backend, as the unit
// tests, zikview and the benchmark start it: the platform started anew, every
// module-wide variable at its value at program start, the module's instance
// and its control.ini section set as the entry routine sets them, and a
// configuration directory of its own, removed with it. The shared strings are
// left to the code under test, which loads them where the program does.
#pragma once

#include <string>

// Every module-wide variable of the saver back at its value at program start.
void ResetModuleState();

class SaverSession {
public:
    explicit SaverSession(int screenWidth = 640, int screenHeight = 480);
    ~SaverSession();
    SaverSession(const SaverSession&) = delete;
    SaverSession& operator=(const SaverSession&) = delete;

    // false when no configuration directory could be made.
    bool Ready() const { return !configDir_.empty(); }
    const std::string& ConfigDir() const { return configDir_; }

    // Starts the platform and the module afresh on a screen of that size; the
    // configuration directory and its files stay.
    void Restart(int screenWidth, int screenHeight);

    void WriteControlIni(const std::string& text) const;
    // Empty when there is no control.ini.
    std::string ReadControlIni() const;
    bool ControlIniExists() const;

private:
    std::string configDir_;
};
