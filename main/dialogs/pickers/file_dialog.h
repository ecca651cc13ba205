// The File Selection window: a name box, the files and directories to pick from, and the file
// types.

#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "main/dialogs/dialog.h"
#include "main/library/rows.h"
#include "platform/forms/controls.h"
#include "platform/forms/path_label.h"
#include "platform/system/path.h"

namespace qv {

// It finds the way through drives, directories and patterns; what a file's name means is left to
// the derived class.
class FileDialog : public Dialog {
 protected:
  FileDialog(Desk& desk, std::string caption, std::vector<DriverRow> types);

  // OK, with a name that is neither a drive nor a directory.
  virtual void Accept(const std::string& name) = 0;
  // The user has chosen a type.
  virtual void TypeChosen();
  // Whether the file list shows the file, when it fits the pattern.
  virtual bool Offers(const Path& /*file*/) const { return true; }

  // Begins in the directory or, where that is gone, in the current one.
  void Begin(const Path& directory, std::string_view type_name, std::string_view name);
  // False after a message.
  bool EnterDirectory(const Path& directory);
  // An unknown name selects the first type.
  void SelectType(std::string_view type_name);
  void ShowPatternAsName();
  // Offers the name for typing over.
  void FocusName();

  const DriverRow& type() const { return types_[cmbFileTypes->currentIndex()]; }
  const Path& directory() const { return directory_; }
  // What the name box stands for.
  Path NamedPath() const;

  void Ok() override;
  void Form_Activate() override { FocusName(); }

  QLineEdit* FileName = ui::TextBox("FileName");
  QComboBox* cmbFileTypes = ui::DropDown("cmbFileTypes");
  QPushButton* cmdOK = ui::Button("Command1", "OK");
  QPushButton* cmdBrowse = ui::Button("cmdBrowse", "&Browse Data...");

 private:
  std::string TypedName() const;
  void ReadDirectory(const Path& directory);
  void ShowFiles();
  void ShowPath();
  void TakeSelectedFile();
  void EnterSelectedDirectory();
  void EnterDrive(const std::string& drive, std::string_view failure);
  bool TakePattern();

  QListWidget* lstFiles = ui::ListBox("lstFiles");
  QListWidget* lstDirectories = ui::ListBox("Dir1");
  QComboBox* cboDrive = ui::DropDown("Drive1", {"c:"});
  QLabel* DirectoryName = ui::PathLabel("DirectoryName");
  QLabel* FilePathName = ui::PathLabel("FilePathName");
  QPushButton* cmdCancel = ui::Button("Command2", "Cancel");

  const std::vector<DriverRow> types_;
  Path directory_;
  std::vector<std::string> files_;  // all that the directory holds
  std::string pattern_;
};

}  // namespace qv
