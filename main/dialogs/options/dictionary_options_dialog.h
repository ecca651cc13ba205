// The Data Dictionary Options dialog: what a dictionary table allows, and the application's titles,
// icon and word for a setup.

#pragma once

#include <optional>
#include <string>

#include "main/dialogs/dialog.h"
#include "main/library/rows.h"
#include "main/tables/dictionary/dictionary_extras.h"
#include "platform/forms/controls.h"

namespace qv {

// Offers one dictionary table's permissions and the application's global texts and icon in a
// tabbed dialog. The caller passes a row or none and, after OK, takes the results from
// table_options() and globals(). The ticks end up in a working copy of the row, the texts stay in
// their controls until they are read, and the icon goes straight to the library.
class Library;

class DictionaryOptionsDialog : public Dialog {
 public:
  // Without a table, only the global options are offered.
  DictionaryOptionsDialog(Desk& desk, Library& library, std::optional<DictExtrasRow> table,
                          std::string alias);

  // What OK left; the table's options are the caller's to store.
  const DictExtrasRow& table_options() const { return table_; }
  DictionaryGlobals globals() const;

 private:
  // Ties a check box to the bool member of the row that it edits. With a pointer to member,
  // showing and taking the options need one loop each.
  struct TableOption {
    QCheckBox* box;
    bool DictExtrasRow::*column;
  };

  // Removes the table page when there is no table; otherwise ticks its boxes and brings it to the
  // front.
  void ShowTable();
  void ShowGlobals();
  void SuitKeyButtons();
  void Ok() override;
  // Tests the box's text against the named column of the parameters table. On failure it also
  // brings the box into view, so Ok only has to stop.
  bool Fits(QLineEdit* box, std::string_view column);

  // The icon is stored at once, whatever the answer is.
  bool FindIcon(const std::string& named);
  void ShowIcon(const QIcon& icon);
  void ChooseIcon();
  void DefaultIcon();

  // Must outlive the dialog, which writes the icon through it while still open.
  Library& library_;
  const bool global_only_;
  // Starts as the caller's row, or as a default one without a table, and changes only in Ok.
  // Members that have no box are handed back as they came.
  DictExtrasRow table_;

  QLabel* lblTableCaption = ui::Label("Label7", "Table:");
  QLabel* lblTableAlias = ui::Label("lblTableAlias");
  QCheckBox* chkAdd = ui::CheckBox("chkAdd", "User may add records");
  QCheckBox* chkEdit = ui::CheckBox("chkEdit", "User may edit records");
  QCheckBox* chkDelete = ui::CheckBox("chkDelete", "User may delete records");
  QCheckBox* chkMerges = ui::CheckBox("chkMerges", "Allow Merges");
  QCheckBox* chkAppends = ui::CheckBox("chkAppends", "Allow Appends");
  QCheckBox* chkExports = ui::CheckBox("chkExports", "Allow Exports");
  QCheckBox* chkImportSource = ui::CheckBox("chkImportSource", "Always prompt for import source");
  QCheckBox* chkImportDestn =
      ui::CheckBox("chkImportDestn", "Always prompt for import destination");
  QCheckBox* chkExportSource = ui::CheckBox("chkExportSource", "Always prompt for export source");
  QCheckBox* chkExportDestn =
      ui::CheckBox("chkExportDestn", "Always prompt for export destination");
  QComboBox* cboMergeIndex = ui::DropDown("Combo1");
  QPushButton* cmdIndexOptions = ui::Button("Command1", "Options...");
  QPushButton* cmdOK = ui::Button("cmdOK", "OK");
  QPushButton* cmdCancel = ui::Button("cmdCancel", "Cancel");

  QLineEdit* txtAppTitle = ui::TextBox("txtAppTitle");
  QLineEdit* txtMainTitle = ui::TextBox("txtMainTitle");
  QLineEdit* txtSubTitle = ui::TextBox("txtSubTitle");
  QCheckBox* chkDisableTitle = ui::CheckBox("chkDisableTitle", "Disable Title screen");
  QLabel* imgIcon = ui::Label("Image1");
  QLabel* lblChangeIcon = ui::Label("Label6", "Click to change icon ---->");
  QLabel* lblDefaultIcon = ui::Label("Label8", "<Click here for default>");
  QLabel* lblTitleNote = ui::Paragraph(
      "Label1", "Note:  Application title changes only take effect in user runtime mode.");
  QLineEdit* txtSetupAlias = ui::TextBox("txtSetupAlias");
  QPushButton* cmdProgramOK = ui::Button("cmdOK2", "OK");
  QPushButton* cmdProgramCancel = ui::Button("cmdCancel2", "Cancel");
  // Has no initializer, since the constructor's body builds it from the finished controls; nothing
  // may use it before then.
  QTabWidget* tabPages;

  // Must stay below the check boxes: members are initialized in the order of their declaration,
  // and these entries copy the pointers. A new option needs an entry here and a larger array,
  // besides its place in the layout.
  const TableOption table_options_[10] = {
      {chkAdd, &DictExtrasRow::browse_add},
      {chkEdit, &DictExtrasRow::browse_edit},
      {chkDelete, &DictExtrasRow::browse_delete},
      {chkMerges, &DictExtrasRow::merges},
      {chkAppends, &DictExtrasRow::appends},
      {chkExports, &DictExtrasRow::exports},
      {chkImportSource, &DictExtrasRow::prompt_import_src},
      {chkImportDestn, &DictExtrasRow::prompt_import_destn},
      {chkExportSource, &DictExtrasRow::prompt_export_src},
      {chkExportDestn, &DictExtrasRow::prompt_export_destn},
  };
};

}  // namespace qv
