/*
 * Lets the user compose a primary index and returns its fields in order, each with its direction.
 * Fields move between two lists: the left one holds bare aliases, the right one aliases with a
 * sign in front. That sign is the only record of the direction until key() turns the right list
 * back into index fields. Add, Remove and Select each finish with SetButtonStates, since the
 * handlers rely on a button being enabled only when there is something to act on.
 * PrimaryIndexPrompt is the way in: it explains, asks and turns a cancel into no value.
 */
#include "main/dialogs/structure/add_index_dialog.h"

#include <fmt/format.h>

#include <algorithm>
#include <string>

#include "main/dialogs/dialog.h"
#include "platform/forms/controls.h"
#include "platform/forms/layout.h"
#include "platform/system/text.h"

namespace qv {
namespace {

// Inclusive: an expression of length 254 is accepted, one of 255 keeps the dialog open.
constexpr size_t kLongestExpression = 254;
// The topic of table structures, whose Primary Index button opens this window, tells how a key is
// chosen.
constexpr int kIndexHelpContext = 34;

class AddIndexDialog : public Dialog {
 public:
  AddIndexDialog(Desk& desk, std::string_view table_name, const StructureRows& fields);

  // Follows the order of cFields, so the field that was added first leads the index.
  std::vector<db::IndexField> key() const;

 private:
  void Ok() override;
  void Add(char sign);
  void Remove();
  void Select(QListWidget* list, QListWidget* other);
  void SetButtonStates();

  // Must outlive the dialog, as key() looks the aliases up in it.
  const StructureRows& fields_;

  QLabel* cTableName = ui::Label("cTableName");
  QLineEdit* cIndexName = ui::TextBox("cIndexName");
  QListWidget* cFieldList = ui::ListBox("cFieldList");
  QListWidget* cFields = ui::ListBox("cFields");
  // The first adds with '+' for ascending, the second with '-' for descending.
  QPushButton* cAdd[2] = {ui::Button("cAdd(0)", "&Add (Asc)"), ui::Button("cAdd(1)", "Add (D&ec)")};
  QPushButton* cRemove = ui::Button("cRemove", "&Remove");
  QCheckBox* cPrimary = ui::CheckBox("cPrimary", "&Primary Index");
  QCheckBox* cUnique = ui::CheckBox("cUnique", "Require &Unique Index Values");
  QPushButton* cDone = ui::Button("cDone", "OK");
  QPushButton* cCancel = ui::Button("cCancel", "Cancel");
};

AddIndexDialog::AddIndexDialog(Desk& desk, std::string_view table_name, const StructureRows& fields)
    : Dialog(desk, {.name = "qvAddIndex", .caption = "Add Index"}), fields_(fields) {
  using namespace ui;
  SetLayout(Column{
      Grid{{"Table:", cTableName}, {"&Index Name:", cIndexName}},
      Grow(Row{Grow(Column{"&Fields in Table", cFieldList}),
               Column{Stretch(), cAdd[0], cAdd[1], cRemove, Stretch()},
               Grow(Column{"Field&s in Index", cFields})}),
      Row{cPrimary, cUnique, Stretch()},
      Row{Stretch(), cDone, cCancel},
  });
  SetButtons(cDone, cCancel, "Done_Click");
  OnHelp(nullptr, kIndexHelpContext);

  SetText(cTableName, table_name);
  // For display only, as is the state of the two check boxes: a table Orders shows "Orders#PX",
  // and key() returns none of this.
  SetText(cIndexName, fmt::format("{}#PX", table_name));
  cIndexName->setEnabled(false);
  for (QCheckBox* box : {cPrimary, cUnique}) {
    box->setChecked(true);
    box->setEnabled(false);
  }
  for (const StructureRow& field : fields) {
    // Relies on the order of the enumerators: types that come after kText are not offered. A new
    // type placed before kText would be offered at once.
    if (field.type <= db::FieldType::kText) cFieldList->addItem(ToQt(field.alias));
  }
  // With no field chosen yet, this disables OK from the start.
  SetButtonStates();

  OnClick(cAdd[0], [this] { Add('+'); });
  OnClick(cAdd[1], [this] { Add('-'); });
  OnClick(cRemove, [this] { Remove(); });
  On(cFieldList, &QListWidget::itemDoubleClicked, [this] { Add('+'); });
  On(cFields, &QListWidget::itemDoubleClicked, [this] { Remove(); });
  On(cFieldList, &QListWidget::itemSelectionChanged, [this] { Select(cFieldList, cFields); });
  On(cFields, &QListWidget::itemSelectionChanged, [this] { Select(cFields, cFieldList); });
}

std::vector<db::IndexField> AddIndexDialog::key() const {
  std::vector<db::IndexField> key;
  for (int entry = 0; entry < cFields->count(); ++entry) {
    const std::string text = ui::FromQt(cFields->item(entry)->text());
    // The first character is the sign, so "-Total" finds the field with the alias Total and marks
    // it descending. The result is used without a test because each entry was made from an alias
    // in fields_. What goes into the key is the field's name, not its alias.
    const auto field = std::ranges::find(fields_, text.substr(1), &StructureRow::alias);
    key.push_back({.name = field->name, .descending = text.starts_with('-')});
  }
  return key;
}

void AddIndexDialog::Ok() {
  if (Length(db::IndexExpression(key())) <= kLongestExpression) return Dialog::Ok();
  desk.user.ShowMessage("Too many fields in Index.  Remove some and try again.", Icon::kInformation,
                        "Data Manager");
}

// Needs a current entry. Its text is copied before the delete, which also takes the entry out of
// its list.
void AddIndexDialog::Add(char sign) {
  const QListWidgetItem* entry = cFieldList->currentItem();
  cFields->addItem(QLatin1Char(sign) + entry->text());
  delete entry;
  cFieldList->setFocus();
  // Qt may have moved the selection to a neighbour. Clearing it disables the Add buttons and makes
  // OK the default button.
  cFieldList->clearSelection();
  SetButtonStates();
}

// Strips the sign and puts the field at the end of the left list, not back in its old place. The
// first entry is then selected, so that another field can be added straight away.
void AddIndexDialog::Remove() {
  const QListWidgetItem* entry = cFields->currentItem();
  cFieldList->addItem(entry->text().mid(1));
  delete entry;
  cFieldList->setFocus();
  cFieldList->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
  SetButtonStates();
}

// One of the two lists has a selection at a time.
void AddIndexDialog::Select(QListWidget* list, QListWidget* other) {
  // Clearing the other list reports a change of that list too, which comes back here with nothing
  // selected. The test stops that call from clearing the list the user has just chosen from.
  if (!list->selectedItems().empty()) other->clearSelection();
  SetButtonStates();
}

void AddIndexDialog::SetButtonStates() {
  const bool can_add = !cFieldList->selectedItems().empty();
  for (QPushButton* button : cAdd) button->setEnabled(can_add);
  cRemove->setEnabled(!cFields->selectedItems().empty());
  cDone->setEnabled(cFields->count() > 0);
  // Enter adds the selected field in ascending order, or presses OK when no field is selected on
  // the left.
  SetKeyButtons(can_add ? cAdd[0] : cDone, cCancel);
}

}  // namespace

std::optional<std::vector<db::IndexField>> PrimaryIndexPrompt(Desk& desk,
                                                              std::string_view table_name,
                                                              const StructureRows& fields) {
  desk.user.ShowMessage(
      "When exporting to a Paradox table, you must define a primary index.  On the following "
      "screen, select one or more fields that uniquely identifies each record. (Example: Invoice "
      "Number, Customer Number, etc.)",
      Icon::kInformation);
  AddIndexDialog dialog(desk, table_name, fields);
  return dialog.Ask() ? std::optional(dialog.key()) : std::nullopt;
}

}  // namespace qv
