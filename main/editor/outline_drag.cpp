/*
 * Draws a line from an entry of a list to the pointer while a mouse button is held, and reports
 * where it was let go. The widget is an overlay across the whole window, and its being visible is
 * what marks a drag as under way. A press merely notes the list, button and place; the drag begins
 * once the pointer has moved far enough, and a release or Escape ends it. Positions are kept in
 * the window's coordinates, which are also the overlay's own.
 */
#include "main/editor/outline_drag.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

#include "platform/forms/twips.h"

namespace qv {
namespace {

// Where the signs that open and close a table are.
constexpr int kLeftEdge = (580_twips).pixels();
// With the timer's interval of 250 ms this makes 16 rows a second.
constexpr int kRowsPerScroll = 4;
constexpr std::chrono::milliseconds kScrollInterval(250);
constexpr int kEndRadius = 3;

}  // namespace

OutlineDrag::OutlineDrag(QWidget& window, std::vector<ui::Outline*> lists,
                         QAbstractScrollArea& other_target)
    : QWidget(&window), lists_(std::move(lists)), other_target_(other_target) {
  // The overlay lies above the lists while it is shown; without this it would take the mouse
  // events that the filter expects from them.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  hide();
  for (ui::Outline* list : lists_) {
    // Makes a step of the scroll bar one row, which OutlineAutoScroll counts on.
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // Keys arrive at the list itself and mouse events at its viewport, so both need the filter.
    list->installEventFilter(this);
    list->viewport()->installEventFilter(this);
  }
  scroll_timer_.callOnTimeout([this] { OutlineAutoScroll(); });
}

// The list in which the button went down gets every mouse event until it comes up again.
bool OutlineDrag::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  // During a drag every key press is swallowed, so that the keyboard cannot move the selection
  // under the line.
  if (type == QEvent::KeyPress && isVisible()) {
    if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) End();
    return true;
  }
  const auto* mouse = dynamic_cast<QMouseEvent*>(event);
  // The parent of a viewport is its list. Mouse events from elsewhere find no list here and pass
  // through.
  auto* list = mouse ? dynamic_cast<ui::Outline*>(watched->parent()) : nullptr;
  if (!list) return false;

  pointer_ = list->viewport()->mapTo(parentWidget(), mouse->position().toPoint());
  if (type == QEvent::MouseButtonPress) return Press(*list, *mouse);
  if (type == QEvent::MouseMove) return OutlineMouseMove(*mouse);
  return type == QEvent::MouseButtonRelease && Release(*mouse);
}

// A link is a solid line and a relation a dashed one.
void OutlineDrag::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPen pen(palette().color(QPalette::Highlight).darker(130), 2);
  painter.setPen(pen);
  if (const ui::Outline* list = ListUnderPointer()) {
    const QTreeWidgetItem* item = ItemUnderPointer(*list);
    if (item) painter.drawRoundedRect(AreaOf(*list, item), kEndRadius, kEndRadius);
  }

  const QRect shown = AreaOf(*from_);
  const int row = AreaOf(*from_, from_->currentItem()).center().y();
  // Scrolling may carry the source row out of view, and the line then starts at the edge of the
  // list: a row at 40 in a list that begins at 100 is drawn from 100.
  const QPoint start(pressed_at_.x(), std::clamp(row, shown.top(), shown.bottom()));
  painter.setBrush(pen.color());
  for (const QPoint& end : {start, pointer_}) painter.drawEllipse(end, kEndRadius, kEndRadius);
  pen.setStyle(button_ == Qt::LeftButton ? Qt::SolidLine : Qt::DashLine);
  painter.setPen(pen);
  painter.drawLine(start, pointer_);
}

bool OutlineDrag::Press(ui::Outline& list, const QMouseEvent& mouse) {
  // Another button pressed during a drag must not replace the noted start.
  if (isVisible()) return true;
  const bool drags = mouse.button() == Qt::LeftButton || mouse.button() == Qt::RightButton;
  const bool on_entry = mouse.position().x() >= kLeftEdge && ItemUnderPointer(list);
  from_ = drags && on_entry ? &list : nullptr;
  button_ = mouse.button();
  pressed_at_ = pointer_;
  // The press goes on to the list, which can then make the entry its current one.
  return false;
}

// Left to itself, the list would move its selection along with the pointer.
bool OutlineDrag::OutlineMouseMove(const QMouseEvent& mouse) {
  // The button may have come up without a release arriving here; the next move notices it and
  // drops the drag.
  if (from_ && !(mouse.buttons() & button_)) End();
  // After Escape the button is still down, and these moves are held back from the list too.
  if (!from_) return mouse.buttons() != Qt::NoButton;
  const bool moved =
      (pointer_ - pressed_at_).manhattanLength() >= QApplication::startDragDistance();
  if (!isVisible() && moved) Begin();
  if (isVisible()) FollowPointer();
  return true;
}

bool OutlineDrag::Release(const QMouseEvent& mouse) {
  if (mouse.button() != button_) return isVisible();
  const bool dragged = isVisible();
  // Copied before End, which clears the source. End also hides the overlay before the handler is
  // called.
  Drop drop{.from = from_, .button = button_, .onto = nullptr};
  End();
  // Without a drag this was a plain click, which the list has to see.
  if (!dragged) return false;

  if (ui::Outline* list = ListUnderPointer()) {
    drop.onto = list;
    drop.target = list->EntryOf(ItemUnderPointer(*list));
  } else if (AreaOf(other_target_).contains(pointer_)) {
    drop.onto = &other_target_;
  }
  if (drop.onto) on_drop(drop);
  return true;
}

void OutlineDrag::Begin() {
  // Escape is caught through the filter on the lists, so one of them must have the focus.
  from_->setFocus();
  setGeometry(parentWidget()->rect());
  raise();
  show();
  scroll_timer_.start(kScrollInterval);
}

void OutlineDrag::End() {
  scroll_timer_.stop();
  hide();
  if (from_) from_->viewport()->unsetCursor();
  from_ = nullptr;
}

void OutlineDrag::FollowPointer() {
  ui::Outline* list = ListUnderPointer();
  QTreeWidgetItem* item = list ? ItemUnderPointer(*list) : nullptr;
  // The source list is left alone, because its current entry is the one being dragged and the
  // start of the line.
  if (item && list != from_) list->setCurrentItem(item);
  from_->viewport()->setCursor(list ? Qt::DragLinkCursor : Qt::ClosedHandCursor);
  update();
}

void OutlineDrag::OutlineAutoScroll() {
  for (ui::Outline* list : lists_) {
    const QRect area = AreaOf(*list);
    if (pointer_.x() < area.left() || pointer_.x() > area.right()) continue;
    QScrollBar& rows = *list->verticalScrollBar();
    if (pointer_.y() < area.top()) rows.setValue(rows.value() - kRowsPerScroll);
    if (pointer_.y() > area.bottom()) rows.setValue(rows.value() + kRowsPerScroll);
  }
  // The pointer may be resting while the rows move, so no mouse event would redraw the line.
  update();
}

QRect OutlineDrag::AreaOf(const QAbstractScrollArea& view) const {
  return {view.viewport()->mapTo(parentWidget(), QPoint()), view.viewport()->size()};
}

QRect OutlineDrag::AreaOf(const ui::Outline& list, const QTreeWidgetItem* item) const {
  return list.visualItemRect(item).translated(AreaOf(list).topLeft());
}

ui::Outline* OutlineDrag::ListUnderPointer() const {
  for (ui::Outline* list : lists_) {
    if (AreaOf(*list).contains(pointer_)) return list;
  }
  return nullptr;
}

QTreeWidgetItem* OutlineDrag::ItemUnderPointer(const ui::Outline& list) const {
  // The list expects a place within its viewport: with the viewport at (200, 100), a pointer at
  // (230, 140) becomes (30, 40). Null where there is no entry.
  return list.itemAt(pointer_ - AreaOf(list).topLeft());
}

}  // namespace qv
