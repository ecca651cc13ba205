// Making library files, and telling them from other files.

#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/database/engine.h"
#include "platform/system/path.h"

namespace qv {

// Makes a library of the current schema with the shipped rows. It appears complete or not at all,
// and never in place of another file.
void CreateLibrary(db::Engine& engine, const Path& file, std::string_view locale);

// Makes again each table of the current schema that a library has lost, with the rows that a new
// library has in it; what is there stays as it is. Answers the names of the tables that were made.
// All or nothing is changed.
std::vector<std::string> CompleteLibrary(db::Engine& engine, const Path& file);

// The same, but with the structure, parameters, drivers and look-up lists of another library.
void CreateLibraryLike(db::Engine& engine, db::Database& model, const Path& file,
                       std::string_view locale);

// Whether the file opens and has a table of setups. Looking changes nothing. A missing file, one
// that is no database and a database without setups are not libraries; a file that cannot be read
// now (held by another program, a disk error) throws the Error that says why.
bool IsLibrary(db::Engine& engine, const Path& file);

}  // namespace qv
