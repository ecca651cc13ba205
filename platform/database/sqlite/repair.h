// Rebuilds a damaged SQLite file from whatever can still be read in it.

#pragma once

#include <functional>

#include "platform/system/path.h"

namespace qv::db {

// A sound file is left alone. Another is replaced in one step, so a failure leaves it as it was,
// and is kept beside the new one with "-damaged" after its name (and a number after that, where an
// earlier copy is there). Both keep the file's permissions. Throws kCorrupted when nothing of
// a database is left in it.
// `finish`, when given, makes what was saved whole: it works on the new file before that takes the
// old one's place, or on a sound file itself, and throws to leave the file as it was.
void RepairSqliteFile(const Path& file, const std::function<void(const Path&)>& finish = {});

}  // namespace qv::db
