/*
 * Spells the allowed actions as letters, so adding and deleting without editing gives "AD".
 */
#include "main/tables/browse/browse_rights.h"

#include "platform/system/text.h"

namespace qv {

std::string BrowseRights(const DictExtrasRow& options) {
  return std::string(options.browse_add ? "A" : "") + (options.browse_edit ? "E" : "") +
         (options.browse_delete ? "D" : "");
}

std::string GetBrowseRights(const Library& library, const TableRow& table) {
  const bool in_dictionary = table.setup_id == kDictionaryId;
  if (!in_dictionary && IsBlank(table.dict_table_id)) return "AED";
  // A dictionary table is looked up by its own id, a linked one by the id it links to.
  const std::string& id = in_dictionary ? table.table_id : table.dict_table_id;
  // Without an options row, the defaults of DictExtrasRow decide.
  return BrowseRights(
      library.tblDictTableExtras.Find({{&DictExtrasRow::table_id, id}}).value_or(DictExtrasRow()));
}

}  // namespace qv
