// Rebuilds a damaged SQLite file from whatever can still be read in it.

#pragma once

#include "platform/system/path.h"

namespace qv::db {

// A sound file is left alone. Another is replaced in one step, so a failure leaves it as it was,
// and is kept beside the new one with "-damaged" after its name (and a number after that, where an
// earlier copy is there). Both keep the file's permissions. Throws kCorrupted when nothing of
// a database is left in it.
void RepairSqliteFile(const Path& file);

}  // namespace qv::db
