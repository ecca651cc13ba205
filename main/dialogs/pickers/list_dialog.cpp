#include "main/dialogs/pickers/list_dialog.h"

#include <utility>

namespace qv {

ListDialog::ListDialog(Desk& desk, std::string caption)
    : Dialog(desk, {.name = "qvList",
                    .caption = std::move(caption),
                    .width = 6300_twips,
                    .height = 4368_twips}) {
  SetButtons(cmdOK, cmdCancel);
  On(lstEntries, &QListWidget::itemSelectionChanged, [this] { SelectionChanged(); });
  On(lstEntries, &QListWidget::itemDoubleClicked, [this] { DoubleClicked(); });
}

ListDialog::ListDialog(Desk& desk, std::string caption, std::string_view heading,
                       const std::vector<std::string>& entries)
    : ListDialog(desk, std::move(caption)) {
  Arrange(ui::Paragraph("Label1", heading), ui::Stretch());
  Fill(entries, std::nullopt);
}

std::optional<size_t> ListDialog::selected() const {
  const QList<QListWidgetItem*> items = lstEntries->selectedItems();
  return items.isEmpty() ? std::nullopt : std::optional<size_t>(lstEntries->row(items.front()));
}

void ListDialog::Arrange(const ui::Item& heading, const ui::Item& buttons, int help_context) {
  using namespace ui;
  SetLayout(Row{Grow(Column{heading, Grow(lstEntries)}), Column{cmdOK, cmdCancel, buttons}});
  OnHelp(nullptr, help_context);
}

void ListDialog::Fill(const std::vector<std::string>& entries, std::optional<size_t> selection) {
  ui::SetItems(lstEntries, entries);
  if (selection) lstEntries->setCurrentRow(static_cast<int>(*selection));
}

void ListDialog::Form_Load() {
  SelectionChanged();
  Dialog::Form_Load();
}

}  // namespace qv
