/*
 * Lists a setup's relations and keeps the rows beside the list, so that a list row is an index
 * into them. Modify and a double click both run Ok, which opens the selected relation and then
 * reads the list again without closing this dialog. Selecting another row shows its description
 * through the row change signal, so RelDlgActivate needs only to set the row.
 */
#include "main/dialogs/rules/relation_list_dialog.h"

#include <utility>

#include "main/dialogs/relationships.h"
#include "main/tables/rules/relation_draft.h"
#include "platform/forms/layout.h"

namespace qv {

RelationListDialog::RelationListDialog(Desk& desk, Library& library, std::string setup_id)
    : Dialog(desk, {.name = "qvTblRelDlg",
                    .caption = "Modify Table Relationships",
                    .width = 8100_twips,
                    .height = 4800_twips}),
      library_(library),
      setup_id_(std::move(setup_id)) {
  using namespace ui;
  Description->setAlignment(Qt::AlignTop);
  Description->setMinimumHeight(4 * fontMetrics().lineSpacing());
  SetLayout(Column{
      Grow(Group("Table Relations:", lstRelations)),
      Group("Description:", Description),
      Row{cmdOK, cmdDelete, Stretch(), cmdCancel, cmdHelp},
  });
  SetButtons(cmdOK, cmdCancel, "RelationDlgOK");
  OnHelp(cmdHelp, 80);
  OnClick(cmdDelete, [this] { Delete(); });
  On(
      lstRelations, &QListWidget::itemDoubleClicked, [this] { Ok(); }, "RelationDlgOK");
  On(
      lstRelations, &QListWidget::currentRowChanged, [this] { RelDlgDescription(); },
      "RelDlgDescription");
}

void RelationListDialog::Form_Load() {
  Handle("RelationDlgActivate", [this] { RelDlgActivate(); });
  FormCenterMain();
  desk.host.EventFormLoad(*this);
}

void RelationListDialog::RelDlgActivate(int selection) {
  const Hourglass hourglass(desk.user);
  relations_ = ListRelations(library_, setup_id_);
  std::vector<std::string> lines;
  for (const ListedRelation& relation : relations_) lines.push_back(relation.line);
  ui::SetItems(lstRelations, lines);
  // Cleared before the row is set, because RelDlgDescription leaves the old text standing when
  // nothing is selected, as after the last relation is deleted.
  Description->clear();
  lstRelations->setCurrentRow(selection);
  cmdOK->setEnabled(!relations_.empty());
  cmdDelete->setEnabled(!relations_.empty());
}

void RelationListDialog::RelDlgDescription() {
  if (const RelationRow* relation = Selected()) {
    // The draft is a temporary that serves only to word the description; it is not saved.
    ui::SetText(Description, RelationDraft(library_, *relation).RelationDescription());
  }
}

void RelationListDialog::Ok() {
  const RelationRow* relation = Selected();
  if (!relation) return;
  EditRelation(desk, library_, *relation);
  // Editing may change the line or the description, so everything is read again and the same row
  // selected.
  RelDlgActivate(lstRelations->currentRow());
}

void RelationListDialog::Delete() {
  const RelationRow* relation = Selected();
  // The list is read again only if the relation was really deleted, and then starts from the first
  // row.
  if (relation && DeleteRelation(library_, *relation)) RelDlgActivate();
}

// Points into relations_, so the result must not be used after RelDlgActivate has replaced that
// vector.
const RelationRow* RelationListDialog::Selected() const {
  const int row = lstRelations->currentRow();
  return row < 0 ? nullptr : &relations_.at(row).row;
}

}  // namespace qv
