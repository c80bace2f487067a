// The module's identity and string table; the dialog templates come from
// dialog_templates.cpp beside this file, the sprites from ziks.bmp and
// ziks2.bmp, which the build embeds as sprites.cpp, and the help file from
// control.hlp, embedded as help_files.cpp.
#include "platform/module.h"
#include "resources/module_parts.h"
#include "resources/resource_ids.h"

namespace {

const char* const exportedProcedures[] = {
    "SCREENSAVERPROC",   "SCREENSAVERCONFIGUREDIALOG", "DLGGETPASSWORD",
    "DLGINVALIDPASSWORD", "DLGCHANGEPASSWORD",         "HELPMESSAGEFILTERHOOKFUNCTION",
    nullptr,
};

const StringResource stringTable[] = {
    {IDS_PROTECTED_KEY, "PWProtected"},
    {IDS_INI_FILE, "control.ini"},
    {IDS_PASSWORD_SECTION, "ScreenSaver"},
    {IDS_PASSWORD_KEY, "Password"},
    {IDS_MISMATCH, "The values for New Password and Retype New Password do not match.\n\nTry again."},
    {IDS_CHANGE_PASSWORD_TITLE, "Change Password"},
    {IDS_WRONG_OLD_PASSWORD,
     "The value for Old Password is not correct.\n\nCheck your screen-saver password, and then try "
     "again."},
    {IDS_APP_SECTION, "ScreenSaver.Ziks"},
    {IDS_HELP_FAILED,
     "Not enough memory to start Help.\n\nQuit one or more applications to increase available "
     "memory, and then try again."},
    {IDS_HELP_FILE, "control.hlp"},
};

}  // namespace

const ModuleDefinition& ProgramModule() {
    static const ModuleDefinition module = {
        // The module name is not the name that anyone sees: the platform
        // lists a screen saver by its description after "SCRNSAVE :", and
        // finds a module by this name (GetModuleHandle). It is the name the
        // module was built with, kept so that it is found by it as before.
        "DADARERU",
        "SCRNSAVE :Scurrimps",
        exportedProcedures,
        stringTable,
        sizeof stringTable / sizeof stringTable[0],
        moduleBitmaps,
        moduleBitmapCount,
        moduleDialogs,
        moduleDialogCount,
        moduleHelpFiles,
        moduleHelpFileCount,
    };
    return module;
}
