// How the floors without windows reach the person at the screen. main/app supplies it.

#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "main/common/table_choice.h"
#include "platform/system/message_box.h"

namespace qv {

// The contents of the error window.
struct ErrorReport {
  int number = 0;
  std::string message;
  std::string description;  // pre-filled, and then what the user wrote
  std::string assistance;   // empty for the window's own support line
  bool show_buttons = true;
  bool show_phone = true;
};

enum class ErrorResponse { kRetry, kIgnore, kAbort, kEndProgram };

// Without a display nothing here waits: texts go to standard error, and each question takes the
// answer that stops the work and destroys nothing.
class User {
 public:
  virtual ~User() = default;

  // Every window that waits for an answer shows the normal pointer meanwhile.
  virtual Answer Ask(const Box& box) = 0;
  // None when cancelled.
  virtual std::optional<std::string> InputBox(std::string_view prompt, std::string_view title = {},
                                              std::string_view proposal = {}) = 0;
  virtual ErrorResponse ShowError(ErrorReport& report) = 0;
  // The File Selection dialog. None when cancelled.
  virtual std::optional<TableChoice> GetdbTable(const TableChoice& current,
                                                const TablePrompt& prompt) = 0;

  virtual void SetStatusLine(std::string_view text) = 0;
  // Shows the busy window with the text; "OFF" closes it.
  virtual void StatusBox(std::string_view text) = 0;
  // See Hourglass. The calls nest.
  virtual void BeginHourglass() = 0;
  virtual void EndHourglass() = 0;

  // Serves the message loop once: repaints, clicks, signals, DDE and socket messages.
  virtual void Yield() = 0;
  // False where nobody is there to answer, so that a cancelled question was never asked.
  virtual bool attended() const { return true; }

  // Closes all but the main window and those that are marked to stay.
  virtual void CloseAllForms() = 0;
  // The orderly end. It returns only when the end was refused or has to wait.
  virtual void EndProgram() = 0;
  // Ends the program as a failure whatever a host or a batch says, in order where that is possible.
  [[noreturn]] virtual void AbandonProgram() = 0;

  // The boxes that most callers want.
  void ShowMessage(std::string text, Icon icon = Icon::kStop, std::string title = "Notice");
  bool Confirm(std::string text, std::string title = "Confirm", Icon icon = Icon::kQuestion);
};

class [[nodiscard]] Hourglass {
 public:
  explicit Hourglass(User& user) : user_(user) { user_.BeginHourglass(); }
  ~Hourglass() { user_.EndHourglass(); }
  Hourglass(const Hourglass&) = delete;
  Hourglass& operator=(const Hourglass&) = delete;

 private:
  User& user_;
};

}  // namespace qv
