// The directories that the programs live and work in. None has a trailing separator.

#pragma once

#include <string>

namespace qv {

// Empty when the variable is not set.
std::string Environment(const char* name);

// The file of the running program.
std::string ProgramFile();

// Where the programs and their libraries lie: the directory of the module that holds this code.
std::string SystemDirectory();

// Settings, library, logs and help: $QUORVEL_HOME, else quorvel under $XDG_DATA_HOME.
std::string HomeDirectory();

// Where this user's programs meet: under $XDG_RUNTIME_DIR, else under the temporary directory. It
// is made with mode 0700; one that belongs to another user or is open to others throws.
std::string RuntimeDirectory();

}  // namespace qv
