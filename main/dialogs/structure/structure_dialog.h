// The window of the Table Structure dialog, which shows a draft and passes the user's changes on to
// it. layout_panels.cpp has the panels for text files and worksheets.

#pragma once

#include <functional>
#include <string>

#include "main/dialogs/dialog.h"
#include "main/dialogs/structure/field_table.h"
#include "main/dialogs/structure/text_preview.h"
#include "main/library/rows.h"
#include "main/tables/structure/draft.h"
#include "main/tables/structure/saving.h"
#include "platform/forms/controls.h"

namespace qv {

// OK saves the draft. Discarding it after Cancel is left to the caller.
class StructureDialog : public Dialog {
 public:
  // The draft is kept by reference and must outlive the dialog.
  StructureDialog(Desk& desk, StructureDraft& draft);

 private:
  void Ok() override;
  void Cancel() override;
  void Form_Load() override;
  void Form_Activate() override;

  // Arrange and the Connect methods run once, from the constructor.
  void Arrange();
  void ConnectButtons();
  // Runs on loading and again after each successful change of path, so it must set every state in
  // both directions, shown as well as hidden.
  void ShowTable();
  void ShowFields();
  std::string Title() const;
  bool OffersPrimaryIndex() const;
  // Call it before reading the draft, and stop when it returns false.
  bool CommitEntries();
  void Complain(const StructureFlaw& flaw);
  // False when the user left the prompt without choosing, which makes Ok stop.
  bool ChoosePrimaryIndex();
  void BrowseClick(bool pick_range);
  void EditQuery();
  void EditOptions();
  void ChangePath();

  // The panels.
  QGroupBox* TextPanel();
  QGroupBox* WorksheetPanel();
  void ConnectTextPanel();
  void ConnectWorksheetPanel();
  void OnEntry(QComboBox* box, const Handler& handler, std::string label);
  void Change(const Handler& change);
  void ShowTextOptions();
  void ShowWorksheetOptions();
  void ShowFieldInPreview();
  void DelimiterChange();
  void SurroundChange();
  void DateClick();
  void FirstRowClick();
  // A result of false makes CommitEntries fail too.
  bool TakeRange();

  StructureDraft& draft_;
  // This and table_ refer to parts of the draft, so a change to table_ is a change to the draft
  // itself.
  const StructureRequest& request_;
  TableRow& table_;
  // A working copy: edits reach the library only when a dictionary table is saved with OK.
  DictExtrasRow options_;
  bool changing_ = false;

  // Works on the draft's grid, so draft_ must be declared earlier.
  FieldTable* grdFields = new FieldTable(*this, desk.user, draft_.grid);
  TextPreview* preview_ = new TextPreview(*this);
  QLabel* lblFileType = ui::Label("lblFileType");
  QLabel* lblDatabase = ui::Label("lblDatabase");
  QLineEdit* txtTableAlias = ui::TextBox("txtTableAlias", 64);
  QWidget* vsTableAlias =
      ui::Named("vsTableAlias", ui::Panel(ui::Row{"Table Alias", ui::Grow(txtTableAlias)}));
  QCheckBox* chkPrimarySource = ui::CheckBox("chkPrimarySource", "Primary Source Table");
  QCheckBox* chkFirstRow = ui::CheckBox("chkFirstRow", "");

  QComboBox* cmbFormat = ui::DropDown(
      "cmbFormat", {"Comma Delimited", "Tab Delimited", "Custom Delimited", "Fixed Length"});
  QComboBox* cmbDelimiter = ui::ComboBox("cmbDelimiter", {",", ";", "|"});
  QComboBox* cmbSurround = ui::ComboBox("cmbSurround", {"\"", "'", ""});
  QComboBox* cmbDateFormat = ui::DropDown("cmbDateFormat");
  QComboBox* cmbDateDelimiter = ui::ComboBox("cmbDateDelimiter", {"-", ".", "/", ""});
  QLineEdit* txtImpliedDecimal = ui::TextBox("txtImpliedDecimal", 2);
  // Members are initialised in the order of their declaration, so TextPanel may use only controls
  // declared above this line.
  QGroupBox* vsText = TextPanel();

  QLabel* lblSheet = ui::Label("lblSheet", "Sheet:");
  QComboBox* cmbSheet = ui::DropDown("cmbSheet");
  QComboBox* cmbRangeName = ui::DropDown("cmbRangeName");
  QLineEdit* txtRange = ui::TextBox("txtRange");
  QPushButton* cmdSelect = ui::Button("cmdSelect", "&Select...");
  // The same holds here: the sheet and range controls must stay above.
  QGroupBox* vsWorksheet = WorksheetPanel();

  QPushButton* cmdOK = ui::Button("cmdOK", "OK");
  QPushButton* cmdCancel = ui::Button("cmdCancel", "Cancel");
  QPushButton* cmdBrowse = ui::Button("cmdBrowse", "&Browse Data...");
  QPushButton* cmdFilter = ui::Button("cmdFilter", "&Query...");
  QPushButton* cmdOptions = ui::Button("cmdOptions", "&Options...");
  QPushButton* cmdPath = ui::Button("cmdPath", "Change &Path...");
  // ShowTable changes the text to Primary Index where the table can have one.
  QPushButton* cmdPrimaryIndexOrHelp = ui::Button("cmdHelp1", "&Help");
  // Shown only while cmdHelp1 has given up its Help role.
  QPushButton* cmdHelp = ui::Button("cmdHelp2", "&Help");
};

}  // namespace qv
