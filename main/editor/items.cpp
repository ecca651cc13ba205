/*
 * Each command reads the selected entry of one list, where a branch stands for a table and any
 * other entry for a field. It then hands the work to a dialog or to the library and refreshes the
 * window where the lists or links may have changed. Fields are edited on the source side, even
 * when the command was given in the destination list. Links highlighted in the grid take
 * precedence over the list entry when something is deleted.
 */
#include "main/editor/items.h"

#include <fmt/format.h>

#include <optional>
#include <string>

#include "main/dialogs/browse.h"
#include "main/dialogs/field_properties.h"
#include "main/dialogs/options.h"
#include "main/dialogs/relationships.h"
#include "main/dialogs/replacements.h"
#include "main/dialogs/table_structure.h"
#include "main/editor/linking.h"
#include "main/editor/mapping_window.h"
#include "main/editor/new_setup.h"
#include "main/library/delete_table.h"
#include "main/library/field_rows.h"

namespace qv {
namespace {

using Entry = ui::Outline::Entry;

// The properties of a destination field are those of the source field that feeds it.
std::optional<FieldRow> SourceFieldFor(MappingWindow& window, Side side, const Entry& entry) {
  if (side == Side::kSource) return window.FieldOf(side, entry);
  // Nothing is found for a destination field that no source field feeds. Where several feed it,
  // just one of them is returned.
  return window.editor.library.tblSourceDetail.Find(
      {{&FieldRow::setup_id, window.setup().setup_id},
       {&FieldRow::linked_table_id, entry.branch_data},
       {&FieldRow::linked_field_alias, entry.text}});
}

bool DeleteField(MappingWindow& window, Side side, const Entry& entry) {
  Desk& desk = window.desk;
  const FieldRow field = window.FieldOf(side, entry);
  // A field that is not calculated is refused here, whichever list it was selected in.
  if (!field.calculated) {
    desk.user.ShowMessage(
        "You may only delete CALCULATED fields (or inserted tables) from the field mapping screen.",
        Icon::kExclamation);
    return false;
  }
  const std::string question =
      fmt::format("Delete field '{}' from {}?", entry.text, desk.settings.gSetupAlias);
  if (!desk.user.Confirm(question, "Question")) return false;

  const Hourglass hourglass(desk.user);
  // Removing the field and putting the order of the remaining ones right belong together, so one
  // transaction spans both and is committed only after the second step.
  db::Transaction transaction(desk.services.engine);
  SetupFieldRemove(window.editor.library, side, field);
  // `field` is a copy of the row, so its setup_id can still be read after the row is gone.
  SetupFieldOrderFix(window.editor.library, field.setup_id, side);
  transaction.Commit();
  return true;
}

}  // namespace

void NewItem(MappingWindow& window, Side side, ItemKind kind) {
  const std::optional<Entry> entry = window.list(side).Selected();
  // A field needs a table to belong to, and an empty list has none.
  if (window.list(side).empty() && kind == ItemKind::kField) return;
  if (side == Side::kDestination && window.setup().source_table_id.empty()) {
    return window.desk.user.ShowMessage("Please insert a primary source table first.",
                                        Icon::kExclamation);
  }
  // With kAsSelected the entry decides: on a branch a table is inserted, on a field a calculated
  // field is added. kField on a branch goes on to add a field to that table.
  if (!entry || kind == ItemKind::kTable || (entry->is_branch() && kind != ItemKind::kField)) {
    return InsertTable(window, side);
  }
  // Calculated fields belong to source tables, so the source list's selection counts here even
  // when `side` is the destination. Without a selection there, nothing is added.
  const std::optional<Entry> source = window.list(Side::kSource).Selected();
  if (source && AddCalculatedField(window.desk, window.editor.library, window.TableOf(*source)))
    window.Refresh();
}

void ModifyItem(MappingWindow& window, Side side, ItemKind kind) {
  Desk& desk = window.desk;
  const std::optional<Entry> entry = window.list(side).Selected();
  if (!entry) return desk.user.ShowMessage("You must create a new table first.");

  if (entry->is_branch() || kind == ItemKind::kTable) {
    const std::optional<Entry> destination = window.list(Side::kDestination).Selected();
    // A field's branch_data is the id of its table, so kTable on a field opens the table that
    // holds it. The selected destination table goes along, or an empty id when none is selected.
    ModifyTable(desk, window.editor.tables, entry->branch_data,
                destination ? destination->branch_data : "",
                /*at_run_time=*/false);
  } else if (const std::optional<FieldRow> field = SourceFieldFor(window, side, *entry)) {
    EditField(desk, window.editor.library, *field);
  }
  // Also after Cancel: the dialogs that these open in turn store at once.
  window.Refresh();
}

void DeleteItem(MappingWindow& window, Side side) {
  Desk& desk = window.desk;
  const std::optional<Entry> entry = window.list(side).Selected();
  if (!entry) return desk.user.ShowMessage("You must add a new table first.");
  // Highlighted links are dealt with first and end the command, so the list entry is deleted only
  // by a further call. DeleteLink reads the highlighting, which is why it is cleared last.
  if (!window.grid().SelectedLinks().empty()) {
    if (desk.user.Confirm("Delete the currently highlighted field links?")) DeleteLink(window);
    // Or the entry could never be deleted.
    return window.grid().clearSelection();
  }
  // Both report whether something was deleted, so a refusal or a declined question leaves the
  // window as it is.
  const bool deleted = entry->is_branch()
                           ? DeleteTable(window.editor.library, window.TableOf(*entry))
                           : DeleteField(window, side, *entry);
  if (deleted) window.Refresh();
}

void BrowseItem(MappingWindow& window, Side side) {
  Desk& desk = window.desk;
  const std::optional<Entry> entry = window.list(side).Selected();
  if (entry && window.editor.library.FindTable(entry->branch_data)) {
    return BrowseSetupTable(desk, window.editor.tables, entry->branch_data, BrowseMode::kDesign);
  }
  desk.user.ShowMessage(
      fmt::format("Unable to browse table.  (Table id not found, {0} file may be corrupted.  "
                  "Delete {0} & try again)",
                  desk.settings.gSetupAlias));
}

void SetupConfiguration(MappingWindow& window) {
  const SetupRow setup = window.setup();
  // A setup without a primary source table passes on the values of an empty TableRow.
  const TableRow source =
      window.editor.library.FindTable(setup.source_table_id).value_or(TableRow{});
  if (Configuration(window.desk, window.editor.library, setup.setup_id, source.delete_after_update,
                    source.database_connect)) {
    window.Refresh();
  }
}

void SetupRelationships(MappingWindow& window) {
  EditRelationships(window.desk, window.editor.library, window.setup().setup_id);
  window.Refresh();
}

void SetupReplacements(MappingWindow& window) {
  EditReplacements(window.desk, window.editor.library, window.setup().setup_id);
}

}  // namespace qv
