// The window that reports a failure and asks what is to be done about it.

#pragma once

#include "main/common/user.h"
#include "main/dialogs/dialog.h"
#include "platform/forms/controls.h"

namespace qv {

// The private constructor leaves ShowError as the way to create this window. It lives on the stack
// there for one report and is gone when the response is returned.
class ErrorWindow : public Dialog {
 public:
  // What the user writes goes into the report's description.
  static ErrorResponse ShowError(Desk& desk, ErrorReport& report);

 private:
  ErrorWindow(Desk& desk, const ErrorReport& report);

  // Called at the end of the constructor, when the controls are in the layout; it decides which
  // buttons are shown and which of them Enter and Escape press.
  void Present(const ErrorReport& report);
  void ShowHelp();
  // Closing the window comes here through the base's Form_Unload, so it leaves the same status as
  // cmdAbort.
  void Cancel() override { Finish("A"); }

  QLabel* lblErrorHeading = ui::Label("Label1", "Error:");
  QLabel* lblErrorMessage = ui::Paragraph("lblErrorMessage");
  QLabel* lblDescriptionPrompt =
      ui::Paragraph("Label2",
                    "Please enter a description of what you did prior to this error: "
                    "(be descriptive if 1st occurence)");
  QPlainTextEdit* UserDescription = ui::TextArea("UserDescription");
  QLabel* lblRecordedNote = ui::Paragraph(
      "Label3",
      "Error message and optional description has been recorded in ERROR.LOG for easy reference.");
  // Has no initializer here because the constructor builds it from an SVG icon.
  QLabel* imgPhone;
  QLabel* lblAssistance = ui::Paragraph(
      "lblAssistance", "For help, contact whoever supports this program and send them ERROR.LOG.");
  QPushButton* cmdRetry = ui::Button("cmdRetry", "&Retry");
  QPushButton* cmdIgnore = ui::Button("cmdIgnore", "&Ignore");
  QPushButton* cmdAbort = ui::Button("cmdAbort", "&Abort");
  QPushButton* cmdEndProgram = ui::Button("Command1", "&End Program");
  QPushButton* cmdHelp = ui::Button("cmdHelp", "&Help");
};

}  // namespace qv
