// The Transfer window, where a setup is chosen and its run is watched. In runtime mode it is the
// program's main window; otherwise it is a child of the editor's.

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "main/dialogs/window.h"
#include "main/runtime/dde_link.h"
#include "platform/forms/controls.h"

namespace qv {

class Runtime;

class TransferWindow : public Window {
 public:
  TransferWindow(Desk& desk, Runtime& runtime);

  // Fills the list of setups, and shows the window unless runs are hidden. With a DEFAULTRUN item
  // in the tag, the list ends at that setup and has it selected.
  void SetupFileNames();
  // False when the list has no such name, in any case.
  bool SelectSetup(std::string_view name);

  // Start, and Cancel or Close. The first answers whether a run completed.
  bool RuntimeOk();
  void RuntimeCancel();

  // What a run shows; see RunWindow.
  void Lock();
  void Unlock();
  void EnableCancel(bool enabled);
  void ShowStatus(std::string_view text) { ui::SetText(StatusMsg, text); }
  void ShowGauge(int done);
  void ShowRecord(int64_t number, std::optional<int64_t> count);
  void SetStatusLine(std::string_view text) { ui::SetText(StatusBar, text); }

 private:
  void Form_Load() override;
  void Form_Activate() override { RuntimeStart(); }
  bool Form_Unload() override;

  void RuntimeStart();
  void ShowOptions();
  void CancelTransfer();
  void LinkExecute(std::string_view command);
  void FillList();
  void NoteSelection();
  void EnableChoice(bool enabled);
  bool IsMainWindow() const { return desk.gMainForm == this; }

  Runtime& runtime_;
  std::vector<std::string> gRunSetupIds;  // behind the entries of the list
  std::optional<DdeLink> dde_link_;

  QLabel* lblSetup = ui::Label("lblSetup", "Transfer Setup:");
  QComboBox* lstSetupFileNames = ui::DropDown("lstSetupFileNames");
  QLabel* lblLibraryCaption = ui::Label("Label1", "Library:");
  QLabel* lblLibrary = ui::Label("lblLibrary");
  QLabel* StatusMsg = ui::Label("StatusMsg", "Progress");
  QProgressBar* gauge = ui::Gauge("Gauge1");
  QLabel* percent = ui::Label("percent");
  QLabel* lblRecordCaption = ui::Label("Label2", "Record:");
  QLabel* lblRecordNumber = ui::Label("Picture1");
  QLabel* DDEexecute = ui::Label("DDEexecute");
  QLabel* StatusBar = ui::Label("StatusBar");
  QPushButton* cmdOk = ui::Button("cmdOk", "&Start");
  QPushButton* cmdCancel = ui::Button("cmdCancel", "Close");
  QPushButton* cmdOptions = ui::Button("cmdOptions", "Op&tions...");
  QPushButton* cmdHelp = ui::Button("cmdHelp", "&Help");
};

}  // namespace qv
