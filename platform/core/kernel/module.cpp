// Registered modules. A module registered again under the same name keeps its
// instance handle and takes the new definition. No other modules exist on
// this host: Pen Windows and its kin are never found.
#include <memory>

#include "platform/core/kernel/kernel_internal.h"
#include "platform/core/kernel/kernel_strings.h"
#include "platform/core/kernel/module_registry.h"
#include "platform/core/kernel/object_registry.h"
#include "platform/kernel.h"

namespace platform {
namespace {

struct ModuleRecord {
    ModuleDefinition definition;
};

Registry<ModuleRecord>& Modules() {
    static Registry<ModuleRecord> registry(HandleKind::Instance);
    return registry;
}

HINSTANCE FindByName(const char* name) {
    HINSTANCE found;
    Modules().ForEach([&](std::uint16_t word, ModuleRecord& record) {
        if (!found && CompareNoCase(record.definition.moduleName, name) == 0)
            found = HINSTANCE::FromWord(word);
    });
    return found;
}

}  // namespace

const ModuleDefinition* FindModule(HINSTANCE instance) {
    const ModuleRecord* record = Modules().Find(instance.Word());
    return record != nullptr ? &record->definition : nullptr;
}

void ForEachModule(const std::function<void(const ModuleDefinition&)>& visit) {
    Modules().ForEach([&](std::uint16_t, ModuleRecord& record) { visit(record.definition); });
}

void ResetModules() { Modules().Clear(); }

}  // namespace platform

using namespace platform;

HINSTANCE RegisterModule(const ModuleDefinition& module) {
    if (HINSTANCE existing = FindByName(module.moduleName)) {
        Modules().Find(existing.Word())->definition = module;
        return existing;
    }
    auto record = std::make_unique<ModuleRecord>();
    record->definition = module;
    return HINSTANCE::FromWord(Modules().Add(std::move(record)));
}

HINSTANCE GetModuleHandle(LPCSTR moduleName) {
    if (moduleName == nullptr) return nullptr;
    return FindByName(moduleName);
}

FARPROC GetProcAddress(HINSTANCE, LPCSTR) { return nullptr; }
