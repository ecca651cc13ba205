// The two-way choices made for a new setup. The window is loaded at start-up and stays so.

#pragma once

#include <optional>
#include <string_view>

#include "main/dialogs/dialog.h"
#include "platform/forms/controls.h"

namespace qv {

class ChoiceWindow : public Dialog {
 public:
  enum class Direction { kExport, kImport };
  enum class Structure { kOfSource, kOfAnotherFile };

  explicit ChoiceWindow(Desk& desk);
  static ChoiceWindow& qvChoice(Desk& desk);

  // None when cancelled.
  std::optional<Direction> AskDirection();
  std::optional<Structure> AskDestinationStructure();

 private:
  struct Choice {
    std::string_view caption;
    std::string_view description;
  };

  bool Offer(std::string_view caption, const Choice& first, const Choice& second);
  void Describe();

  void Form_Load() override { FormCenter(); }
  void Form_Activate() override { optFirst->setFocus(); }
  bool Form_Unload() override;

  QRadioButton* optFirst = ui::Option("Option1", "");
  QRadioButton* optSecond = ui::Option("Option2", "");
  QLabel* msg = ui::Paragraph("msg");
  QPushButton* cmdOK = ui::Button("cmdOK", "OK");
  QPushButton* cmdCancel = ui::Button("cmdCancel", "Cancel");
  Choice first_;
  Choice second_;
};

}  // namespace qv
