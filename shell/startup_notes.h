// The lines the program writes on stderr when it cannot do what was asked,
// or does something other than what the user may expect: each names what to
// change. The texts are made here, apart from where they are written, so that
// every mode says the same.
#pragma once

#include <string>

// No display opened: what DISPLAY and WAYLAND_DISPLAY hold, and which of
// them was tried (an empty variable counts as not set).
std::string NoDisplayNote(bool x11Tried, bool waylandTried);

// control.ini is there but cannot be read whole: its path and why.
std::string UnreadableSettingsNote();

// A command line that is no mode of its own opens the settings dialog; this
// names it and points to --help. Empty for the empty command line.
std::string OtherArgumentsNote(const char* commandLine);

// Notes for the terminal only (see NoteOnTerminal): where the saver looked
// for control.ini when there is none, and a zik count that the colony cannot
// draw as it is written (read from the module's section). Empty when there
// is nothing to say.
std::string MissingSettingsNote();
std::string ZikCountNote();

// Writes the line when stderr is a terminal: a saver started by a framework
// over and over would otherwise fill its log with the same line.
void NoteOnTerminal(const std::string& note);
