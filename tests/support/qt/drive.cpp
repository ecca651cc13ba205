/*
 * Turns control names into Qt mouse and key events, and reads the controls' state back. A click or
 * key for a named widget passes through Reach, which activates the window, opens the right tab,
 * refuses what is hidden or disabled and gives the focus. Lists and outlines are flattened by
 * EntriesOf, whose paths serve both to report the items and to find the index to click. The checks
 * of size and scrolling record test failures instead of throwing.
 */
#include "tests/support/qt/drive.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QWindow>

#include "platform/forms/controls.h"
#include "platform/system/directories.h"

namespace qv::test {
namespace {

using ui::FromQt;
using ui::ToQt;

struct Entry {
  std::string path;
  QModelIndex index;
};

[[noreturn]] void Refuse(std::string_view name, std::string_view why) {
  throw std::runtime_error(std::string(name) + " " + std::string(why));
}

// Clicks the tab of each page that holds the control but is not in front. An outer tab widget is
// found before one nested in its pages, so the inner tab is on view by the time it is clicked.
void TurnToTabOf(const QWidget& window, QWidget& control) {
  for (QTabWidget* book : window.findChildren<QTabWidget*>()) {
    for (int page = 0; page < book->count(); ++page) {
      if (page == book->currentIndex() || !book->widget(page)->isAncestorOf(&control)) continue;
      QTest::mouseClick(book->tabBar(), Qt::LeftButton, {}, book->tabBar()->tabRect(page).center());
    }
  }
}

// Focus events reach only the active window, which a display makes so in its own time.
void Activate(QWidget& window) {
  QApplication::processEvents();
  if (!window.isActiveWindow()) QApplication::setActiveWindow(window.window());
}

// The order matters: a control on a page at the back counts as hidden until its tab is turned to,
// and focus events need an active window. Only a control that takes the focus on a click is given
// it, as with a real mouse.
QWidget& Reach(QWidget& window, std::string_view name) {
  Activate(window);
  QWidget& control = Find(window, name);
  TurnToTabOf(window, control);
  if (!control.isVisible()) Refuse(name, "is hidden");
  if (!control.isEnabled()) Refuse(name, "is disabled");
  if (control.focusPolicy() & Qt::ClickFocus) control.setFocus(Qt::MouseFocusReason);
  return control;
}

// Walks two levels, each branch followed by its leaves: a branch "ORDERS" with a leaf "ID" gives
// "ORDERS" and then "ORDERS\ID". Whatever is not a combo box has to be an item view, or Find
// throws.
std::vector<Entry> EntriesOf(const QWidget& window, std::string_view name) {
  auto* box = qobject_cast<QComboBox*>(&Find(window, name));
  const QAbstractItemModel& model =
      box ? *box->model() : *Find<QAbstractItemView>(window, name).model();
  std::vector<Entry> entries;
  for (int row = 0; row < model.rowCount(); ++row) {
    const QModelIndex branch = model.index(row, 0);
    const QString text = branch.data().toString();
    entries.push_back({FromQt(text), branch});
    for (int child = 0; child < model.rowCount(branch); ++child) {
      const QModelIndex leaf = model.index(child, 0, branch);
      entries.push_back({FromQt(text + "\\" + leaf.data().toString()), leaf});
    }
  }
  return entries;
}

// Accepts a whole path or an entry's own text, and the first in list order wins. With
// "CUSTOMERS\ID" above "ORDERS\ID", a plain "ID" means the leaf of CUSTOMERS; the path is needed
// for the other.
QModelIndex IndexOf(const QWidget& window, std::string_view name, std::string_view entry) {
  for (const auto& [path, index] : EntriesOf(window, name)) {
    if (path == entry || index.data().toString() == ToQt(entry)) return index;
  }
  Refuse(name, "has no entry " + std::string(entry));
}

// Stricter than IndexOf: a leaf's own text is not enough, so a drag cannot pick up a leaf of the
// same name from another branch.
QModelIndex PathOf(const QWidget& window, std::string_view name, std::string_view entry) {
  for (const auto& [path, index] : EntriesOf(window, name)) {
    if (path == entry) return index;
  }
  Refuse(name, "has no entry " + std::string(entry));
}

QPoint MiddleOf(QAbstractItemView& view, const QModelIndex& index) {
  view.scrollTo(index);
  return view.visualRect(index).center();
}

QPoint ClickEntry(QAbstractItemView& view, const QModelIndex& index) {
  view.scrollTo(index);
  // An entry may be wider than the list. One of 500 pixels in a viewport of 200 has its middle
  // near 250, out of reach; the middle of the part on view is near 100.
  const QPoint middle = (view.visualRect(index) & view.viewport()->rect()).center();
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, middle);
  return middle;
}

}  // namespace

QWidget* FindWindow(std::string_view name) {
  for (QWidget* widget : QApplication::allWidgets()) {
    if (widget->objectName() == ToQt(name) && widget->isVisible()) return widget;
  }
  return nullptr;
}

void AwaitActive(QWidget& window) {
  // There is no handle until the window has been created in the window system, and then there is
  // nothing to wait for. Running out of time is not a failure here.
  if (QWindow* shown = window.window()->windowHandle()) {
    (void)QTest::qWaitForWindowActive(shown, 5000);
  }
}

void Click(QWidget& window, std::string_view name) {
  // Menu items are actions, not widgets, so they have no place of their own to click and cannot go
  // through Reach. They are triggered directly, after the same kind of check.
  if (auto* item = window.findChild<QAction*>(ToQt(name))) {
    Activate(window);
    if (!item->isEnabled() || !item->isVisible()) Refuse(name, "is not offered");
    return item->trigger();
  }
  // The right part of a wide check box is not part of it.
  QWidget& control = Reach(window, name);
  QTest::mouseClick(&control, Qt::LeftButton, {}, {8, control.height() / 2});
}

void Type(QWidget& window, std::string_view name, std::string_view text) {
  QWidget& control = Reach(window, name);
  // Selecting everything lets the first character replace the old content. An empty text sends no
  // character, so Backspace has to clear the selection.
  QTest::keyClick(&control, Qt::Key_A, Qt::ControlModifier);
  if (text.empty()) QTest::keyClick(&control, Qt::Key_Backspace);
  for (const QChar character : ToQt(text)) {
    // Qt numbers its letter keys by their capitals, so "a" is sent as Key_A, while the text of the
    // event keeps the small letter.
    const auto key = static_cast<Qt::Key>(character.toUpper().unicode());
    QTest::sendKeyEvent(QTest::Click, &control, key, QString(character), {});
  }
}

void Choose(QWidget& window, std::string_view name, std::string_view entry) {
  QWidget& control = Reach(window, name);
  const QModelIndex index = IndexOf(window, name, entry);
  if (auto* box = qobject_cast<QComboBox*>(&control)) {
    // Making an entry current in the popup does not yet choose it; Return does, and the combo box
    // then reports the choice as it does for a user.
    box->showPopup();
    box->view()->setCurrentIndex(index);
    QTest::keyClick(box->view(), Qt::Key_Return);
  } else {
    ClickEntry(Find<QAbstractItemView>(window, name), index);
  }
}

void DoubleClick(QWidget& window, std::string_view name, std::string_view entry) {
  Reach(window, name);
  auto& view = Find<QAbstractItemView>(window, name);
  // The single click scrolls the entry into view, and its point is used again so that both clicks
  // fall on the same entry.
  const QPoint middle = ClickEntry(view, IndexOf(window, name, entry));
  QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, middle);
}

void Drag(QWidget& window, std::string_view from, std::string_view from_entry,
          std::string_view onto, std::string_view onto_entry, Qt::MouseButton button) {
  auto& source = Find<QAbstractItemView>(window, from);
  auto& target = Find<QAbstractItemView>(window, onto);
  QWidget* grip = source.viewport();
  const QPoint start = MiddleOf(source, PathOf(window, from, from_entry));
  // The events of a drag go to the widget where the button went down, so the end is converted
  // through screen coordinates into those of the source and may lie outside it.
  const QPoint end = grip->mapFromGlobal(
      target.viewport()->mapToGlobal(MiddleOf(target, PathOf(window, onto, onto_entry))));
  QTest::mousePress(grip, button, {}, start);
  // A view begins a drag only once the mouse has moved some distance with the button down. For a
  // way of 200 pixels the moves reach 50, 100, 150 and 200, the last exactly at the end.
  for (int step = 1; step <= 4; ++step) QTest::mouseMove(grip, start + (end - start) * step / 4);
  QTest::mouseRelease(grip, button, {}, end);
}

void Press(QWidget& window, Qt::Key key, Qt::KeyboardModifiers modifiers) {
  Activate(window);
  QTest::keyClick(window.focusWidget() ? window.focusWidget() : &window, key, modifiers);
}

void Press(QWidget& window, std::string_view name, Qt::Key key, Qt::KeyboardModifiers modifiers) {
  QTest::keyClick(&Reach(window, name), key, modifiers);
}

std::string TextOf(const QWidget& window, std::string_view name) {
  return ui::Text(&Find<QObject>(window, name));
}

std::vector<std::string> ItemsOf(const QWidget& window, std::string_view name) {
  std::vector<std::string> items;
  for (const Entry& entry : EntriesOf(window, name)) items.push_back(entry.path);
  return items;
}

bool IsEnabled(const QWidget& window, std::string_view name) {
  // Read as a property of a QObject, so that one call serves widgets and menu items alike.
  return Find<QObject>(window, name).property("enabled").toBool();
}

bool IsVisible(const QWidget& window, std::string_view name) {
  return Find<QObject>(window, name).property("visible").toBool();
}

bool IsChecked(const QWidget& window, std::string_view name) {
  // An object without this property gives an invalid value, which reads as false.
  return Find<QObject>(window, name).property("checked").toBool();
}

bool WaitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 60'000); }

void Screenshot(QWidget& window, std::string_view name) {
  // Both checks run on each call; only the picture depends on the variable.
  ExpectFitsScreen(window);
  ExpectNoSidewaysScroll(window);
  const QString folder = ToQt(Environment("QUORVEL_SCREENSHOTS"));
  if (folder.isEmpty()) return;
  QDir().mkpath(folder);
  QApplication::processEvents();
  window.grab().save(folder + "/" + ToQt(name) + ".png");
}

void ExpectFitsScreen(QWidget& window) {
  QApplication::processEvents();
  QWidget& outer = *window.window();
  const QRect room = outer.screen()->availableGeometry();
  EXPECT_TRUE(room.contains(outer.frameGeometry()))
      << outer.objectName().toStdString() << " needs " << outer.frameGeometry().width() << "x"
      << outer.frameGeometry().height() << " at " << outer.frameGeometry().x() << ","
      << outer.frameGeometry().y() << "; the screen leaves " << room.width() << "x"
      << room.height();
  // What the content needs beyond that scrolls, but OK and Cancel are always in view. A window
  // manager may take a moment to give a window the size that it asked for.
  const auto out_of_view = [&outer] {
    for (const QPushButton* button : outer.findChildren<QPushButton*>()) {
      // The mark of the access key is dropped, so "&Cancel" counts as Cancel.
      const QString caption = button->text().remove('&');
      if (!button->isVisible() || (caption != "OK" && caption != "Cancel")) continue;
      // A button that is partly covered counts as out of view: one of 80x24 with its lowest 4 rows
      // cut off shows 80x20, which differs from its own rectangle.
      if (button->visibleRegion().boundingRect() != button->rect()) return caption.toStdString();
    }
    return std::string();
  };
  (void)QTest::qWaitFor([&] { return out_of_view().empty(); }, 2000);
  EXPECT_EQ(out_of_view(), "") << outer.objectName().toStdString() << " hides it";
}

void ExpectNoSidewaysScroll(QWidget& window) {
  QWidget& outer = *window.window();
  for (const QScrollArea* content : outer.findChildren<QScrollArea*>("FormContent")) {
    // The search also finds the areas of child dialogs, which are windows of their own and are not
    // judged here.
    if (content->window() != &outer) continue;
    const QScrollBar& bar = *content->horizontalScrollBar();
    // The maximum is how far the content can be moved: 520 pixels in a viewport of 500 give 20. A
    // hidden bar counts as 0.
    const auto sideways = [&bar] { return bar.isVisible() ? bar.maximum() : 0; };
    (void)QTest::qWaitFor([&] { return sideways() == 0; }, 2000);
    EXPECT_EQ(sideways(), 0) << outer.objectName().toStdString() << " scrolls sideways (px)";
  }
}

}  // namespace qv::test
