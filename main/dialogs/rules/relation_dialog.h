// The dialog that edits one relation: its type, its keys and its conditions.

#pragma once

#include <functional>
#include <string>

#include "main/dialogs/dialog.h"
#include "main/tables/rules/relation_draft.h"
#include "platform/forms/controls.h"

namespace qv {

class Library;

// Holds the relation as a draft and keeps the controls in step with it. A handler should change
// the draft and then call ShowDraft rather than set the key and index controls itself, because the
// next ShowDraft overwrites them.
class RelationDialog : public Dialog {
 public:
  RelationDialog(Desk& desk, Library& library, const RelationRow& relation);

 private:
  // Qt does not tell when a list drops down.
  struct IndexList : QComboBox {
    void showPopup() override;

    // Must be set before the list can open, since calling an empty std::function throws.
    // ConnectIndexControls does so during construction.
    std::function<void()> on_drop_down;
    bool dropped_down = false;  // since the last key that the closed box took
  };

  void Arrange();
  void ConnectKeyControls();
  void ConnectIndexControls();
  void Form_Load() override;
  void RelationActivate();
  void FillIndexList();
  std::string NoIndexText() const;
  // Makes the controls match the draft.
  void ShowDraft();

  void ChooseType(RelationType type);
  void AddTypedKey();
  void RelationFieldSelect();
  void RemoveKey();

  bool OffersIndexFiles() const;
  // True while the box stands on <Select Index>, which is a request for a file and must not be
  // taken as the name of an index.
  bool AsksForIndexFile() const;
  // An empty string removes the index.
  void ChooseTarget(std::string target);
  void RelationIndexNew();
  void RelationIndexDelete();

  void EditRelationConditions();
  void Ok() override;

  Library& library_;
  // Built from the relation given to the constructor; Ok saves it.
  RelationDraft draft_;

  QLabel* FromTable = ui::Label("FromTable");
  QLabel* ToTable = ui::Label("ToTable");
  QRadioButton* chkOverwrite = ui::Option("chkOverwrite", "EXPORT to new file.");
  QRadioButton* chkAppend = ui::Option("chkAppend", "APPEND records");
  QRadioButton* chkUpdate = ui::Option("chkUpdate", "MERGE  (Updates or Appends records)");
  QLineEdit* FromField = ui::TextBox("FromField");
  QPushButton* cmdUseField = ui::Button("cmdUseField", "...");
  // Its rows have the order of the draft's keys, so RemoveKey can use the row as an index.
  QListWidget* lstKeyFields = ui::ListBox("List1");
  QLabel* UsingIndex = ui::Label("UsingIndex", "Using Index:");
  IndexList* ToIndex = ui::Named("ToIndex", new IndexList);
  QListWidget* lstIndexFields = ui::ListBox("List2");
  QLabel* Description = ui::Paragraph("Description");
  QPushButton* cmdConditions = ui::Button("cmdConditions", "Con&ditions...");
  QPushButton* cmdOK = ui::Button("cmdOK", "OK");
  QPushButton* cmdCancel = ui::Button("cmdCancel", "Cancel");
  QPushButton* cmdHelp = ui::Button("cmdHelp", "&Help");
};

}  // namespace qv
