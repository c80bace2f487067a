// The lock's hold on its screen window, beside the saver's own handling.
#pragma once

// From here on, when another program destroys the saver window's screen
// window, a lock gets a new one and takes the input again, while a saver
// that is not a lock ends, as it would on any input.
void KeepSaverWindow();
