// The Lists window. By itself it picks one of the entries that it is given.

#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "main/dialogs/dialog.h"
#include "platform/forms/controls.h"
#include "platform/forms/layout.h"

namespace qv {

class ListDialog : public Dialog {
 public:
  ListDialog(Desk& desk, std::string caption, std::string_view heading,
             const std::vector<std::string>& entries);

  std::optional<size_t> selected() const;

 protected:
  // For a list with more controls, which calls Arrange itself.
  ListDialog(Desk& desk, std::string caption);

  // `heading` stands above the list, and `buttons` beside it.
  void Arrange(const ui::Item& heading, const ui::Item& buttons, int help_context = kHelpContext);
  void Fill(const std::vector<std::string>& entries, std::optional<size_t> selection);

  virtual void SelectionChanged() { cmdOK->setEnabled(selected().has_value()); }
  virtual void DoubleClicked() { Ok(); }
  void Form_Load() override;

  static constexpr int kHelpContext = 29;

  QListWidget* lstEntries = ui::ListBox("List1");
  QPushButton* cmdOK = ui::Button("cmdOK", "OK");
  QPushButton* cmdCancel = ui::Button("cmdCancel", "Cancel");
};

}  // namespace qv
