#include "platform/forms/form.h"

#include <algorithm>

#include <QCloseEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QMdiArea>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>
#include <QWindow>

#include "platform/forms/forms.h"
#include "platform/forms/strings.h"
#include "platform/system/guards.h"

namespace qv::ui {
namespace {

constexpr int kMargin = 12;

class EventWatcher : public QObject {
 public:
  EventWatcher(QObject* owner, std::function<bool(QEvent&)> watch)
      : QObject(owner), watch_(std::move(watch)) {}

  bool eventFilter(QObject* /*watched*/, QEvent* event) override { return watch_(*event); }

 private:
  std::function<bool(QEvent&)> watch_;
};

// The content of a form scrolls where the screen is too small for it. Keys go on to the form, whose
// controls and key buttons have them first; the mouse wheel scrolls.
class ContentScroll : public QScrollArea {
 public:
  ContentScroll() {
    setObjectName("FormContent");
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
  }

 protected:
  void keyPressEvent(QKeyEvent* key) override { key->ignore(); }
};

std::string ClickLabel(const QObject* control, std::string label) {
  return label.empty() ? FromQt(control->objectName()) + "_Click" : label;
}

// A dialog of a fixed size has a title and a close button only: a window manager left to its own
// decorations would offer to maximise it too, which it cannot.
Qt::WindowFlags WindowFlags(Frame frame) {
  switch (frame) {
    case Frame::kDialog:
      return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
             Qt::WindowCloseButtonHint;
    case Frame::kSizableDialog:
      return Qt::Dialog;
    case Frame::kWindow:
    case Frame::kChild:
    case Frame::kBareChild:
      break;
  }
  return Qt::Widget;
}

}  // namespace

// Whether the window system has told what frame it gives the window: until then a top-level
// window's frame geometry is its own.
bool FrameKnown(const QWidget& window) { return window.frameGeometry() != window.geometry(); }

// Where the window's own area stands within its frame; before the window system has told, a title
// bar and borders.
QPoint FrameOffset(const QWidget& window) {
  if (FrameKnown(window)) return window.geometry().topLeft() - window.frameGeometry().topLeft();
  const int border = window.style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
  return {border, window.style()->pixelMetric(QStyle::PM_TitleBarHeight) + border};
}

// Where the window's own area stands, as it was last asked of the window system: the widget learns
// of a move only when the window manager has made it, which may be after the window grows again.
QPoint AskedPlace(const QWidget& window) {
  const QWindow* shown = window.windowHandle();
  return shown ? shown->geometry().topLeft() : window.geometry().topLeft();
}

QSize FrameAllowance(const QWidget& window) {
  if (FrameKnown(window)) return window.frameGeometry().size() - window.size();
  const QPoint offset = FrameOffset(window);
  return {2 * offset.x(), offset.y() + offset.x()};
}

Form::Form(Forms& forms, FormSpec spec)
    : QWidget(nullptr, WindowFlags(spec.frame)),
      tag(std::move(spec.tag)),
      forms_(forms),
      frame_kind_(spec.frame),
      least_size_(spec.width.pixels(), spec.height.pixels()),
      handlers_(std::make_unique<QObject>()) {
  setObjectName(ToQt(spec.name));
  SetCaption(spec.caption);
}

Form::~Form() {
  handlers_.reset();
  forms_.Forget(*this);
  if (child_frame_) {
    setParent(nullptr);
    delete child_frame_;
  }
}

std::string Form::name() const { return FromQt(objectName()); }

std::string Form::caption() const { return FromQt(windowTitle()); }

void Form::SetCaption(std::string_view caption) { setWindowTitle(ToQt(caption)); }

void Form::Load() {
  if (loaded_) return;
  loaded_ = true;
  forms_.loaded_.push_back(this);
  EnterWorkspace();
  Form_Load();
}

void Form::Show() {
  Load();
  Fit();
  show();
  frame().show();
  frame().raise();
  if (child_frame_) {
    child_frame_->mdiArea()->setActiveSubWindow(child_frame_);
  } else {
    activateWindow();
  }
  BecomeActive();
}

void Form::ShowModal() {
  Load();
  if (!forms_.attended()) return;
  Fit();
  forms_.Wait(*this, [this] { Form_Activate(); });
}

void Form::Hide() {
  frame().hide();
  forms_.Deactivate(*this);
}

bool Form::Unload() {
  if (!loaded_ || unloading_) return true;
  const ScopedValue under_way(unloading_, true);
  if (!Form_Unload()) return false;
  loaded_ = false;
  forms_.Forget(*this);
  LeaveWorkspace();
  Hide();
  forms_.ScheduleSweep();
  return true;
}

void Form::Fit() {
  QWidget& outer = frame();
  QLayout* const content = content_ ? content_->layout() : nullptr;
  if (!content || outer.isMaximized() || outer.isMinimized()) return;
  const QSize border =
      child_frame_ ? QSize().grownBy(outer.contentsMargins()) - QSize() : QSize(0, 0);
  const QSize side = beside_ ? beside_->totalSizeHint() : QSize(0, 0);
  const QSize beside = buttons_at_foot_ ? QSize(0, side.height()) : QSize(side.width(), 0);
  const auto with_side = [&](QSize size) { return size.expandedTo(side - beside) + beside; };
  // The least size is what the window likes to have, not what its content needs: on a small
  // screen the window is no larger than the screen, and its content scrolls in what is left.
  QSize inner = std::exchange(sized_, true)
                    ? outer.size() - border
                    : with_side(content->totalSizeHint()).expandedTo(least_size_);
  inner = inner.expandedTo(with_side(content->totalMinimumSize()));
  // Text that wraps needs more lines than any minimum size can tell. They are counted as if a
  // scroll bar took some of the width: once the content has one, it keeps it while it needs the
  // lines that the narrower width gives.
  const int wrapping_width =
      inner.width() - beside.width() - style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  inner.setHeight(std::max(inner.height(),
                           content->totalMinimumHeightForWidth(wrapping_width) + beside.height()));
  if (!child_frame_ && screen()) {
    // Beyond this the content scrolls, and the window's buttons stay within reach.
    inner = inner.boundedTo(screen()->availableSize() - FrameAllowance(outer));
  }
  // A dialog's border is fixed: the user does not resize it, and the program sizes it to what fits.
  if (frame_kind_ == Frame::kDialog) {
    outer.setFixedSize(inner + border);
  } else {
    outer.resize(inner + border);
  }
  if (!child_frame_ && screen() && outer.isVisible()) KeepOnScreen();
}

// A window that has grown where it stands moves back within the screen. Its frame may not be known
// yet, when it grows just after it is shown: it is then placed from a guess, and Qt, which knows no
// frame either, takes the place as that of the window's own area.
void Form::KeepOnScreen() {
  const QRect room = screen()->availableGeometry();
  const QPoint offset = FrameOffset(*this);
  const QRect framed(AskedPlace(*this) - offset, FramedSize());
  const auto within = [](int place, int length, int first, int room_length) {
    return std::clamp(place, first, std::max(first, first + room_length - length));
  };
  const QPoint place(within(framed.x(), framed.width(), room.x(), room.width()),
                     within(framed.y(), framed.height(), room.y(), room.height()));
  if (place == framed.topLeft()) return;
  const QPoint known_offset = geometry().topLeft() - pos();
  move(place + offset - known_offset);
}

QSize Form::FramedSize() {
  return child_frame_ ? child_frame_->size() : size() + FrameAllowance(*this);
}

void Form::Handle(std::string_view label, const Handler& handler) { forms_.Handle(label, handler); }

void Form::SetLayout(const Item& content, Margins margins) {
  Arrange(content, nullptr, margins == Margins::kUsual ? kMargin : 0);
}

void Form::SetLayout(const Item& content, ButtonPlace where, const Item& buttons) {
  auto* side = new QVBoxLayout;
  if (where == ButtonPlace::kRight) {
    side->setContentsMargins(0, kMargin, kMargin, kMargin);
  } else {
    side->setContentsMargins(kMargin, 0, kMargin, kMargin);
  }
  side->addLayout(AsLayout(buttons));
  buttons_at_foot_ = where == ButtonPlace::kFoot;
  Arrange(content, side, kMargin);
}

void Form::Arrange(const Item& content, QLayout* side, int margin) {
  content_ = new QWidget;
  auto* cell = new QGridLayout(content_);
  cell->setContentsMargins(margin, margin, margin, margin);
  cell->addLayout(AsLayout(content), 0, 0);

  auto* scroll = new ContentScroll;
  scroll->setWidget(content_);
  auto* whole = new QGridLayout(this);
  whole->setContentsMargins({});
  whole->setSpacing(0);
  whole->addWidget(scroll, 0, 0);
  if (side) whole->addLayout(side, buttons_at_foot_ ? 1 : 0, buttons_at_foot_ ? 0 : 1);
  whole->setRowStretch(0, 1);
  whole->setColumnStretch(0, 1);
  beside_ = side;
  // The form follows what its content asks for, as it did when the content was its own.
  content_->installEventFilter(new EventWatcher(handlers_.get(), [this](QEvent& event) {
    if (event.type() == QEvent::LayoutRequest && isVisible()) Fit();
    return false;
  }));
}

void Form::SetKeyButtons(QPushButton* enter, QPushButton* escape) {
  if (enter_button_) enter_button_->setDefault(false);
  if (enter) enter->setDefault(true);
  enter_button_ = enter;
  escape_button_ = escape;
}

void Form::OnClick(QAbstractButton* button, Handler handler, std::string label) {
  On(button, &QAbstractButton::clicked, std::move(handler), ClickLabel(button, std::move(label)));
}

void Form::OnClick(QComboBox* list, Handler handler, std::string label) {
  On(list, &QComboBox::activated, std::move(handler), ClickLabel(list, std::move(label)));
}

void Form::OnLostFocus(QWidget* control, Handler handler) {
  OnEvent(control, QEvent::FocusOut, [this, handler = std::move(handler)](QEvent& event) {
    const Qt::FocusReason reason = static_cast<QFocusEvent&>(event).reason();
    const bool stays = reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
    if (!stays && isVisible()) handler();
    return false;
  });
}

void Form::OnKey(QWidget* control, std::function<bool(QKeyEvent&)> handler) {
  OnEvent(control, QEvent::KeyPress, [handler = std::move(handler)](QEvent& event) {
    return handler(static_cast<QKeyEvent&>(event));
  });
}

void Form::OnEvent(QWidget* control, QEvent::Type type, std::function<bool(QEvent&)> handler) {
  const auto watch = [=, this, label = FromQt(control->objectName())](QEvent& event) {
    bool taken = false;
    if (event.type() == type) Handle(label, [&] { taken = handler(event); });
    return taken;
  };
  control->installEventFilter(new EventWatcher(handlers_.get(), watch));
}

bool Form::event(QEvent* event) {
  const bool result = QWidget::event(event);
  if (event->type() == QEvent::LayoutRequest && isVisible()) Fit();
  if (event->type() == QEvent::WindowActivate && isWindow() && isVisible() && !isModal()) {
    BecomeActive();
  }
  return result;
}

void Form::closeEvent(QCloseEvent* event) {
  event->ignore();
  if (closable_) Handle("Form_Unload", [this] { Unload(); });
}

void Form::keyPressEvent(QKeyEvent* key) {
  QPushButton* button = nullptr;
  if (key->key() == Qt::Key_Escape) button = escape_button_;
  if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
    button = qobject_cast<QPushButton*>(focusWidget());
    if (!button) button = enter_button_;
  }
  if (!button || !button->isVisible() || !button->isEnabled()) return key->ignore();
  button->setFocus();  // as a click would, so that the control that is left checks its text
  button->click();
}

void Form::EnterWorkspace() {
  const bool belongs_there = frame_kind_ == Frame::kChild || frame_kind_ == Frame::kBareChild;
  if (!belongs_there || !forms_.workspace) return;
  if (!child_frame_) {
    child_frame_ = new QMdiSubWindow;
    child_frame_->setWidget(this);
    setAutoFillBackground(true);
    On(child_frame_.data(), &QMdiSubWindow::aboutToActivate, [this] { BecomeActive(); });
  }
  const bool bare = frame_kind_ == Frame::kBareChild;
  forms_.workspace->addSubWindow(child_frame_, bare ? Qt::FramelessWindowHint : Qt::WindowFlags());
  child_frame_->hide();
}

void Form::LeaveWorkspace() {
  if (!child_frame_ || !child_frame_->mdiArea()) return;
  child_frame_->hide();
  child_frame_->mdiArea()->removeSubWindow(child_frame_);
}

void Form::BecomeActive() {
  Form*& active = child_frame_ ? forms_.active_child_ : forms_.active_window_;
  if (!loaded_ || std::exchange(active, this) == this) return;
  Handle("Form_Activate", [this] { Form_Activate(); });
}

}  // namespace qv::ui
