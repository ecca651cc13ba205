/*
 * Shows the options dialog and stores the global part of its answer, while a cancelled dialog
 * stores nothing here.
 */
#include "main/dialogs/dictionary_options.h"

#include <string>

#include "main/dialogs/options/dictionary_options_dialog.h"

namespace qv {

std::optional<DictExtrasRow> DictOptionsShow(Desk& desk, Library& library,
                                             const DictExtrasRow& options, std::string_view alias,
                                             bool global_only) {
  // With global_only the dialog gets no table options, and the caller's own come back unchanged
  // below.
  DictionaryOptionsDialog dialog(desk, library, global_only ? std::nullopt : std::optional(options),
                                 std::string(alias));
  if (!dialog.Ask()) return std::nullopt;
  StoreDictionaryGlobals(library, dialog.globals());
  desk.frame().SetupAliasUpdate();
  return global_only ? options : dialog.table_options();
}

}  // namespace qv
