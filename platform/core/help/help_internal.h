// The help engine, file by file:
//   win_help      WinHelp: which topic to show, and the quit request
//   help_file     the help files' text form, read into topics
//   help_window   the "Scurrimps Help" window that shows one topic
// Start reading at WinHelp in win_help.cpp.
//
// This header is what those files share, and what the core's reset and the
// headless record need. Not for the saver's own code.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace platform {

struct HelpParagraph {
    std::string text;       // Windows-1252, the paragraph's lines joined with blanks
    bool listItem = false;  // drawn with a bullet and a hanging indent
};

struct HelpTopic {
    DWORD context = 0;
    std::string title;
    std::vector<HelpParagraph> paragraphs;
};

// The topic of that context number in a help file's text; none when the file
// has no such topic.
std::optional<HelpTopic> ReadHelpTopic(std::string_view file, DWORD context);

// Shows topic in the help window, made when there is none yet and brought to
// the front, scrolled to the top. False when the window cannot be made.
bool ShowHelpTopic(const HelpTopic& topic);
// Closes the help window, when one is open.
void CloseHelpWindow();
// The help window, empty while none is open.
HWND HelpWindow();

// Watches every WinHelp request and its answer (the headless backend's record).
using HelpObserver = void (*)(HWND window, const char* helpFile, UINT command, DWORD data,
                              BOOL result);
void SetHelpObserver(HelpObserver observer);

// Forgets the help window and its class without sending a message. Part of
// ResetCore, before the windows are forgotten.
void ResetHelp();

}  // namespace platform
