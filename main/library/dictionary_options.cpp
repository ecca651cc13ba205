#include "main/library/dictionary_options.h"

#include <optional>
#include <string>

#include "main/library/library_writes.h"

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
    Writable(library).tblDictTableExtras.Save(options);
  } else {
    Writable(library).tblDictTableExtras.Add(options);
  }
  transaction.Commit();
}

void RemoveDictOptions(Library& library, const DictExtrasRow& options) {
  Writable(library).tblDictTableExtras.Delete(options);
}

void StoreGlobals(Library& library, const DictionaryGlobals& globals) {
  ChangeParameters(library, [&](ParametersRow& parameters) {
    parameters.alias_for_setup = globals.setup_alias;
    parameters.app_title = globals.app_title;
    parameters.main_title = globals.main_title;
    parameters.sub_title = globals.sub_title;
    parameters.disable_title = globals.disable_title ? -1 : 0;
  });
}

void StoreAppIcon(Library& library, std::string_view path) {
  ChangeParameters(
      library, [&](ParametersRow& parameters) { parameters.app_icon_path = std::string(path); });
}

}  // namespace qv
