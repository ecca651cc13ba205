// The person at the screen, as the floors without windows reach them.

#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "main/common/user.h"

namespace qv {

class Program;

class DesktopUser : public User {
 public:
  explicit DesktopUser(Program& program) : program_(program) {}

  Answer Ask(const Box& box) override;
  std::optional<std::string> InputBox(std::string_view prompt, std::string_view title,
                                      std::string_view proposal) override;
  ErrorResponse ShowError(ErrorReport& report) override;
  std::optional<TableChoice> GetdbTable(const TableChoice& current,
                                        const TablePrompt& prompt) override;
  void SetStatusLine(std::string_view text) override;
  void StatusBox(std::string_view text) override;
  void BeginHourglass() override;
  void EndHourglass() override;
  void Yield() override;
  bool attended() const override;
  void CloseAllForms() override;
  void EndProgram() override;
  [[noreturn]] void AbandonProgram() override;

 private:
  Program& program_;
};

}  // namespace qv
