/*
 * Queues steps on a Script that choose a file and then a table, either through named controls or
 * by keys alone. The calls only add steps; the lambdas run later, when the dialog of that name is
 * met, so they hold their arguments by value. A choice that cannot be made throws from within the
 * step, and the Script turns that into a test failure.
 */
#include "tests/support/program/pick_table.h"

#include <utility>

#include <QApplication>
#include <QTest>

#include "platform/forms/strings.h"
#include "platform/system/text.h"
#include "tests/support/qt/drive.h"

namespace qv::test {
namespace {

// Takes the topmost entry that fits. With a prefix test, "Text" would take "Text File" before a
// "Text Table" further down.
template <class Test>
void ChooseFirst(QWidget& window, const char* list, const std::string& wanted, Test fits) {
  for (const std::string& entry : ItemsOf(window, list)) {
    if (fits(entry, wanted)) return Choose(window, list, entry);
  }
  throw std::runtime_error(std::string(list) + " does not offer " + wanted);
}

// Types the first word of the type's name, which a closed drop-down list searches for, and then
// goes down to the type itself. A blank would open the list.
void KeyType(QWidget& dialog, const std::string& driver_name) {
  Press(dialog, Qt::Key_T, Qt::AltModifier);
  Keys(dialog, Split(driver_name, " ").front());
  // As many presses of Down as there are entries are enough to pass them all, so a type that is
  // not offered ends the loop and throws below instead of pressing on without end.
  const int types = static_cast<int>(ItemsOf(dialog, "cmbFileTypes").size());
  for (int step = 0; step < types && !StartsWithNoCase(TextOf(dialog, "cmbFileTypes"), driver_name);
       ++step) {
    Press(dialog, Qt::Key_Down);
  }
  if (!StartsWithNoCase(TextOf(dialog, "cmbFileTypes"), driver_name)) {
    throw std::runtime_error("the keys do not reach the type " + driver_name);
  }
}

// Serves waiting events first, so that a focus change caused by the last key has taken effect.
// Null when no widget of the program has the focus.
QWidget* Focus() {
  QApplication::processEvents();
  return QApplication::focusWidget();
}

}  // namespace

void Keys(QWidget& window, std::string_view text) {
  for (const QChar character : ui::ToQt(text)) {
    // The focus is looked up anew for each character, since a key may move it; the window itself
    // takes the keys when nothing has it.
    QWidget* focus = Focus() ? Focus() : &window;
    QTest::sendKeyEvent(QTest::Click, focus, static_cast<Qt::Key>(character.toUpper().unicode()),
                        QString(character), {});
  }
}

// A focus chain that never comes back to where it began still ends, after as many steps as the
// window has controls.
void TabTo(QWidget& window, std::string_view name) {
  const QWidget* first = Focus();
  const auto controls = window.findChildren<QWidget*>().size();
  std::string passed;
  for (qsizetype step = 0; step < controls; ++step) {
    Press(window, Qt::Key_Tab);
    if (!Focus()) break;
    if (ui::FromQt(Focus()->objectName()) == name) return;
    // Back at the start, so the whole chain has been passed without meeting the name.
    if (Focus() == first) break;
    passed += " " + ui::FromQt(Focus()->objectName());
  }
  throw std::runtime_error("Tab does not reach " + std::string(name) + " in " +
                           ui::FromQt(window.objectName()) + ", only" + passed);
}

Script& PickFile(Script& script, std::string driver_name, std::string path) {
  return script.Window("qvFileDlg", [=](QWidget& dialog) {
    if (!driver_name.empty()) ChooseFirst(dialog, "cmbFileTypes", driver_name, StartsWithNoCase);
    Type(dialog, "FileName", path);
    Click(dialog, "Command1");
  });
}

Script& PickListedTable(Script& script, std::string table) {
  return script.Window("qvList", [=](QWidget& list) {
    // IsVisible throws for a control that does not exist, so its presence is tested first.
    if (list.findChild<QWidget*>("Text1") && IsVisible(list, "Text1")) {
      Type(list, "Text1", table);
    } else {
      ChooseFirst(list, "List1", table, EqualsNoCase);
    }
    Click(list, "cmdOK");
  });
}

Script& PickTable(Script& script, std::string database, std::string table) {
  // The inner call runs first, which puts the file dialog's step ahead of the list's.
  return PickListedTable(PickFile(script, "Quorvel Database", std::move(database)),
                         std::move(table));
}

Script& KeyFile(Script& script, std::string driver_name, std::string path) {
  return script.Window("qvFileDlg", [=](QWidget& dialog) {
    if (!driver_name.empty()) KeyType(dialog, driver_name);
    Press(dialog, Qt::Key_N, Qt::AltModifier);
    Keys(dialog, path);
    Press(dialog, Qt::Key_Return);
  });
}

Script& KeyListedTable(Script& script, std::string table) {
  return script.Window("qvList", [=](QWidget& list) {
    Keys(list, table);
    if (!EqualsNoCase(TextOf(list, IsVisible(list, "Text1") ? "Text1" : "List1"), table)) {
      throw std::runtime_error("typing does not choose the table " + table);
    }
    Press(list, Qt::Key_Return);
  });
}

Script& KeyTable(Script& script, std::string database, std::string table) {
  return KeyListedTable(KeyFile(script, "Quorvel Database", std::move(database)), std::move(table));
}

}  // namespace qv::test
