/*
 * Supplies and stores the options of dictionary tables and the titles of the dictionary. Both
 * storing functions end by working out gDictDirections again with ImportOrExport, which reads the
 * stored options, so the storing has to come first. The two reading functions take the library as
 * const and leave the settings alone.
 */
#include "main/tables/dictionary/dictionary_extras.h"

#include <optional>
#include <utility>

#include "main/library/dictionary_options.h"
#include "main/tables/dictionary/dictionary_directions.h"

namespace qv {
namespace {

DictExtrasRow Allowing(bool browsing, bool transfers) {
  return {.browse_add = browsing,
          .browse_edit = browsing,
          .browse_delete = browsing,
          .merges = transfers,
          .appends = transfers,
          .exports = transfers};
}

std::optional<DictExtrasRow> FindExtras(const Library& library, std::string_view table_id) {
  return library.tblDictTableExtras.Find({{&DictExtrasRow::table_id, table_id}});
}

}  // namespace

DictExtrasRow DictOptionsTags(const Library& library, std::string_view table_id,
                              std::string_view dict_table_id) {
  // A table that the library does not hold yet starts with everything allowed.
  if (!library.FindTable(table_id)) return Allowing(/*browsing=*/true, /*transfers=*/true);
  // A stored table without a template: browsing is free, but no transfer is marked.
  if (dict_table_id.empty()) return Allowing(/*browsing=*/true, /*transfers=*/false);
  // A template without stored options gives the opposite: no browsing rights, but all transfers.
  return FindExtras(library, dict_table_id)
      .value_or(Allowing(/*browsing=*/false, /*transfers=*/true));
}

void DictOptionsUpdate(Library& library, std::string_view table_id, DictExtrasRow options) {
  const std::optional<TableRow> table = library.FindTable(table_id);
  if (!table || table->setup_id != kDictionaryId) return;
  StoreDictOptions(library, table_id, std::move(options));
  // This becomes empty when the options cannot be read.
  library.services().settings.gDictDirections = ImportOrExport(library);
}

DictionaryGlobals ReadDictionaryGlobals(const Library& library) {
  const ParametersRow parameters = library.Parameters();
  return {.setup_alias = library.services().settings.gSetupAlias,
          .app_title = parameters.app_title,
          .main_title = parameters.main_title,
          .sub_title = parameters.sub_title,
          .disable_title = parameters.disable_title != 0};
}

void StoreDictionaryGlobals(Library& library, DictionaryGlobals globals) {
  Settings& settings = library.services().settings;
  // Filled in before storing, so that the library and the settings are given the same word.
  if (globals.setup_alias.empty()) globals.setup_alias = "Setup";
  StoreGlobals(library, globals);
  settings.gSetupAlias = globals.setup_alias;
  settings.gDictDirections = ImportOrExport(library);
}

}  // namespace qv
