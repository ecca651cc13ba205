/*
 * Runs the two options dialogs for callers that know a setup only by its id. The options are read
 * before the dialog is built, and the answer is taken from it afterwards.
 */
#include "main/dialogs/options.h"

#include <string>

#include "main/dialogs/options/configuration_dialog.h"
#include "main/dialogs/options/table_options_dialog.h"

namespace qv {

std::optional<bool> Configuration(Desk& desk, Library& library, std::string_view setup_id,
                                  bool delete_after_update, std::string_view source_connect) {
  ConfigurationDialog dialog(
      desk, library, ReadSetupOptions(library, setup_id, delete_after_update, source_connect));
  // None stands for Cancel and so differs from false, the answer for an unticked box.
  if (!dialog.Ask()) return std::nullopt;
  return dialog.options().delete_after_update;
}

void ShowTableOptions(Desk& desk, OpenTables& tables, std::string_view setup_id) {
  TableOptionsDialog dialog(desk, tables, std::string(setup_id));
  dialog.ShowModal();
}

}  // namespace qv
