// Making library files, and telling them from other files.

#pragma once

#include <string_view>

#include "platform/database/engine.h"
#include "platform/system/path.h"

namespace qv {

// Makes a library of the current schema with the shipped rows. It appears complete or not at all,
// and never in place of another file.
void CreateLibrary(db::Engine& engine, const Path& file, std::string_view locale);

// The same, but with the structure, parameters, drivers and look-up lists of another library.
void CreateLibraryLike(db::Engine& engine, db::Database& model, const Path& file,
                       std::string_view locale);

// Whether the file opens and has a table of setups. Looking changes nothing.
bool IsLibrary(db::Engine& engine, const Path& file);

}  // namespace qv
