/*
 * Shows a failure to the user and turns the button pressed into an ErrorResponse. The constructor
 * lays out the controls and lets Present fill them from the report; ShowError then runs the modal
 * Ask. Each answering button leaves a one-letter status in the tag, which ShowError translates,
 * and the typed description goes back into the report.
 */
#include "main/dialogs/error_window.h"

#include <string>

#include <QShortcut>
#include <QStyle>

#include "main/common/tag.h"
#include "platform/forms/boxes.h"
#include "platform/forms/icons.h"
#include "platform/forms/layout.h"

namespace qv {
namespace {

constexpr int kErrorHelp = 193;

constexpr std::string_view kTelephone = R"(
  <path d="M6.6 3 9.4 8 7.2 10.2Q9.4 14.6 13.8 16.8L16 14.6 21 17.4Q20.4 21 17 21 5.4 18.6 3 7
           3 3.6 6.6 3Z" fill="#2f6db5"/>)";

}  // namespace

ErrorResponse ErrorWindow::ShowError(Desk& desk, ErrorReport& report) {
  // With nobody there to press a button, the message is printed and the answer is abort, so an
  // unattended run does not wait here.
  if (!desk.forms.attended()) {
    ui::PrintBox("Error Occurred", report.message);
    return ErrorResponse::kAbort;
  }
  ErrorWindow window(desk, report);
  // Kept up to date for an end of the program that comes while the window waits.
  QObject::connect(window.UserDescription, &QPlainTextEdit::textChanged,
                   [&] { report.description = ui::Text(window.UserDescription); });
  // Ask answers true for "OK" alone, which no button here writes, so the status is read instead.
  window.Ask();
  report.description = ui::Text(window.UserDescription);
  if (window.status() == "R") return ErrorResponse::kRetry;
  if (window.status() == "I") return ErrorResponse::kIgnore;
  if (window.status() == "E") return ErrorResponse::kEndProgram;
  // Covers "A" and also "CANCEL", which Ask writes when nothing else has answered.
  return ErrorResponse::kAbort;
}

ErrorWindow::ErrorWindow(Desk& desk, const ErrorReport& report)
    : Dialog(desk, {.name = "qvError", .caption = "Error Occurred", .width = 8400_twips}),
      imgPhone(ui::Picture("imgPhone", ui::SvgIcon(kTelephone), 20)) {
  using namespace ui;
  const QIcon stop_sign = style()->standardIcon(QStyle::SP_MessageBoxCritical);
  lblErrorMessage->setTextInteractionFlags(Qt::TextSelectableByMouse);
  UserDescription->setMaximumHeight(6 * fontMetrics().lineSpacing());
  lblErrorHeading->setStyleSheet("font-weight: bold");
  SetLayout(Column{
      Row{Column{Picture("imgStop", stop_sign, 40), Stretch()},
          Grow(Column{lblErrorHeading, lblErrorMessage, Stretch()})},
      lblDescriptionPrompt,
      UserDescription,
      lblRecordedNote,
      Row{imgPhone, Grow(lblAssistance)},
      Row{cmdEndProgram, Stretch(), cmdRetry, cmdIgnore, cmdAbort, cmdHelp},
  });
  OnClick(cmdRetry, [this] { Finish("R"); });
  OnClick(cmdIgnore, [this] { Finish("I"); });
  OnClick(cmdAbort, [this] { Finish("A"); });
  OnClick(cmdEndProgram, [this] { Finish("E"); });
  OnClick(cmdHelp, [this] { ShowHelp(); });
  // F1 asks as Help does, also while the description is being typed.
  auto* help_key = new QShortcut(Qt::Key_F1, this);
  help_key->setContext(Qt::WidgetWithChildrenShortcut);
  On(
      help_key, &QShortcut::activated, [this] { ShowHelp(); }, "ShowHelp");
  Present(report);
}

void ErrorWindow::Present(const ErrorReport& report) {
  // Kept in the tag for ShowHelp, which compares the number as text.
  AddTag(tag, "ERROR#", std::to_string(report.number));
  ui::SetText(lblErrorMessage, report.message);
  ui::SetText(UserDescription, report.description);
  // An empty text leaves the label's default wording in place.
  if (!report.assistance.empty()) ui::SetText(lblAssistance, report.assistance);
  imgPhone->setVisible(report.show_phone);
  cmdIgnore->setVisible(report.show_buttons);
  cmdAbort->setVisible(report.show_buttons);
  // The button then reads "OK" but still finishes with "R", so ShowError returns kRetry.
  if (!report.show_buttons) cmdRetry->setText("OK");
  // When cmdAbort is hidden, cmdRetry serves both keys, so Escape does not depend on a button that
  // the user cannot see.
  SetKeyButtons(cmdRetry, report.show_buttons ? cmdAbort : cmdRetry);
  // The window asks for a description first, so what is typed goes there and presses no button.
  UserDescription->setFocus();
}

void ErrorWindow::ShowHelp() {
  if (GetTag(tag, "ERROR#") == "3046") {
    desk.user.ShowMessage(
        "You have tried to lock a record that is in use by another user.  Either hit retry until "
        "that user is finished with the record, or abort and try again later.",
        Icon::kStop, "Help");
  }
  desk.ShowHelp(kErrorHelp);
}

}  // namespace qv
