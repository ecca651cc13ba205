// Access files, which are only read.

#pragma once

#include <memory>

#include "platform/database/database.h"
#include "platform/database/engine.h"

namespace qv::db {

// A *.MDB file as its content has it: in the engine's own format, or an Access file.
std::unique_ptr<Database> OpenMdbFile(const OpenRequest& request);

}  // namespace qv::db
