// A user who answers from a script and remembers what was shown.

#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "main/common/user.h"

namespace qv::test {

// Once a script is used up, the answers are those given when there is no display.
class ScriptedUser : public User {
 public:
  struct ProgramAbandoned {};

  std::deque<Answer> answers;  // to boxes with more than one button
  std::deque<std::string> inputs;
  std::deque<ErrorResponse> error_responses;
  std::deque<TableChoice> tables;
  std::function<void()> on_yield;
  std::function<void(std::string_view)> on_status_line;

  std::vector<std::string> shown;  // the text of every box, prompt and error window
  bool program_ended = false;

  Answer Ask(const Box& box) override;
  std::optional<std::string> InputBox(std::string_view prompt, std::string_view title,
                                      std::string_view proposal) override;
  ErrorResponse ShowError(ErrorReport& report) override;
  std::optional<TableChoice> GetdbTable(const TableChoice&, const TablePrompt&) override;
  void SetStatusLine(std::string_view text) override {
    if (on_status_line) on_status_line(text);
  }
  void StatusBox(std::string_view) override {}
  void BeginHourglass() override {}
  void EndHourglass() override {}
  void Yield() override;
  void CloseAllForms() override {}
  void EndProgram() override { program_ended = true; }
  [[noreturn]] void AbandonProgram() override { throw ProgramAbandoned(); }
};

}  // namespace qv::test
