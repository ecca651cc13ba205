/*
 * Asks two-way questions with one reusable window whose caption and texts are replaced for each
 * question. AskDirection and AskDestinationStructure hand two choices to Offer, which fills the
 * controls and runs the modal Ask, and then read the answer from the first option. The choices are
 * kept as string views, so the texts passed to Offer must outlive their use here, as literals do.
 */
#include "main/dialogs/choice_window.h"

#include "platform/forms/layout.h"

namespace qv {
namespace {

constexpr int kNewSetupHelp = 1003;

}  // namespace

ChoiceWindow::ChoiceWindow(Desk& desk)
    : Dialog(desk, {.name = "qvChoice",
                    .caption = "Transfer Type",
                    .tag = "UNLOAD[OFF]",
                    .width = 6300_twips,
                    .height = 3000_twips}) {
  using namespace ui;
  msg->setAlignment(Qt::AlignTop);
  SetLayout(Column{
      optFirst,
      optSecond,
      Grow(Group("", msg)),
      Row{Stretch(), cmdOK, cmdCancel},
  });
  SetButtons(cmdOK, cmdCancel);
  OnHelp(nullptr, kNewSetupHelp);
  // One signal serves both options: they exclude each other, so choosing the second toggles the
  // first off.
  On(optFirst, &QRadioButton::toggled, [this] { Describe(); });
}

ChoiceWindow& ChoiceWindow::qvChoice(Desk& desk) {
  const auto loaded = desk.forms.Loaded<ChoiceWindow>();
  return loaded.empty() ? desk.forms.Open<ChoiceWindow>(desk) : *loaded.front();
}

std::optional<ChoiceWindow::Direction> ChoiceWindow::AskDirection() {
  if (!Offer("Transfer Direction",
             {"Export Data",
              "Export will export selected records from a source file to a NEW destination file.  "
              "A destination that exists is overwritten."},
             {"Import Data",
              "Import will copy selected records from a source file into an EXISTING destination "
              "file, appending them or updating the records that are there."})) {
    return std::nullopt;
  }
  return optFirst->isChecked() ? Direction::kExport : Direction::kImport;
}

std::optional<ChoiceWindow::Structure> ChoiceWindow::AskDestinationStructure() {
  if (!Offer("Destination Structure Options",
             {"Base destination on source structure",
              "The layout of the destination (output) file will default to that of the source "
              "file.  You may then modify that structure if needed."},
             {"Base destination structure on another file",
              "The layout of the destination (output) file will be based on any file you choose.  "
              "You may then modify that structure if needed."})) {
    return std::nullopt;
  }
  return optFirst->isChecked() ? Structure::kOfSource : Structure::kOfAnotherFile;
}

bool ChoiceWindow::Offer(std::string_view caption, const Choice& first, const Choice& second) {
  first_ = first;
  second_ = second;
  SetCaption(caption);
  ui::SetText(optFirst, first.caption);
  ui::SetText(optSecond, second.caption);
  optFirst->setChecked(true);
  // Called directly because setChecked emits no toggled signal when the first option was checked
  // already; the description of the previous question would then stay.
  Describe();
  desk.host.EventFormLoad(*this);
  return Ask();
}

void ChoiceWindow::Describe() {
  ui::SetText(msg, (optFirst->isChecked() ? first_ : second_).description);
}

bool ChoiceWindow::Form_Unload() {
  // Closing counts as Cancel, and the answer false refuses the unload so that the window can serve
  // the next question.
  Cancel();
  return false;
}

}  // namespace qv
