// The Configuration Options dialog: a setup's programs before and after, duplicates, verification,
// read-only use and the sorting of its fields, and two options for every setup.

#pragma once

#include "main/dialogs/dialog.h"
#include "main/library/setup_options.h"
#include "platform/forms/controls.h"

namespace qv {

// Shows a setup's options together with the global ones and keeps the edited copy for the caller.
// The constructor takes the options by value and fills the controls from them; OK writes the
// controls back into the copy and stores it in the library. The caller reads the result from the
// dialog once it has been answered.
class Library;

class ConfigurationDialog : public Dialog {
 public:
  ConfigurationDialog(Desk& desk, Library& library, SetupOptions options);

  // As stored by OK.
  const SetupOptions& options() const { return options_; }

 private:
  void ShowOptions();
  void TakeOptions();
  void Ok() override;
  void RefreshSetupWindow();

  // Held by reference, so the library must outlive the dialog.
  Library& library_;
  // Stays as the caller gave it until Ok runs TakeOptions, so Cancel leaves it untouched.
  SetupOptions options_;

  // The controls are made by these initializers, before the constructor's body runs, so the body
  // can lay them out and fill them.
  QCheckBox* chkReadOnly = ui::CheckBox("chkReadOnly", "Read-only at runtime");
  QCheckBox* chkIgnoreDuplicates = ui::CheckBox("Check3D4", "Ignore duplicate records");
  QLabel* lblDuplicates = ui::Label("lblDuplicates", "(when unique key index exists)");
  QCheckBox* chkVerifySetup = ui::CheckBox("Check3D1", "Verify Setup on each run");
  QCheckBox* chkDisableGauge = ui::CheckBox("Check3D3", "Disable status gauge");
  QCheckBox* chkSortFields = ui::CheckBox("Check3D2", "Sort Fields Alphabetically");
  QLineEdit* ProgramBefore = ui::TextBox("ProgramBefore");
  QCheckBox* chkWaitBefore =
      ui::CheckBox("chkWaitBefore", "Transfer should wait until program completes.");
  QCheckBox* chkBeforeMinimize = ui::CheckBox("chkBeforeMinimize", "Minimize");
  QLineEdit* ProgramAfter = ui::TextBox("ProgramAfter");
  QCheckBox* chkWaitAfter =
      ui::CheckBox("chkWaitAfter", "Transfer should wait until program completes.");
  QCheckBox* chkAfterMinimize = ui::CheckBox("chkAfterMinimize", "Minimize");
  QCheckBox* chkDeleteAfterUpdate =
      ui::CheckBox("chkDeleteAfterUpdate", "Delete primary source record after transfer");
  QCheckBox* chkDisallowNulls =
      ui::CheckBox("chkDisallowNulls", "Disallow null values in destination fields");
  QLineEdit* RuntimeTitle = ui::TextBox("RuntimeTitle", 64);
  QPushButton* cmdOK = ui::Button("cmdOK", "OK");
  QPushButton* cmdCancel = ui::Button("cmdCancel", "Cancel");
  QPushButton* cmdHelp = ui::Button("cmdHelp", "&Help");
};

}  // namespace qv
