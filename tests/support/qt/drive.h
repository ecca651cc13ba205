// Driving windows as a user does, with real clicks and keys. Controls are found by name; one that
// is missing, hidden or disabled throws, which fails the test. Another tab is turned to first.

#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <QWidget>

#include "platform/forms/strings.h"

namespace qv::test {

template <class Control = QWidget>
Control& Find(const QWidget& window, std::string_view name) {
  if (auto* control = dynamic_cast<Control*>(window.findChild<QObject*>(ui::ToQt(name)))) {
    return *control;
  }
  throw std::runtime_error(ui::FromQt(window.objectName()) + " has no " + std::string(name));
}

// A window of that name that is showing, child windows included; null when there is none.
QWidget* FindWindow(std::string_view name);
// Waits, up to 5 s, until the window system has made the window that was just shown active, as a
// user waits to see it before typing: until then keys would go to the window that the window
// system moves the focus from, and an edit that they began would end when the focus comes.
void AwaitActive(QWidget& window);

// A button, check box, option or menu item.
void Click(QWidget& window, std::string_view name);
// Replaces the content of a text box, text area or combo box.
void Type(QWidget& window, std::string_view name, std::string_view text);
// An entry of a drop-down list, list box or outline. "Table\\Field" names the leaf of one branch.
void Choose(QWidget& window, std::string_view name, std::string_view entry);
void DoubleClick(QWidget& window, std::string_view name, std::string_view entry);
// From an entry of one outline onto an entry of another, or of the same, with the button held as
// the user drags. Each entry is named by its whole path.
void Drag(QWidget& window, std::string_view from, std::string_view from_entry,
          std::string_view onto, std::string_view onto_entry,
          Qt::MouseButton button = Qt::LeftButton);
// To the control that has the focus, or to the named one, which gets it.
void Press(QWidget& window, Qt::Key key, Qt::KeyboardModifiers modifiers = {});
void Press(QWidget& window, std::string_view name, Qt::Key key,
           Qt::KeyboardModifiers modifiers = {});

std::string TextOf(const QWidget& window, std::string_view name);
// The entries of a list or outline, a leaf as "Table\\Field".
std::vector<std::string> ItemsOf(const QWidget& window, std::string_view name);
bool IsEnabled(const QWidget& window, std::string_view name);
bool IsVisible(const QWidget& window, std::string_view name);
bool IsChecked(const QWidget& window, std::string_view name);

// Serves events until the condition holds; false when it still does not after a minute.
bool WaitFor(const std::function<bool()>& condition);

// Saves <name>.png in the folder that QUORVEL_SCREENSHOTS names, if it names one.
// It is also seen to fit the screen, since every window that is pictured is one a user meets.
void Screenshot(QWidget& window, std::string_view name);
// Fails the test when the window, with its frame, reaches beyond the room its screen leaves for
// windows, or when its OK or Cancel is out of view. Every window has to fit, at whatever scale the
// test is run.
void ExpectFitsScreen(QWidget& window);
// Fails the test when a form's content scrolls sideways. It may scroll up and down where the screen
// is too short for it, but a window's labels wrap and its fields narrow before it is too wide.
void ExpectNoSidewaysScroll(QWidget& window);

}  // namespace qv::test
