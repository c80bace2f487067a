/*
 * Fills one process-wide table with PAM's functions, looked up by name at run time, and hands out
 * its address only when the lookup reports itself complete.
 */
#include "platform/login/pam_library.h"

#include "platform/dynamic/dynamic_library.h"

namespace login {
namespace {

bool Load(PamLibrary& table) {
    dynamic::Library so("libpam.so.0");
    so.Find("pam_start", &table.start);
    so.Find("pam_end", &table.end);
    so.Find("pam_authenticate", &table.authenticate);
    so.Find("pam_setcred", &table.setcred);
    so.Find("pam_set_item", &table.setItem);
    so.Find("pam_get_item", &table.getItem);
    so.Find("pam_strerror", &table.strerror);
    return so.Complete("no password can be checked");
}

}  // namespace

const PamLibrary* LoadPam() {
    static PamLibrary table{};
    // A failed load is remembered too: later calls answer nullptr without trying again.
    static const bool loaded = Load(table);
    return loaded ? &table : nullptr;
}

}  // namespace login
