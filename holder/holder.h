// The holder of a protected saver: the process that was started, which
// covers the screen, holds the keyboard and pointer and defends its window,
// and runs the module (colony, dialogs, password) in a process beside it
// that it starts again whenever that process ends without the right
// password. Start reading at RunHolder in holder.cpp.
#pragma once

#include <X11/Xlib.h>

// The variables that tell a module process its channel and its window.
constexpr const char* kModuleChannelVariable = "SCURRIMPS_MODULE_CHANNEL";
constexpr const char* kModuleWindowVariable = "SCURRIMPS_SAVER_WINDOW";
// A sealed copy of the settings file as the holder found it at its start
// (none when it could not read it whole): a module started later reads that
// whenever the file itself cannot be read, as the lock did when it began.
constexpr const char* kSettingsAtStartVariable = "SCURRIMPS_SETTINGS_AT_START";

// Runs the lock on $DISPLAY until its module says the right password was
// given (0); 0 at once when anotherSaverRuns says the display has one (it
// marks this lock as the display's running saver otherwise); 1 without a
// display; 2, without locking, when sealSettings (the settings file in a
// sealed descriptor) fails or the input cannot be taken, as a saver that
// cannot lock.
int RunHolder(bool (*anotherSaverRuns)(Display* display), int (*sealSettings)());
