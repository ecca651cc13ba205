/*
 * Works out one letter for the directions that the stored table options allow, and removes options
 * whose table is gone; under a runtime no options are read and both directions hold.
 */
#include "main/tables/dictionary/dictionary_directions.h"

#include <vector>

#include "main/library/dictionary_options.h"
#include "platform/system/error.h"

namespace qv {

std::string ImportOrExport(Library& library) {
  if (library.services().settings.IsRuntime()) return "B";
  std::vector<DictExtrasRow> rows;
  try {
    rows = library.tblDictTableExtras.All();
  } catch (const Error&) {
    library.services().user.ShowMessage(
        "Library may be corrupted.  You should run Repair Library from the File menu to correct.");
    return "";
  }

  bool imports = false;
  bool exports = false;
  for (const DictExtrasRow& row : rows) {
    if (!library.FindTable(row.table_id)) {
      RemoveDictOptions(library, row);
      continue;
    }
    imports |= row.merges || row.appends;
    exports |= row.exports;
  }
  // Neither direction found, as in an empty dictionary, gives "B" just as both do.
  if (imports == exports) return "B";
  return imports ? "I" : "E";
}

}  // namespace qv
