// DataFilePath: where the utility keeps the plug-in data between runs when
// --data does not say.
//
// The per-user data folder of the XDG base-directory rules: $XDG_DATA_HOME
// when it is set to an absolute path, else $HOME/.local/share; the file is
// larkspur/buzzer.dat inside it. Without either variable the current folder
// is used, so the program still runs (and says where it writes). On Windows
// (win/DataFilePath.cpp) the folder is the user's roaming application data,
// %APPDATA%\larkspur\buzzer.dat.
//
// No state; any thread.
#pragma once

#include <string>

#include "host/hostkit/HostResult.h"

namespace larkspur {

#ifndef _WIN32
// The default data file for the given environment values (null = unset).
std::string DefaultDataPath(const char* xdgDataHome, const char* home);
#endif
// The same for the running process's environment.
std::string DefaultDataPath();

#ifndef _WIN32
// A file name as a person types it (in the terminal's prompts), made absolute: "~" and "~/..." stand for
// `home` (when set), a relative name is taken from `currentFolder`.
std::string AbsoluteFilePath(const std::string& typed, const char* home, const std::string& currentFolder);
// The same for the running process (its HOME and current folder).
std::string AbsoluteFilePath(const std::string& typed);
#endif

// Creates the folders leading to `filePath` (like mkdir -p of its parent):
// success when the parent folder exists afterwards, else kUnwritable.
HostResult EnsureParentFolder(const std::string& filePath);

}  // namespace larkspur
