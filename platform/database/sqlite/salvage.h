// Copies what can still be read in a damaged SQLite file into a sound one.

#pragma once

#include <string>

namespace qv::db {

// `fresh` is an empty database. Records whose table can no longer be told go to tables named
// lost_and_found_N, N being their number of fields. Throws kCorrupted when no table is left.
void Salvage(const std::string& damaged, const std::string& fresh);

}  // namespace qv::db
