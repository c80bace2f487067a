// WinHelp: the help engine's entry. HELP_CONTEXT shows the topic of that
// context number from a help file that one of the program's modules carries,
// in the help window; HELP_QUIT closes that window. A file or a context that
// does not exist, or a window that cannot be made, answers 0, so that the
// program can say that help did not start.
#include "platform/constants.h"
#include "platform/core/help/help_internal.h"
#include "platform/core/kernel/kernel_internal.h"
#include "platform/user.h"

namespace {

platform::HelpObserver observer = nullptr;

BOOL ShowContext(LPCSTR helpFile, DWORD context) {
    const HelpFileResource* file = platform::FindHelpFile(helpFile);
    if (file == nullptr) return 0;
    std::optional<platform::HelpTopic> topic =
        platform::ReadHelpTopic(std::string_view(file->text, file->size), context);
    return topic && platform::ShowHelpTopic(*topic) ? 1 : 0;
}

}  // namespace

namespace platform {

void SetHelpObserver(HelpObserver newObserver) { observer = newObserver; }

}  // namespace platform

BOOL WinHelp(HWND window, LPCSTR helpFile, UINT command, DWORD data) {
    BOOL result = 0;
    switch (command) {
        case HELP_CONTEXT:
            result = ShowContext(helpFile, data);
            break;
        case HELP_QUIT:
            platform::CloseHelpWindow();
            result = 1;
            break;
        default:
            break;
    }
    if (observer) observer(window, helpFile ? helpFile : "", command, data, result);
    return result;
}
