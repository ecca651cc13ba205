// The list of a setup's relations, from which one is changed or deleted.

#pragma once

#include <string>
#include <vector>

#include "main/dialogs/dialog.h"
#include "main/tables/rules/relation_list.h"
#include "platform/forms/controls.h"

namespace qv {

class Library;

class RelationListDialog : public Dialog {
 public:
  RelationListDialog(Desk& desk, Library& library, std::string setup_id);

 private:
  void Form_Load() override;
  void RelDlgActivate(int selection = 0);
  void RelDlgDescription();
  // Modifies the relation; the list stays open.
  void Ok() override;
  void Delete();
  // Null when there is none.
  const RelationRow* Selected() const;

  Library& library_;
  const std::string setup_id_;
  std::vector<ListedRelation> relations_;

  QListWidget* lstRelations = ui::ListBox("lstRelations");
  QLabel* Description = ui::Paragraph("Description");
  QPushButton* cmdOK = ui::Button("cmdOK", "&Modify");
  QPushButton* cmdDelete = ui::Button("cmdDelete", "&Delete");
  QPushButton* cmdCancel = ui::Button("cmdCancel", "Close");
  QPushButton* cmdHelp = ui::Button("cmdHelp", "&Help");
};

}  // namespace qv
