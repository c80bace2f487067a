// The resources of registered modules: the string table, bitmaps, dialog
// templates and help files, and the test overrides of bitmaps.
#include "platform/core/kernel/resources.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/core/kernel/faults.h"
#include "platform/core/kernel/kernel_strings.h"
#include "platform/core/kernel/module_registry.h"
#include "platform/kernel.h"

namespace platform {
namespace {

// An override replaces a module's bitmap with dib, or, while hidden is set, makes the lookup fail
// whatever dib holds.
struct BitmapOverride {
    std::string name;
    bool hidden = false;
    std::vector<std::uint8_t> dib;
};

std::vector<BitmapOverride>& Overrides() {
    static std::vector<BitmapOverride> overrides;
    return overrides;
}

// Finds the entry for this name or appends a visible one with an empty image, so a name has at
// most one entry whatever its letter case. The reference points into the vector and holds only
// until the next append or clear; callers fill it at once.
BitmapOverride& OverrideNamed(const char* name) {
    for (BitmapOverride& entry : Overrides())
        if (CompareNoCase(entry.name.c_str(), name) == 0) return entry;
    Overrides().push_back(BitmapOverride{name, false, {}});
    return Overrides().back();
}

const BitmapOverride* FindOverride(const char* name) {
    for (const BitmapOverride& entry : Overrides())
        if (CompareNoCase(entry.name.c_str(), name) == 0) return &entry;
    return nullptr;
}

}  // namespace

const DialogTemplate* FindDialogTemplate(HINSTANCE instance, WORD id) {
    const ModuleDefinition* module = FindModule(instance);
    if (module == nullptr) return nullptr;
    for (std::size_t i = 0; i < module->dialogCount; ++i)
        if (module->dialogs[i].id == id) return &module->dialogs[i];
    return nullptr;
}

const HelpFileResource* FindHelpFile(const char* name) {
    if (name == nullptr) return nullptr;
    // Cuts the name after its last separator or drive colon: "C:\HELP\APP.HLP" leaves "APP.HLP".
    const char* base = name;
    for (const char* c = name; *c != '\0'; ++c)
        if (*c == '\\' || *c == '/' || *c == ':') base = c + 1;
    const HelpFileResource* found = nullptr;
    ForEachModule([&](const ModuleDefinition& module) {
        // Testing found here makes the modules visited after a match skip their loops, so the
        // first match wins.
        for (std::size_t i = 0; found == nullptr && i < module.helpFileCount; ++i)
            if (CompareNoCase(module.helpFiles[i].name, base) == 0) found = &module.helpFiles[i];
    });
    return found;
}

void OverrideBitmap(const char* name, std::vector<std::uint8_t> dib) {
    if (name == nullptr) return;
    BitmapOverride& entry = OverrideNamed(name);
    // Clears an earlier HideBitmap of the same name, which would otherwise still win over the new
    // image.
    entry.hidden = false;
    entry.dib = std::move(dib);
}

void HideBitmap(const char* name) {
    if (name == nullptr) return;
    BitmapOverride& entry = OverrideNamed(name);
    entry.hidden = true;
    entry.dib.clear();
}

void ResetBitmapOverrides() { Overrides().clear(); }

bool FindBitmapResource(HINSTANCE instance, const char* name, const std::uint8_t** dib,
                        std::size_t* size) {
    const ModuleDefinition* module = FindModule(instance);
    if (module == nullptr || name == nullptr) return false;
    // Overrides come after the module check, so they never help an unregistered instance, yet they
    // can supply a name the module lacks. The override keeps ownership of the bytes: the pointer
    // handed out holds only until that name is overridden again or hidden, or the overrides are
    // reset.
    if (const BitmapOverride* entry = FindOverride(name)) {
        if (entry->hidden) return false;
        *dib = entry->dib.data();
        *size = entry->dib.size();
        return true;
    }
    for (std::size_t i = 0; i < module->bitmapCount; ++i) {
        const BitmapResource& resource = module->bitmaps[i];
        if (CompareNoCase(resource.name, name) != 0) continue;
        *dib = resource.dib;
        *size = resource.size;
        return true;
    }
    return false;
}

}  // namespace platform

using namespace platform;

int LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int capacity) {
    // Emptied before any exit, so a caller that ignores a result of 0 still reads a terminated
    // string.
    if (buffer != nullptr && capacity > 0) buffer[0] = 0;
    if (ShouldFail(Fault::LoadString)) return 0;
    const ModuleDefinition* module = FindModule(instance);
    if (buffer == nullptr || capacity <= 0 || module == nullptr) return 0;
    for (std::size_t i = 0; i < module->stringCount; ++i) {
        const StringResource& entry = module->strings[i];
        if (entry.id != id || entry.text == nullptr) continue;
        // One byte is kept for the terminator: an eight-character text with capacity 5 is cut to
        // four characters, and 4 is returned. The check above keeps capacity - 1 from going
        // negative and turning into a huge size.
        std::size_t length = std::min(std::strlen(entry.text), static_cast<std::size_t>(capacity - 1));
        std::memcpy(buffer, entry.text, length);
        buffer[length] = 0;
        return static_cast<int>(length);
    }
    return 0;
}

