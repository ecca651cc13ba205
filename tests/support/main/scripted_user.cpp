/*
 * Answers each question from the front of its own queue and, once that is empty, with a fallback.
 * Texts are recorded before an answer is taken.
 */
#include "tests/support/main/scripted_user.h"

namespace qv::test {
namespace {

template <class T>
std::optional<T> Next(std::deque<T>& script) {
  if (script.empty()) return std::nullopt;
  T next = std::move(script.front());
  script.pop_front();
  return next;
}

}  // namespace

Answer ScriptedUser::Ask(const Box& box) {
  shown.push_back(box.text);
  // A box with only an OK button uses up no answer, so a script lists real choices alone.
  if (box.buttons == Buttons::kOk) return Answer::kOk;
  return Next(answers).value_or(UnattendedAnswer(box));
}

std::optional<std::string> ScriptedUser::InputBox(std::string_view prompt, std::string_view,
                                                  std::string_view) {
  shown.emplace_back(prompt);
  return Next(inputs);
}

ErrorResponse ScriptedUser::ShowError(ErrorReport& report) {
  shown.push_back(report.message);
  return Next(error_responses).value_or(ErrorResponse::kAbort);
}

std::optional<TableChoice> ScriptedUser::GetdbTable(const TableChoice&, const TablePrompt&) {
  // Unlike the other questions, this one leaves nothing in shown; a used-up script gives no
  // choice.
  return Next(tables);
}

void ScriptedUser::Yield() {
  if (on_yield) on_yield();
}

}  // namespace qv::test
