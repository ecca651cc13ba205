/*
 * Hands tests the library's writable tables and its database, which must be open.
 */
#include "tests/support/main/test_rows.h"

#include "main/library/library_writes.h"

namespace qv::test {

LibraryTables& TestRows(Library& library) { return Writable(library); }

db::Database& TestDatabase(Library& library) { return *LibraryWrites::Database(library); }

}  // namespace qv::test
