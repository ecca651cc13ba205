// Which transfers the data dictionary allows.

#pragma once

#include <string>

#include "main/library/library.h"

namespace qv {

// "I"mport, "E"xport or "B"oth; empty, after a notice, when the library cannot be read. The options
// of tables that are gone are deleted on the way.
std::string ImportOrExport(Library& library);

}  // namespace qv
