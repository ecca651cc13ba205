// The library's tables to write, for a test that puts it into a state that no operation makes: a
// row as an older program left it, a driver installed, a table or a row lost.

#pragma once

#include "main/library/library.h"

namespace qv::test {

LibraryTables& TestRows(Library& library);
// The open library's file.
db::Database& TestDatabase(Library& library);

}  // namespace qv::test
