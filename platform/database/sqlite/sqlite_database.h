// The engine's own format: a plain SQLite file, whoever made it.

#pragma once

#include <memory>
#include <string>

#include "platform/database/database.h"
#include "platform/database/engine.h"
#include "platform/system/path.h"

namespace qv::db {

// The system's name of a database file. Throws kInvalidPath, kDatabaseNotFound or kCannotOpen.
std::string LocateDatabase(const Path& file);

// A file that another program holds exclusively is kReservedError, one that is none kCorrupted.
std::unique_ptr<Database> OpenSqliteDatabase(const OpenRequest& request);

// Both throw kDatabaseExists or kInvalidPath, and leave no file when they fail.
void CreateSqliteFile(const Path& file);
void CompactSqliteFile(const Path& file, const Path& new_file);

}  // namespace qv::db
