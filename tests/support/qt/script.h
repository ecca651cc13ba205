// What is done with the modal windows and boxes that a test expects, in the order of their coming:
//
//   Script script;
//   script.Window("qvAddIndex", [](QWidget& dialog) { Click(dialog, "cmdCancel"); })
//       .Box("are you sure?", Answer::kYes);
//   Click(window, "cmdIndex");  // returns when both have come and gone
//
// Anything else that turns up fails the test and is sent away, so a test never hangs on a window.
// A window that its step leaves open counts as turning up again. Steps that are added within a step
// come before the rest.

#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>

#include <QObject>
#include <QPointer>
#include <QWidget>

#include "platform/system/message_box.h"

namespace qv::test {

class Script : public QObject {
 public:
  using Action = std::function<void(QWidget&)>;

  // Takes over from any script that is older.
  Script();
  // Fails the test when a step is left.
  ~Script() override;

  Script& Window(std::string name, Action action);
  // A message box whose text, with "\r" for line breaks, contains `text`.
  Script& Box(std::string text, Answer answer = Answer::kOk);
  // An input box whose prompt contains `prompt`, and a file dialog. None cancels.
  Script& Input(std::string prompt, std::optional<std::string> reply);
  Script& File(std::optional<std::string> path);

  bool done() const { return steps_.empty(); }

 private:
  struct Step {
    std::string name;
    std::string text;
    Action action;
  };

  Script& Add(Step step);
  bool eventFilter(QObject* watched, QEvent* event) override;
  void Meet(const QPointer<QWidget>& window, int waits = 0);
  void Take(QWidget& window);
  void SendAway(QWidget& window, const std::string& why);

  static inline Script* current_ = nullptr;
  Script* const older_;
  std::deque<Step> steps_;
  size_t later_steps_ = 0;  // how many wait for the end of the step that is under way
  int sent_away_ = 0;
};

}  // namespace qv::test
