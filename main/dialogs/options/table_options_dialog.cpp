/*
 * Lists the tables of one setup and lets the user browse or change them. RefreshFilesOutline loads
 * two hidden trees, one for each side, and copies their table entries into the list that is shown.
 * SelectedTable leads from an entry back to its row in the library, which decides whether Browse
 * is enabled. A change made through ModifyClick builds the list anew.
 */
#include "main/dialogs/options/table_options_dialog.h"

#include <fmt/format.h>

#include <utility>

#include "main/common/conversions.h"
#include "main/dialogs/browse.h"
#include "main/dialogs/setup_outline.h"
#include "main/dialogs/table_structure.h"
#include "main/tables/opening/stored_tables.h"
#include "platform/forms/layout.h"

namespace qv {
namespace {

constexpr int kTableOptionsHelp = 123;

}  // namespace

TableOptionsDialog::TableOptionsDialog(Desk& desk, OpenTables& tables, std::string setup_id)
    : Dialog(desk, {.name = "qvFiles", .caption = "Table Options", .width = 5400_twips}),
      tables_(tables),
      setup_id_(std::move(setup_id)) {
  using namespace ui;
  outSources->hide();
  outDestinations->hide();
  outTables->setHeaderHidden(true);
  SetLayout(Row{
      Grow(Group("Table/Files:", Column{Grow(outTables), outSources, outDestinations})),
      Column{cmdModify, cmdBrowse, Stretch(), cmdOK, cmdHelp},
  });
  // Escape presses Close, and Enter is given no button: the dialog has no OK that would confirm or
  // store anything.
  SetKeyButtons(nullptr, cmdOK);
  OnClick(cmdOK, [this] { Hide(); });
  OnHelp(cmdHelp, kTableOptionsHelp);
  OnClick(
      cmdBrowse, [this] { BrowseOutline(*outTables); }, "cmdBrowse_Click");
  OnClick(cmdModify, [this] { ModifyClick(); });
  On(
      outTables, &QTreeWidget::currentItemChanged, [this] { SetButtons(); }, "OutlineMove2");
  for (ui::Outline* list : {outSources, outTables}) {
    On(list, &QTreeWidget::itemDoubleClicked, [this, list] { BrowseOutline(*list); });
  }
  RefreshFilesOutline();
}

void TableOptionsDialog::Form_Load() {
  // The window is placed before the host program hears of the loading.
  FormCenterMain();
  desk.host.EventFormLoad(*this);
}

// The list holds the tables of both trees, sources first, without their fields.
void TableOptionsDialog::RefreshFilesOutline() {
  OutlineRefresh(tables_.library(), setup_id_, Side::kSource, *outSources);
  OutlineRefresh(tables_.library(), setup_id_, Side::kDestination, *outDestinations);
  outTables->Clear();
  for (const ui::Outline* tree : {outSources, outDestinations}) {
    for (const ui::Outline::Entry& entry : tree->Entries()) {
      // Only branches are tables; their fields are passed over. The entry's data goes along
      // unchanged, because the lookup goes by that and not by the recapitalized text.
      if (entry.is_branch()) outTables->AddBranch(CapitalizeWords(entry.text), entry.data, true);
    }
  }
  outTables->Select(0);
  // Called outright so that the buttons are also right for an empty list, where no change of
  // selection need be reported.
  SetButtons();
}

// An entry stands for its table, and a field for the table that it is in.
std::optional<TableRow> TableOptionsDialog::SelectedTable(const ui::Outline& list) const {
  const std::optional<ui::Outline::Entry> entry = list.Selected();
  if (!entry) return std::nullopt;
  const std::optional<TableRow> table = tables_.library().FindTable(entry->branch_data);
  // A row of another setup counts as not found, so browsing ends in a message instead of showing a
  // foreign table.
  if (!table || table->setup_id != setup_id_) return std::nullopt;
  return table;
}

// Modify needs only a selected entry, while Browse needs a row whose table exists. A table that is
// gone from its location can thus still be sent to Modify but not browsed.
void TableOptionsDialog::SetButtons() {
  const std::optional<TableRow> table = SelectedTable(*outTables);
  cmdModify->setEnabled(outTables->Selected().has_value());
  cmdBrowse->setEnabled(table && dvTableexists(tables_, table->location()) == Existence::kExists);
}

void TableOptionsDialog::BrowseOutline(const ui::Outline& list) {
  if (!list.Selected()) return;
  const std::optional<TableRow> table = SelectedTable(list);
  if (!table) {
    return desk.user.ShowMessage(
        fmt::format("Unable to browse table.  (Table id not found, {0} file may be corrupted.  "
                    "Delete {0} & try again)",
                    desk.settings.gSetupAlias));
  }
  // A double click arrives here without passing the button, so the button's state is tested to
  // hold back a table that SetButtons did not find.
  if (cmdBrowse->isEnabled()) BrowseSetupTable(desk, tables_, table->table_id, BrowseMode::kTable);
}

// The list follows what the change has made of the tables.
void TableOptionsDialog::ModifyClick() {
  const std::optional<ui::Outline::Entry> entry = outTables->Selected();
  if (!entry) return;
  const Hourglass hourglass(desk.user);
  // The list is rebuilt only when ModifyTable answers true, and the rebuilding moves the selection
  // back to the start of the list.
  if (ModifyTable(desk, tables_, entry->branch_data, "", /*at_run_time=*/true))
    RefreshFilesOutline();
}

}  // namespace qv
