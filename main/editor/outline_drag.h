// Dragging an entry of a list with either mouse button. A line follows the pointer, the entry under
// it is marked, and a list scrolls while the pointer is held above or below it. Escape gives up.

#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

#include "platform/forms/outline.h"

namespace qv {

// A clear sheet over the window, which owns it. It shows only during a drag.
class OutlineDrag : public QWidget {
 public:
  struct Drop {
    ui::Outline* from;  // its selected entry is the one that was dragged
    Qt::MouseButton button;
    QWidget* onto;                             // one of the lists or other targets
    std::optional<ui::Outline::Entry> target;  // none below a list's last entry
  };

  OutlineDrag(QWidget& window, std::vector<ui::Outline*> lists, QAbstractScrollArea& other_target);

  std::function<void(const Drop&)> on_drop;

 private:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

  // Each answers true to keep the event from the list.
  bool Press(ui::Outline& list, const QMouseEvent& mouse);
  bool OutlineMouseMove(const QMouseEvent& mouse);
  bool Release(const QMouseEvent& mouse);

  void Begin();
  void End();
  void FollowPointer();
  void OutlineAutoScroll();

  // These are in the window's coordinates.
  QRect AreaOf(const QAbstractScrollArea& view) const;
  QRect AreaOf(const ui::Outline& list, const QTreeWidgetItem* item) const;
  ui::Outline* ListUnderPointer() const;
  QTreeWidgetItem* ItemUnderPointer(const ui::Outline& list) const;

  const std::vector<ui::Outline*> lists_;
  QAbstractScrollArea& other_target_;
  ui::Outline* from_ = nullptr;  // from a press that may begin a drag until its end
  Qt::MouseButton button_ = Qt::NoButton;
  QPoint pressed_at_;
  QPoint pointer_;
  QTimer scroll_timer_;
};

}  // namespace qv
