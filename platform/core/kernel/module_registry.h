// The modules that the program has registered, by instance handle.
#pragma once

#include <functional>

#include "platform/module.h"

namespace platform {

// The definition that instance was registered with; nullptr for any other handle.
const ModuleDefinition* FindModule(HINSTANCE instance);
// Every registered module's definition.
void ForEachModule(const std::function<void(const ModuleDefinition&)>& visit);

}  // namespace platform
