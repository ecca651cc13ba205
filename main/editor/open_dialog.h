// The dialog that lists the setups of the library, to open one or to name one. It also deletes
// setups, and turns to another library or a new one.

#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "main/dialogs/dialog.h"
#include "main/editor/saved_setups.h"
#include "main/library/library.h"
#include "platform/forms/controls.h"
#include "platform/forms/path_label.h"
#include "platform/system/path.h"

namespace qv {

class Run;

// Both questions answer none when cancelled.
class OpenDialog : public Dialog {
 public:
  // For a read-only setup the answer is a copy of it.
  // The engine is told when the dialog turns to another library.
  static std::optional<SetupIdentity> AskToOpen(Desk& desk, Library& library, Run& run);
  // A setup that has the name already has not been deleted, but the user has agreed to lose it.
  static std::optional<std::string> AskToSave(Desk& desk, Library& library, Run& run,
                                              const SetupIdentity& setup, Libraries libraries);

 private:
  OpenDialog(Desk& desk, Library& library, Run& run, std::optional<SetupIdentity> saved);

  void Form_Load() override;
  void Form_Activate() override { FocusName(); }
  void Ok() override;

  bool AcceptToSave();
  bool AcceptToOpen();
  bool OpenCopy(const SetupIdentity& read_only);
  void SetupDelete();
  void LibraryClick();
  void Newlibrary();

  void FillList();
  void FocusName();
  std::string TypedName() const;
  // None, after a message, when the list does not have it.
  std::optional<SetupIdentity> NamedSetup();
  bool IsReadOnly(const SetupIdentity& setup) const;
  bool IsBeingSaved(std::string_view setup_id) const;
  // False when the window refuses.
  bool CloseWindowOf(std::string_view setup_id);

  Library& library_;
  Run& run_;
  const std::string& alias_ = desk.settings.gSetupAlias;
  const std::optional<SetupIdentity> saved_;  // none when a setup is to be opened
  const Path first_library_ = library_.gLibraryFile;
  std::vector<SetupIdentity> listed_;
  SetupIdentity opened_;

  QLabel* lblSetupFileName = ui::Label("lblSetupFileName", alias_ + " Name:");
  QLineEdit* SetupName = ui::TextBox("SetupName");
  QListWidget* lstSetupNames = ui::ListBox("lstSetupNames");
  QLabel* lblLibraryCaption = ui::Label("Label2", "Library:");
  QLabel* lblLibrary = ui::PathLabel("Library");
  QPushButton* cmdOK = ui::Button("cmdOK", "OK");
  QPushButton* cmdCancel = ui::Button("cmdCancel", "Cancel");
  QPushButton* cmdDelete = ui::Button("cmdDelete", "&Delete Setup");
  QPushButton* cmdLibrary = ui::Button("cmdLibrary", "Open &Library...");
  QPushButton* cmdNewLibrary = ui::Button("cmdNewLibrary", "&New Library...");
  QPushButton* cmdHelp = ui::Button("cmdHelp", "&Help");
};

}  // namespace qv
