#include "main/tables/same_table.h"

#include "main/common/connect.h"
#include "main/tables/table_description.h"
#include "platform/system/file.h"
#include "platform/system/text.h"

namespace qv {

bool IsSameTable(const TableLocation& a, const TableLocation& b) {
  if (IsOdbcConnect(a.connect) || IsOdbcConnect(b.connect)) {
    return EqualsNoCase(a.connect, b.connect) && EqualsNoCase(a.database, b.database) &&
           EqualsNoCase(a.name, b.name);
  }
  if (IsExternalConnect(a.connect) || IsExternalConnect(b.connect)) {
    return IsSameFile(FilePath(a), FilePath(b));
  }
  // One directory may hold a dBASE and a Paradox table of the same name.
  return IsSameFile(a.database, b.database) &&
         IsXbaseConnect(a.connect) == IsXbaseConnect(b.connect) &&
         EqualsNoCase(EngineName(a), EngineName(b));
}

}  // namespace qv
