// Rebuilds a damaged SQLite file from whatever can still be read in it.

#pragma once

#include "platform/system/path.h"

namespace qv::db {

// The file is replaced in one step, so a failure leaves it as it was. Throws kCorrupted when
// nothing of a database is left in it.
void RepairSqliteFile(const Path& file);

}  // namespace qv::db
