// The windows of a program as a whole: which are loaded, the pointer, and the serving of events.

#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QMdiArea>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include "platform/forms/form.h"

namespace qv::ui {

// Outlives every form. Without a display nothing waits for a person.
class Forms : public QObject {
 public:
  explicit Forms(bool has_display);
  ~Forms() override { DestroyAll(); }

  bool has_display() const { return has_display_; }
  // Whether a person is waited for. While that is switched off, it is as if there were no display,
  // and the windows that are waiting give up.
  bool attended() const { return has_display_ && attended_; }
  void set_attended(bool attended) { attended_ = attended; }

  // Makes and loads a form that lives until it is unloaded and no handler can still be using it.
  template <class SomeForm, class... Arguments>
  SomeForm& Open(Arguments&&... arguments) {
    auto owner = std::make_unique<SomeForm>(std::forward<Arguments>(arguments)...);
    SomeForm& form = *owner;
    owned_.push_back(std::move(owner));
    form.Load();
    return form;
  }

  // The loaded forms of a class, in the order of loading.
  template <class SomeForm = Form>
  std::vector<SomeForm*> Loaded() const {
    std::vector<SomeForm*> found;
    for (Form* form : loaded_) {
      if (auto* match = dynamic_cast<SomeForm*>(form)) found.push_back(match);
    }
    return found;
  }

  // Ends the forms that Open made, without asking them. No handler runs afterwards.
  void DestroyAll();

  // Runs a handler through `attempt`. What that still throws must not cross Qt's frames, so it is
  // carried over them and thrown again by the Yield or wait that was serving the event.
  void Handle(std::string_view label, const Form::Handler& handler);

  // Serves the events that are pending.
  void Yield();
  // Brings the screen up to date; clicks, keys and messages stay pending.
  void Repaint();
  void ServeUntil(const std::function<bool()>& done);
  // Shows any window modally, under the normal pointer, until it is hidden.
  void Wait(QWidget& window, const Form::Handler& once_shown = {});

  // Runs the handler whenever the descriptor has input, for as long as the answer is kept.
  [[nodiscard]] std::unique_ptr<QObject> Watch(int descriptor, std::string label,
                                               Form::Handler handler);

  // The calls nest.
  void BeginHourglass() { SetHourglasses(hourglasses_ + 1); }
  void EndHourglass() { SetHourglasses(hourglasses_ - 1); }

  // How a handler is run so that its failure is reported under the label.
  std::function<void(std::string_view label, const Form::Handler&)> attempt =
      [](std::string_view, const Form::Handler& handler) { handler(); };
  // The area of the main window that holds the child windows.
  QPointer<QMdiArea> workspace;

 private:
  friend class Form;

  bool eventFilter(QObject* watched, QEvent* event) override;
  void Deactivate(const Form& form);
  void Forget(const Form& form);
  void ScheduleSweep();
  void Sweep();
  void SetHourglasses(int count);
  void ThrowWhatWasCarried();

  const bool has_display_;
  bool attended_ = true;
  std::vector<std::unique_ptr<Form>> owned_;
  std::vector<Form*> loaded_;
  Form* active_window_ = nullptr;
  Form* active_child_ = nullptr;
  int handlers_running_ = 0;
  int hourglasses_ = 0;
  std::exception_ptr carried_;
};

}  // namespace qv::ui
