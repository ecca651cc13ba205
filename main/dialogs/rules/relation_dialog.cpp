/*
 * Edits one relation through a draft: the handlers change the draft and call ShowDraft, which sets
 * the key and index controls from it again. The constructor only arranges and connects the
 * controls; Form_Load then fills them, after adjusting a type that the destination cannot take.
 * Where the destination's driver needs it, the index box starts with an entry that asks for an
 * index file, and a chosen file leads to a fresh reading of the indexes. Ok saves the draft only
 * if its check refuses nothing.
 */
#include "main/dialogs/rules/relation_dialog.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include <QApplication>

#include "main/dialogs/conditions.h"
#include "main/dialogs/file_selection.h"
#include "main/dialogs/lists.h"
#include "main/engine/index_inf.h"
#include "main/tables/rules/combo_fields.h"
#include "platform/database/table_kinds.h"
#include "platform/forms/layout.h"
#include "platform/system/text.h"

namespace qv {
namespace {

constexpr char kSelectIndex[] = "<Select Index>";
constexpr int kListHeight = 96;

}  // namespace

// The callback runs before the base class opens the list, so the entries shown are those it has
// just filled in. The flag lets a later choice be told from one made by key in the closed box.
void RelationDialog::IndexList::showPopup() {
  on_drop_down();
  dropped_down = true;
  QComboBox::showPopup();
}

RelationDialog::RelationDialog(Desk& desk, Library& library, const RelationRow& relation)
    : Dialog(desk, {.name = "qvTblRelationships",
                    .caption = "Table Relationships",
                    .width = 8400_twips,
                    .height = 6600_twips}),
      library_(library),
      draft_(library, relation) {
  Arrange();
  SetButtons(cmdOK, cmdCancel, "RelationOK");
  OnHelp(cmdHelp, 80);
  OnClick(chkOverwrite, [this] { ChooseType(RelationType::kOverwrite); });
  OnClick(chkAppend, [this] { ChooseType(RelationType::kAppend); });
  OnClick(chkUpdate, [this] { ChooseType(RelationType::kMerge); });
  OnClick(cmdConditions, [this] { EditRelationConditions(); });
  ConnectKeyControls();
  ConnectIndexControls();
}

void RelationDialog::Arrange() {
  using namespace ui;
  cmdUseField->setFixedWidth(cmdUseField->sizeHint().height() * 3 / 2);
  for (QListWidget* list : {lstKeyFields, lstIndexFields}) {
    list->setMinimumHeight(kListHeight);
    // With both size hints ignored, the two lists share the space the layout has left, and only
    // the minimum height keeps them from shrinking further.
    list->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  }
  Description->setAlignment(Qt::AlignTop);
  Description->setMinimumHeight(4 * fontMetrics().lineSpacing());
  SetLayout(Column{
      Group("", Column{chkOverwrite, chkAppend, chkUpdate}),
      Grow(Row{
          Grow(Group("Link From Table:", Column{FromTable, "Link Using Field(s):",
                                                Row{FromField, cmdUseField}, Grow(lstKeyFields)})),
          Grow(Group("To Table:", Column{ToTable, UsingIndex, ToIndex, Grow(lstIndexFields)})),
      }),
      Group("Relation Description:", Description),
      Row{cmdConditions, Stretch(), cmdOK, cmdCancel, cmdHelp},
  });
  QFont bold;
  bold.setBold(true);
  FromTable->setFont(bold);
  ToTable->setFont(bold);
}

void RelationDialog::ConnectKeyControls() {
  // Leaving the box adds the typed alias, as Enter does. Going to Cancel is exempt, or a wrong
  // alias would raise a message just when the user wants to leave.
  OnLostFocus(FromField, [this] {
    if (QApplication::focusWidget() != cmdCancel) AddTypedKey();
  });
  OnKey(FromField, [this](QKeyEvent& key) {
    const bool enters_alias =
        (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) && !FromField->text().isEmpty();
    // AddTypedKey empties the box at once, so the loss of focus that follows finds it blank and
    // does not add the key a second time.
    if (enters_alias) AddTypedKey();
    if (key.key() == Qt::Key_F2) RelationFieldSelect();
    return enters_alias;
  });
  OnClick(cmdUseField, [this] { RelationFieldSelect(); });
  On(lstKeyFields, &QListWidget::itemDoubleClicked, [this] { RemoveKey(); });
  OnKey(lstKeyFields, [this](QKeyEvent& key) {
    if (key.key() == Qt::Key_Delete) RemoveKey();
    return false;
  });
}

// The arrow keys may pass over <Select Index> without being asked for a file.
void RelationDialog::ConnectIndexControls() {
  // The indexes are read again each time, so that one made meanwhile by another program is there.
  ToIndex->on_drop_down = [this] {
    Handle("ToIndex_DropDown", [this] {
      // A type that needs no keys has no use for an index, so the list is neither read nor is its
      // lack reported.
      if (!draft_.NeedsKeys()) return;
      FillIndexList();
      // Refilling the list may lose the current entry, so the draft's target is put back.
      ui::SetText(ToIndex, draft_.target);
      if (ToIndex->count() == 0) desk.user.ShowMessage(NoIndexText(), Icon::kExclamation);
    });
  };
  // An ordinary entry becomes the target straight away. On <Select Index> the old target is
  // dropped, but a file is asked for only if the list was open; with the closed box that waits
  // until the focus leaves.
  const auto choose = [this] {
    if (!AsksForIndexFile()) return ChooseTarget(ui::Text(ToIndex));
    draft_.target.clear();
    lstIndexFields->clear();
    if (ToIndex->dropped_down) RelationIndexNew();
  };
  OnClick(ToIndex, choose, "RelationIndexNew");
  OnLostFocus(ToIndex, [this] {
    // Leaving the box on <Select Index> means that a file is still wanted, unless the user is on
    // the way to Cancel.
    if (AsksForIndexFile() && QApplication::focusWidget() != cmdCancel) RelationIndexNew();
  });
  OnKey(ToIndex, [this](QKeyEvent& key) {
    // A key that reaches the closed box ends the effect of an earlier drop-down, so a choice made
    // with the arrow keys opens no file dialog.
    ToIndex->dropped_down = false;
    if (key.key() == Qt::Key_Delete)
      Handle("RelationIndexDelete", [this] { RelationIndexDelete(); });
    return false;
  });
  // An empty target stands for no index, so a double click on the field list or Delete in it takes
  // the index away from the relation.
  On(lstIndexFields, &QListWidget::itemDoubleClicked, [this] { ChooseTarget(""); });
  OnKey(lstIndexFields, [this](QKeyEvent& key) {
    if (key.key() == Qt::Key_Delete) ChooseTarget("");
    return false;
  });
}

void RelationDialog::Form_Load() {
  RelationActivate();
  FormCenterMain();
  desk.host.EventFormLoad(*this);
}

// Runs once, from Form_Load. The type is settled first, as the option buttons and the enabling of
// the key controls depend on it.
void RelationDialog::RelationActivate() {
  using enum RelationType;
  ui::SetText(FromTable, draft_.from().table_alias);
  ui::SetText(ToTable, draft_.to().table_alias);
  if (!draft_.UsesIndex()) ui::SetText(UsingIndex, "Using Field:");

  // A look-up borrows the chkUpdate button, with a label of its own, and hides the two others.
  if (draft_.type == kLookUp) {
    ui::SetText(chkUpdate, "LOOK UP");
    chkOverwrite->hide();
    chkAppend->hide();
  } else if (!db::KindOf(draft_.to().database_connect).can_append) {
    // A destination that cannot append is left with overwriting, whatever type the relation came
    // with.
    draft_.type = kOverwrite;
  }
  for (const auto& [option, type] :
       {std::pair(chkOverwrite, kOverwrite), {chkAppend, kAppend}, {chkUpdate, kMerge}}) {
    option->setEnabled(draft_.Allows(type));
    option->setChecked(draft_.type == type);
  }
  // The loop compares chkUpdate with kMerge and so leaves it unchecked for a look-up; it is
  // checked here instead.
  if (draft_.type == kLookUp) chkUpdate->setChecked(true);

  // A table that cannot be read leaves the dialog without indexes.
  desk.services.Attempt("RelationActivate", [this] {
    // The default index is entered before the list is read, so that the list can include it.
    // DropLostIndex comes last, when the indexes have been read.
    EnterDefaultIndex(library_, draft_.to().location());
    FillIndexList();
    draft_.DropLostIndex();
  });
  // Stays outside Attempt, so that the keys and the description appear even if the indexes could
  // not be read.
  ShowDraft();
}

// Tells where an index comes from: this program makes none of its own, except the key of a new
// Paradox table.
std::string RelationDialog::NoIndexText() const {
  // The missing table is tested first, because advice on making an index is of use only once the
  // table exists. After that the text depends on whether this kind of table keeps its key.
  const std::string table = draft_.to().table_alias;
  const std::string how =
      !draft_.related_exists()
          ? fmt::format(
                "The table '{}' does not exist yet.  Create it first, for example by "
                "running this {} once with APPEND, and give it an index.",
                table, desk.settings.gSetupAlias)
      : db::KindOf(draft_.to().database_connect).keeps_key
          ? fmt::format(
                "The table '{}' has no index.  A Paradox table gets its key from the "
                "Primary Index button of the Table Structure dialog when it is made.",
                table)
          : fmt::format(
                "The table '{}' has no index.  Make one on its key fields with the "
                "tools of its database; this list offers it as soon as it exists.",
                table);
  return "You must define an index on the destination table before doing a MERGE transfer.\r\r" +
         how;
}

void RelationDialog::FillIndexList() {
  draft_.ReadIndexes();
  std::vector<std::string> entries = draft_.Targets();
  // The entry must stand at row 0, as AsksForIndexFile knows it by that row alone. Two indexes
  // then make three entries.
  if (OffersIndexFiles()) entries.insert(entries.begin(), kSelectIndex);
  std::vector<std::string> shown;
  for (int item = 0; item < ToIndex->count(); ++item)
    shown.push_back(ui::FromQt(ToIndex->itemText(item)));
  // The box is touched only if its entries differ, so an unchanged list keeps its current entry
  // and raises no needless change.
  if (entries != shown) ui::SetItems(ToIndex, entries);
}

// Works from the draft alone and can be called after any change to it. It does not read the
// indexes again; FillIndexList does that.
void RelationDialog::ShowDraft() {
  for (QWidget* control : std::initializer_list<QWidget*>{FromField, cmdUseField, lstKeyFields,
                                                          ToIndex, lstIndexFields}) {
    control->setEnabled(draft_.NeedsKeys());
  }
  ui::SetItems(lstKeyFields, draft_.KeyAliases());
  ui::SetText(ToIndex, draft_.target);
  ui::SetItems(lstIndexFields, draft_.RelationIndexFields());
  ui::SetText(Description, draft_.RelationDescription());
}

void RelationDialog::ChooseType(RelationType type) {
  draft_.type = type;
  // A type without keys clears them and the index from the draft too, not just from view. Going
  // from merge to such a type and back therefore starts with no keys.
  if (!draft_.NeedsKeys()) {
    FromField->clear();
    draft_.keys.clear();
    draft_.target.clear();
  }
  ShowDraft();
}

void RelationDialog::AddTypedKey() {
  const std::string alias = ui::Text(FromField);
  // Emptied before the alias is looked up, so that the focus lost to a message does not bring the
  // same text here again.
  FromField->clear();
  if (IsBlank(alias)) return;
  if (const std::optional<FieldRow> field = draft_.FindKey(alias)) {
    draft_.keys.push_back(*field);
    return ShowDraft();
  }
  desk.user.ShowMessage("Invalid field alias name.", Icon::kExclamation);
  FromField->setFocus();
}

void RelationDialog::RelationFieldSelect() {
  const TableRow& table = draft_.from();
  ComboFields fields = FieldsFillCombo(library_, table.setup_id, Side::kSource);
  // The combo fields cover the source side of the whole setup; only those of the relation's own
  // table may become keys. The chosen number counts within this shortened list, which is why it is
  // looked up in the same one.
  std::erase_if(fields,
                [&](const ComboField& field) { return field.row.table_id != table.table_id; });
  const std::optional<size_t> chosen = ChooseField(desk, LinesOf(fields));
  if (!chosen) return;
  draft_.keys.push_back(fields.at(*chosen).row);
  ShowDraft();
}

void RelationDialog::RemoveKey() {
  const int row = lstKeyFields->currentRow();
  // The current row is -1 when no key is selected.
  if (row < 0) return;
  draft_.keys.erase(draft_.keys.begin() + row);
  ShowDraft();
  // ShowDraft has refilled the list, so the selection is set anew, to the key that moved up or
  // else to the last. Of three keys, removing row 2 selects min(2, 1) = 1; removing the only key
  // gives -1, no selection.
  lstKeyFields->setCurrentRow(std::min(row, lstKeyFields->count() - 1));
}

// Index files matter only for a table that exists and whose kind of database requires them. The
// answer decides whether row 0 of the box is <Select Index> or a real index.
bool RelationDialog::OffersIndexFiles() const {
  return draft_.related_exists() && InfFileRequired(library_, draft_.to().database_connect);
}

bool RelationDialog::AsksForIndexFile() const {
  // Row 0 by itself is not enough, since without index files it holds an ordinary index.
  return ToIndex->currentIndex() == 0 && OffersIndexFiles();
}

void RelationDialog::ChooseTarget(std::string target) {
  draft_.target = std::move(target);
  ShowDraft();
}

void RelationDialog::RelationIndexNew() {
  ChooseTarget("");  // first, as the next dialog takes the focus from the box again
  const TableLocation table = draft_.to().location();
  const std::optional<std::string> file =
      SelectIndexFile(desk, IndexDirectory(table),
                      library_.DriverFor(table.connect).value_or(DriverRow{}).index_mask);
  // If no file is chosen, or IndexINF reports failure, the relation stays without an index, as the
  // target has been cleared above.
  if (!file || !IndexINF(desk.services, table, *file)) return;
  FillIndexList();
  const std::vector<std::string> indexes = draft_.Targets();
  // A single index is taken without asking. With two or more the target stays empty and the user
  // picks one from the refilled list.
  ChooseTarget(indexes.size() == 1 ? indexes.front() : "");
}

void RelationDialog::RelationIndexDelete() {
  // A count of 1 is <Select Index> alone, so there is nothing to delete.
  if (!OffersIndexFiles() || ToIndex->count() < 2) return;
  const std::string question = fmt::format(
      "Do you wish to delete all entries from the list of indexes {} associates to this table?",
      desk.settings.gAppName);
  if (!desk.user.Confirm(question, "Notice")) return;
  DeleteInfFile(draft_.to().location());
  // The list is read again after the file is gone, and the target is cleared because it may name
  // an index that went with it.
  FillIndexList();
  ChooseTarget("");
}

void RelationDialog::EditRelationConditions() {
  // The returned id goes into the draft, and from there into the relation when Ok saves.
  draft_.condition_id = EditConditions(
      desk, library_,
      {.setup_id = draft_.from().setup_id,
       .condition_id = draft_.condition_id,
       .caption = "Relation Update Conditions",
       .instructions =
           "You may insert, modify, and delete conditions or rules that define whether a row "
           "will be transferred to the destination table.  The difference between this "
           "method and using a standard query is that you may include calculated fields as "
           "well as destination fields in the expression."});
}

void RelationDialog::Ok() {
  // A refusal keeps the dialog open and moves the focus to the control it is about: the key box
  // for keys, otherwise the index box.
  if (const std::optional<RelationDraft::Refusal> refusal = draft_.Check()) {
    desk.user.ShowMessage(refusal->message);
    refusal->about == RelationDraft::Refusal::About::kKeys ? FromField->setFocus()
                                                           : ToIndex->setFocus();
    return;
  }
  draft_.Save();
  Dialog::Ok();
}

}  // namespace qv
