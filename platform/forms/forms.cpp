/*
 * Runs handlers through Handle, which counts those in progress and holds an exception back until
 * Qt's frames are left. Yield, ServeUntil and Wait serve events and then throw what was held. The
 * same count protects forms: Sweep, run from a zero timer, destroys unloaded ones only while no
 * handler or waiting caller is on the stack.
 */
#include "platform/forms/forms.h"

#include <algorithm>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QSocketNotifier>
#include <QTimer>

#include "platform/system/guards.h"

namespace qv::ui {
namespace {

// Stops at the first window, so a key pressed in a dialog is not credited to a form that is merely
// the dialog's parent.
Form* FormOf(QWidget* widget) {
  for (; widget; widget = widget->isWindow() ? nullptr : widget->parentWidget()) {
    if (auto* form = dynamic_cast<Form*>(widget)) return form;
  }
  return nullptr;
}

}  // namespace

Forms::Forms(bool has_display) : has_display_(has_display) { qApp->installEventFilter(this); }

void Forms::DestroyAll() {
  // Handlers that the forms' destruction still sets off now do nothing.
  attempt = [](std::string_view, const Form::Handler&) {};
  // The latest first: child windows go before the window that holds them.
  while (!owned_.empty()) {
    const std::unique_ptr<Form> going = std::move(owned_.back());
    owned_.pop_back();
  }
  SetHourglasses(0);
}

void Forms::Handle(std::string_view label, const Form::Handler& handler) {
  // After a failure no further handler runs until the held exception has been thrown on.
  if (carried_) return;
  ++handlers_running_;
  try {
    attempt(label, handler);
  } catch (...) {
    carried_ = std::current_exception();
  }
  if (--handlers_running_ == 0) ScheduleSweep();
}

void Forms::Yield() {
  // The caller counts as a running handler, so that Sweep cannot destroy a form still in use
  // further up the stack.
  const ScopedValue caller(handlers_running_, handlers_running_ + 1);
  QApplication::processEvents();
  ThrowWhatWasCarried();
}

void Forms::Repaint() {
  const ScopedValue caller(handlers_running_, handlers_running_ + 1);
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                              QEventLoop::ExcludeSocketNotifiers);
}

void Forms::ServeUntil(const std::function<bool()>& done) {
  QEventLoop loop;
  // The condition is tested when the dispatcher is about to sleep, after pending events are
  // served, so it should change in the course of an event.
  connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &loop,
          [&] {
            if (loop.isRunning() && (carried_ || done())) loop.quit();
          });
  loop.exec();
  ThrowWhatWasCarried();
}

void Forms::Wait(QWidget& window, const Form::Handler& once_shown) {
  const ScopedValue caller(handlers_running_, handlers_running_ + 1);
  const ScopeExit restore([this, &window, hourglasses = hourglasses_] {
    window.hide();
    window.setWindowModality(Qt::NonModal);
    SetHourglasses(hourglasses);
  });
  SetHourglasses(0);
  window.hide();  // a window that is showing cannot become modal
  window.setWindowModality(Qt::ApplicationModal);
  window.show();
  window.activateWindow();
  if (once_shown) Handle("Form_Activate", once_shown);
  ServeUntil([&] { return window.isHidden() || !attended(); });
}

std::unique_ptr<QObject> Forms::Watch(int descriptor, std::string label, Form::Handler handler) {
  auto notifier = std::make_unique<QSocketNotifier>(descriptor, QSocketNotifier::Read);
  connect(
      notifier.get(), &QSocketNotifier::activated, this,
      [this, label = std::move(label), handler = std::move(handler)] { Handle(label, handler); });
  return notifier;
}

// A key that a control ignores comes by again for each of its parents.
bool Forms::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
  Form* form = FormOf(static_cast<QWidget*>(watched));
  if (!form || watched != (form->focusWidget() ? form->focusWidget() : form)) return false;
  bool taken = false;
  Handle("Form_KeyDown", [&] { taken = form->Form_KeyDown(*static_cast<QKeyEvent*>(event)); });
  return taken;
}

void Forms::Deactivate(const Form& form) {
  // With the pointer cleared, the form's next BecomeActive runs Form_Activate again.
  if (active_window_ == &form) active_window_ = nullptr;
  if (active_child_ == &form) active_child_ = nullptr;
}

void Forms::Forget(const Form& form) {
  Deactivate(form);
  std::erase(loaded_, &form);
}

void Forms::ScheduleSweep() {
  if (std::ranges::all_of(owned_, &Form::is_loaded)) return;
  QTimer::singleShot(0, this, [this] { Sweep(); });
}

void Forms::Sweep() {
  if (handlers_running_ > 0) return;
  // Backwards, so that an erase does not shift entries yet to be visited: of three, 2, 1, 0.
  for (size_t i = owned_.size(); i-- > 0;) {
    if (owned_[i]->is_loaded()) continue;
    // Out of the list first, for the events that its going causes.
    const std::unique_ptr<Form> going = std::move(owned_[i]);
    owned_.erase(owned_.begin() + static_cast<ptrdiff_t>(i));
  }
}

void Forms::SetHourglasses(int count) {
  // The pointer changes only when the count leaves or reaches zero: 0, 1, 2, 1, 0 sets the wait
  // cursor once and restores it once.
  if (hourglasses_ <= 0 && count > 0) QApplication::setOverrideCursor(Qt::WaitCursor);
  if (hourglasses_ > 0 && count <= 0) QApplication::restoreOverrideCursor();
  hourglasses_ = count;
}

void Forms::ThrowWhatWasCarried() {
  // Emptied before the throw, or Handle would go on refusing handlers.
  if (carried_) std::rethrow_exception(std::exchange(carried_, nullptr));
}

}  // namespace qv::ui
