// The user of a benchmark: nobody is there, and whatever would be put to a user is a failure.

#pragma once

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "main/common/user.h"

namespace qv {

class Nobody final : public User {
 public:
  Answer Ask(const Box& box) override { Fail(box.text); }
  std::optional<std::string> InputBox(std::string_view prompt, std::string_view,
                                      std::string_view) override {
    Fail(prompt);
  }
  ErrorResponse ShowError(ErrorReport& report) override { Fail(report.message); }
  std::optional<TableChoice> GetdbTable(const TableChoice&, const TablePrompt&) override {
    Fail("A table is missing.");
  }
  void SetStatusLine(std::string_view) override {}
  void StatusBox(std::string_view) override {}
  void BeginHourglass() override {}
  void EndHourglass() override {}
  void Yield() override {}
  void CloseAllForms() override {}
  void EndProgram() override {}
  void AbandonProgram() override { Fail("The program was abandoned."); }

  [[noreturn]] static void Fail(std::string_view why) {
    fmt::print(stderr, "{}\n", why);
    std::exit(1);
  }
};

}  // namespace qv
