// Paths as the library stores them.

#pragma once

#include <string>

#include "platform/system/path.h"

namespace qv {

// The absolute path in upper case. A part keeps its case where it does not exist yet, and where
// Locate would not find it again without.
std::string UpperCasePath(const Path& path);

}  // namespace qv
