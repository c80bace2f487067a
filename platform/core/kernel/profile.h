// The initialisation-file (INI) reader and writer behind GetPrivateProfileInt,
// GetPrivateProfileString and WritePrivateProfileString.
#pragma once

#include <string>

namespace platform {

// Directory used instead of the environment's configuration directory; the
// empty text drops the override. Tests and the headless backend set it.
void SetConfigDirOverride(const std::string& dir);

// The configuration directory in use (override, SCURRIMPS_CONFIG_DIR,
// $XDG_CONFIG_HOME/scurrimps, ~/.config/scurrimps); empty when none is known.
std::string ConfigDir();

// The full path of a bare profile file name such as "control.ini"; empty when
// the name is refused (a directory part, "..", an absolute path) or no
// configuration directory is known.
std::string ProfileFilePath(const char* file);

// The text of a profile file as it was when the program started, kept by a
// process that starts later for the same run (a lock's module process):
// GetPrivateProfileInt and GetPrivateProfileString read it instead of the
// file, as they would have read the file then, and the file counts as
// readable at start; the host's whole reads still read the file as it is
// now. An empty file name keeps none.
void KeepProfileReadAtStart(const std::string& file, const std::string& content);

}  // namespace platform
