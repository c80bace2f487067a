// A lock's process: signals of its terminal ignored, no core file, not
// readable by a debugger or through /proc (x11_process_guard.cpp).
#pragma once

namespace x11 {

void HardenLockProcess();

}  // namespace x11
