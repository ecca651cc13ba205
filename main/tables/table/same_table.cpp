/*
 * Decides whether two locations lead to one table, comparing text for servers, whole files for
 * tables outside the engine, and database file, kind and name for the rest.
 */
#include "main/tables/table/same_table.h"

#include "main/tables/table/table_description.h"
#include "platform/system/file.h"
#include "platform/system/text.h"

namespace qv {

bool IsSameTable(const TableLocation& a, const TableLocation& b) {
  if (a.kind().is_server() || b.kind().is_server()) {
    // A server has no file to resolve, so spelling without regard to case is all there is to
    // compare.
    return EqualsNoCase(a.connect, b.connect) && EqualsNoCase(a.database, b.database) &&
           EqualsNoCase(a.name, b.name);
  }
  if (!a.kind().in_engine || !b.kind().in_engine) {
    return IsSameFile(FilePath(a), FilePath(b));
  }
  // One directory may hold a dBASE and a Paradox table of the same name.
  return IsSameFile(a.database, b.database) &&
         EqualsNoCase(a.kind().table_extension, b.kind().table_extension) &&
         EqualsNoCase(EngineName(a), EngineName(b));
}

bool IsInLibraryFile(const Library& library, const TableRow& table) {
  const TableDescription description(table);
  return description.kind().in_engine && !description.IsHostSupplied() &&
         IsSameFile(description.DatabaseName, library.gLibraryFile);
}

}  // namespace qv
