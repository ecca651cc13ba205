#include "main/engine/same_table.h"

#include "main/common/connect.h"
#include "main/common/file_names.h"
#include "platform/system/file.h"
#include "platform/system/text.h"

namespace qv {

bool IsSameTable(const TableLocation& a, const TableLocation& b) {
  if (IsOdbcConnect(a.connect) || IsOdbcConnect(b.connect)) {
    return EqualsNoCase(a.connect, b.connect) && EqualsNoCase(a.database, b.database) &&
           EqualsNoCase(a.name, b.name);
  }
  if (IsExternalConnect(a.connect) || IsExternalConnect(b.connect)) {
    return IsSameFile(Path(a.database) / a.name, Path(b.database) / b.name);
  }
  // A name may be stored with or without the extension that its driver gives it.
  return IsSameFile(a.database, b.database) && IsXbaseConnect(a.connect) == IsXbaseConnect(b.connect) &&
         EqualsNoCase(StripExtension(a.name), StripExtension(b.name));
}

}  // namespace qv
