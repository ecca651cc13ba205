/*
 * Answers modal windows while the tested code waits inside them. The event filter notices such a
 * window being shown, Meet waits until it is on top and active, and Take compares it with the
 * front step and runs that step's action. A window that does not fit, or whose action throws a
 * std::exception, becomes a test failure and is hidden so that the code goes on. Scripts nest:
 * only the newest answers, and it must end before the older one, which its destructor makes
 * current again.
 */
#include "tests/support/qt/script.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <map>
#include <utility>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "platform/forms/strings.h"
#include "platform/system/guards.h"
#include "platform/system/text.h"

namespace qv::test {
namespace {

// A program that keeps asking would otherwise never let the test end.
constexpr int kMostSentAway = 50;
// Milliseconds. One that is never made active is met all the same.
constexpr int kActivationStep = 10;
constexpr int kLongestActivation = 5000;

std::string AllText(const QWidget& window) {
  QStringList texts;
  for (const QLabel* label : window.findChildren<QLabel*>()) {
    if (!label->text().isEmpty()) texts << label->text();
  }
  // Line breaks become "\r", so the text of a step that spans lines has to be written with "\r"
  // too.
  return ui::FromQt(texts.join(" | ").replace('\n', '\r'));
}

void PressAnswer(QWidget& box, Answer answer) {
  const std::map<Answer, QMessageBox::StandardButton> buttons = {
      {Answer::kOk, QMessageBox::Ok},         {Answer::kCancel, QMessageBox::Cancel},
      {Answer::kAbort, QMessageBox::Abort},   {Answer::kRetry, QMessageBox::Retry},
      {Answer::kIgnore, QMessageBox::Ignore}, {Answer::kYes, QMessageBox::Yes},
      {Answer::kNo, QMessageBox::No}};
  QAbstractButton* button = static_cast<QMessageBox&>(box).button(buttons.at(answer));
  if (!button) throw std::runtime_error("the box has no such button");
  QTest::mouseClick(button, Qt::LeftButton);
}

// A text is entered and accepted; no value at all cancels the dialog. An empty text is still an
// answer.
Script::Action Entering(std::optional<std::string> text) {
  return [text](QWidget& window) {
    if (text) window.findChild<QLineEdit*>()->setText(ui::ToQt(*text));
    auto& dialog = static_cast<QDialog&>(window);
    text ? dialog.accept() : dialog.reject();
  };
}

}  // namespace

Script::Script() : older_(std::exchange(current_, this)) { qApp->installEventFilter(this); }

Script::~Script() {
  current_ = older_;
  for (const Step& step : steps_) ADD_FAILURE() << "Never came: " << step.name << " " << step.text;
}

Script& Script::Window(std::string name, Action action) {
  return Add({std::move(name), "", std::move(action)});
}

Script& Script::Box(std::string text, Answer answer) {
  return Add({"MessageBox", std::move(text), [answer](QWidget& box) { PressAnswer(box, answer); }});
}

Script& Script::Input(std::string prompt, std::optional<std::string> reply) {
  return Add({"InputBox", std::move(prompt), Entering(std::move(reply))});
}

Script& Script::File(std::optional<std::string> path) {
  return Add({"FileDialog", "", Entering(std::move(path))});
}

// Steps added while an action runs go before those that were already waiting. With B and C left,
// an action that adds X and then Y gives X, Y, B, C. The smaller of the two numbers is taken
// because windows met during the action may have used up steps.
Script& Script::Add(Step step) {
  const auto later = static_cast<ptrdiff_t>(std::min(later_steps_, steps_.size()));
  steps_.insert(steps_.end() - later, std::move(step));
  return *this;
}

bool Script::eventFilter(QObject* watched, QEvent* event) {
  if (current_ != this || event->type() != QEvent::Show || event->spontaneous()) return false;
  const QPointer<QWidget> window = qobject_cast<QWidget*>(watched);
  if (window && window->isWindow() && window->isModal()) {
    // The event comes while the window is still being shown. The timer puts the meeting off until
    // the event loop runs again, and the QPointer turns null if the window is deleted before that.
    QTimer::singleShot(0, this, [this, window] { Meet(window); });
  }
  return false;
}

void Script::Meet(const QPointer<QWidget>& window, int waits) {
  if (!window || !window->isVisible()) return;
  // Another may have come on top before this one's turn.
  if (window != QApplication::activeModalWidget()) {
    return QTimer::singleShot(0, this, [this, window] { Meet(window); });
  }
  // A window manager makes a window active some time after it is shown; keys typed before then
  // would go to the window that had the focus.
  if (!window->isActiveWindow() && waits < kLongestActivation / kActivationStep) {
    return QTimer::singleShot(kActivationStep, this,
                              [this, window, waits] { Meet(window, waits + 1); });
  }
  while (window && window->isVisible()) Take(*window);
}

void Script::Take(QWidget& window) {
  if (steps_.empty()) return SendAway(window, "nothing was expected");
  const Step step = steps_.front();
  // The step stays in the queue when the window does not fit, so the window it was meant for can
  // still be met.
  if (ui::FromQt(window.objectName()) != step.name || !Contains(AllText(window), step.text)) {
    return SendAway(window, "expected " + step.name + " " + step.text);
  }
  steps_.pop_front();
  const ScopedValue rest(later_steps_, steps_.size());
  try {
    step.action(window);
  } catch (const std::exception& failure) {
    SendAway(window, failure.what());
  }
}

void Script::SendAway(QWidget& window, const std::string& why) {
  ADD_FAILURE() << "At " << ui::FromQt(window.objectName()) << " \""
                << ReplaceAll(AllText(window), "\r", "\\r") << "\": " << why;
  // The 51st ends the process at once, without destructors, since an exception or a normal exit
  // might only raise further questions.
  if (++sent_away_ > kMostSentAway) std::_Exit(EXIT_FAILURE);
  // Hiding a dialog ends its exec as a rejection, and also ends the loop in Meet.
  window.hide();
}

}  // namespace qv::test
