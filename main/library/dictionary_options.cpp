#include "main/library/dictionary_options.h"

#include <optional>
#include <string>

namespace qv {

void StoreDictOptions(Library& library, std::string_view table_id, DictExtrasRow options) {
  db::Transaction transaction(library.services().engine);
  const std::optional<DictExtrasRow> stored =
      library.tblDictTableExtras.Find({{&DictExtrasRow::table_id, table_id}});
  const DictExtrasRow kept = stored.value_or(DictExtrasRow());
  options.table_id = std::string(table_id);
  options.default_index = kept.default_index;
  options.allow_delete_after_transfer = kept.allow_delete_after_transfer;
  options.bookmark = kept.bookmark;
  if (stored) {
    library.tblDictTableExtras.Save(options);
  } else {
    library.tblDictTableExtras.Add(options);
  }
  transaction.Commit();
}

void RemoveDictOptions(Library& library, const DictExtrasRow& options) {
  library.tblDictTableExtras.Delete(options);
}

}  // namespace qv
