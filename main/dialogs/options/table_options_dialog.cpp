#include "main/dialogs/options/table_options_dialog.h"

#include <fmt/format.h>

#include <utility>

#include "main/common/conversions.h"
#include "main/dialogs/browse.h"
#include "main/dialogs/setup_outline.h"
#include "main/dialogs/table_structure.h"
#include "main/tables/stored_tables.h"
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
  Outline1->hide();
  Outline2->hide();
  Outline3->setHeaderHidden(true);
  SetLayout(Row{
      Grow(Group("Table/Files:", Column{Grow(Outline3), Outline1, Outline2})),
      Column{cmdModify, cmdBrowse, Stretch(), cmdOK, cmdHelp},
  });
  SetKeyButtons(nullptr, cmdOK);
  OnClick(cmdOK, [this] { Hide(); });
  OnHelp(cmdHelp, kTableOptionsHelp);
  OnClick(
      cmdBrowse, [this] { BrowseOutline(*Outline3); }, "cmdBrowse_Click");
  OnClick(cmdModify, [this] { ModifyClick(); });
  On(
      Outline3, &QTreeWidget::currentItemChanged, [this] { SetButtons(); }, "OutlineMove2");
  for (ui::Outline* list : {Outline1, Outline3}) {
    On(list, &QTreeWidget::itemDoubleClicked, [this, list] { BrowseOutline(*list); });
  }
  RefreshFilesOutline();
}

void TableOptionsDialog::Form_Load() {
  FormCenterMain();
  desk.host.EventFormLoad(*this);
}

// The list holds the tables of both trees, sources first, without their fields.
void TableOptionsDialog::RefreshFilesOutline() {
  OutlineRefresh(desk.library, setup_id_, Side::kSource, *Outline1);
  OutlineRefresh(desk.library, setup_id_, Side::kDestination, *Outline2);
  Outline3->Clear();
  for (const ui::Outline* tree : {Outline1, Outline2}) {
    for (const ui::Outline::Entry& entry : tree->Entries()) {
      if (entry.is_branch()) Outline3->AddBranch(CapitalizeWords(entry.text), entry.data, true);
    }
  }
  Outline3->Select(0);
  SetButtons();
}

// An entry stands for its table, and a field for the table that it is in.
std::optional<TableRow> TableOptionsDialog::SelectedTable(const ui::Outline& list) const {
  const std::optional<ui::Outline::Entry> entry = list.Selected();
  if (!entry) return std::nullopt;
  const std::optional<TableRow> table = desk.library.FindTable(entry->branch_data);
  if (!table || table->setup_id != setup_id_) return std::nullopt;
  return table;
}

void TableOptionsDialog::SetButtons() {
  const std::optional<TableRow> table = SelectedTable(*Outline3);
  cmdModify->setEnabled(Outline3->Selected().has_value());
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
  if (cmdBrowse->isEnabled()) BrowseSetupTable(desk, tables_, table->table_id, BrowseMode::kTable);
}

// The list follows what the change has made of the tables.
void TableOptionsDialog::ModifyClick() {
  const std::optional<ui::Outline::Entry> entry = Outline3->Selected();
  if (!entry) return;
  const Hourglass hourglass(desk.user);
  if (ModifyTable(desk, tables_, entry->branch_data, "", /*at_run_time=*/true))
    RefreshFilesOutline();
}

}  // namespace qv
