// A fresh start of the dialog manager, for ResetCore.
#include "platform/core/dialog/dialog_internal.h"

namespace platform {

void ResetDialogs() {
    ResetDialogRecords();
    ResetSystemMenus();
    ResetStaticControls();
    ResetEditControls();
    ResetButtonControls();
    ResetDialogClasses();
}

}  // namespace platform
