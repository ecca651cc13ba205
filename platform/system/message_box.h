// A message box as data, so that code without windows can ask for one.

#pragma once

#include <optional>
#include <string>

namespace qv {

// The numbers are those of the host protocol, where a style is the sum of an icon and buttons.
enum class Icon { kNone = 0, kStop = 16, kQuestion = 32, kExclamation = 48, kInformation = 64 };
enum class Buttons { kOk, kOkCancel, kAbortRetryIgnore, kYesNoCancel, kYesNo, kRetryCancel };
enum class Answer { kOk = 1, kCancel, kAbort, kRetry, kIgnore, kYes, kNo };

struct Box {
  std::string text;  // a line break is "\r"
  Icon icon = Icon::kNone;
  std::string title;  // empty for the application's title
  Buttons buttons = Buttons::kOk;
  int default_button = 0;
  std::optional<Answer> unattended;  // for a question that another answer than the usual stops
};

// The answer when nobody is there: the one that stops the work and destroys nothing.
inline Answer UnattendedAnswer(const Box& box) {
  if (box.unattended) return *box.unattended;
  switch (box.buttons) {
    case Buttons::kOk:
      return Answer::kOk;
    case Buttons::kYesNo:
      return Answer::kNo;
    case Buttons::kAbortRetryIgnore:
      return Answer::kAbort;
    default:
      return Answer::kCancel;
  }
}

}  // namespace qv
