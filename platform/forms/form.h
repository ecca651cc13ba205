// The base of every window.
//
// A form is made, then loaded (which showing does too), then shown and hidden any number of times,
// and at last unloaded. A modal one lives on its caller's stack; one that stays open is made by
// Forms::Open and goes some time after it is unloaded, so hold it by a QPointer.

#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include "platform/forms/layout.h"
#include "platform/forms/twips.h"

namespace qv::ui {

class Forms;

enum class Frame {
  kDialog,         // of a fixed size, which fits the screen
  kSizableDialog,  // the same, but the user may resize it
  kWindow,
  kChild,      // within the workspace, or a window of its own where there is none
  kBareChild,  // the same without a border
};

// Where a form's buttons stand beside its content.
enum class ButtonPlace { kRight, kFoot };

struct FormSpec {
  std::string name;
  std::string caption;
  std::string tag;
  Twips width;  // the least; the layout may ask for more
  Twips height;
  Frame frame = Frame::kDialog;
};

// What a window's frame adds to its size.
QSize FrameAllowance(const QWidget& window);

class Form : public QWidget {
 public:
  using Handler = std::function<void()>;

  Form(Forms& forms, FormSpec spec);
  ~Form() override;

  std::string name() const;
  std::string caption() const;
  void SetCaption(std::string_view caption);
  bool is_loaded() const { return loaded_; }
  bool is_child() const { return !isWindow(); }
  // What has the title bar and a position: the form, or its frame within the workspace.
  QWidget& frame() { return child_frame_ ? static_cast<QWidget&>(*child_frame_) : *this; }

  void Load();
  void Show();
  // Returns when the form is hidden or unloaded; without a display, at once.
  void ShowModal();
  void Hide();
  // False when the form refuses.
  bool Unload();

  // Grows the frame to what its content needs, as far as the screen leaves room.
  void Fit();
  // The size of frame() with what the window system adds around it.
  QSize FramedSize();
  // While it is disabled the user cannot close the window from its title bar.
  void DisableCloseMenu() { closable_ = false; }
  void EnableCloseMenu() { closable_ = true; }

  // Whatever Qt calls must do its work through this, so that a failure is reported under the label
  // and no exception reaches Qt. The On... functions and the hooks below already do.
  void Handle(std::string_view label, const Handler& handler);

  std::string tag;

 protected:
  enum class Margins { kUsual, kNone };

  // Once, in the constructor. The tab order is that of the declaration.
  void SetLayout(const Item& content, Margins margins = Margins::kUsual);
  // The same, with the buttons at the right or at the foot, where they stay in view while the
  // content scrolls.
  void SetLayout(const Item& content, ButtonPlace where, const Item& buttons);
  // The buttons that Enter and Escape press; either may be null.
  void SetKeyButtons(QPushButton* enter, QPushButton* escape);

  // What the user does, never what the program sets. The label defaults to "cmdOK_Click" and so on.
  void OnClick(QAbstractButton* button, Handler handler, std::string label = {});
  void OnClick(QComboBox* list, Handler handler, std::string label = {});
  // Only for a move of the focus within the window.
  void OnLostFocus(QWidget* control, Handler handler);
  // These handlers answer true to keep the key or the event from the control.
  void OnKey(QWidget* control, std::function<bool(QKeyEvent&)> handler);
  void OnEvent(QWidget* control, QEvent::Type type, std::function<bool(QEvent&)> handler);

  // Any other signal: On(lstNames, &QListWidget::itemDoubleClicked, [this] { Ok(); });
  template <class Sender, class Signal>
  void On(Sender* sender, Signal signal, Handler handler, std::string label = {}) {
    if (label.empty()) label = sender->objectName().toStdString();
    connect(sender, signal, handlers_.get(),
            [this, label, handler = std::move(handler)] { Handle(label, handler); });
  }

  virtual void Form_Load() {}
  // When it is shown, and when the user turns to it from another window that is not modal.
  virtual void Form_Activate() {}
  // False refuses. Closing the window unloads it too.
  virtual bool Form_Unload() { return true; }
  // Sees every key before the controls do; true keeps it from them.
  virtual bool Form_KeyDown(QKeyEvent& /*key*/) { return false; }

  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* key) override;

 private:
  friend class Forms;

  void Arrange(const Item& content, QLayout* side, int margin);
  void KeepOnScreen();
  void EnterWorkspace();
  void LeaveWorkspace();
  void BecomeActive();

  Forms& forms_;
  const Frame frame_kind_;
  const QSize least_size_;
  std::unique_ptr<QObject> handlers_;  // goes first, so that none runs in a half-destroyed form
  QPointer<QMdiSubWindow> child_frame_;
  QWidget* content_ = nullptr;  // what SetLayout laid out, within a scroll area
  QLayout* beside_ = nullptr;   // the buttons beside it, if any
  bool buttons_at_foot_ = false;
  QPushButton* enter_button_ = nullptr;
  QPushButton* escape_button_ = nullptr;
  bool loaded_ = false;
  bool unloading_ = false;
  bool closable_ = true;
  bool sized_ = false;
};

}  // namespace qv::ui
