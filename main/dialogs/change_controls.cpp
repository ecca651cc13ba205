/*
 * Finds one control of a window by what it reads and changes a single property of it.
 * ChangeControls walks the children and stops at the first match that Reads accepts, then Change
 * applies the value. A property name that Change does not know alters nothing, yet the call still
 * answers true.
 */
#include "main/dialogs/change_controls.h"

#include <QAbstractButton>

#include "main/common/tag.h"
#include "platform/forms/controls.h"
#include "platform/system/number.h"
#include "platform/system/text.h"

namespace qv {
namespace {

bool IsTextBox(const QWidget* control) {
  return qobject_cast<const QLineEdit*>(control) || qobject_cast<const QPlainTextEdit*>(control);
}

bool Reads(QWidget* control, std::string_view caption) {
  if (IsTextBox(control)) return EqualsNoCase(ui::Tag(control), caption);
  const bool captioned = qobject_cast<QLabel*>(control) || qobject_cast<QAbstractButton*>(control);
  return captioned && EqualsNoCase(ui::Text(control), caption);
}

// A text box is known by its tag, which must therefore stay as it is.
void Change(QWidget* control, std::string_view property, std::string_view value) {
  if (property == "ENABLED") {
    // The value is read as a number, so "0" disables the control and "1" or "-1" enables it.
    control->setEnabled(Val(value) != 0);
  } else if (property == "VISIBLE") {
    control->setVisible(Val(value) != 0);
    if (!IsTextBox(control)) AddTag(ui::Tag(control), "VISIBLE", value);
  } else if (property == "CAPTION" && IsTextBox(control)) {
    // A later call must name the text box by this new value; the text typed in it is not touched.
    ui::Tag(control) = value;
  } else if (property == "CAPTION") {
    ui::SetText(control, value);
  }
}

}  // namespace

bool ChangeControls(ui::Form& window, std::string_view caption, std::string_view property,
                    std::string_view value) {
  for (QWidget* control : window.findChildren<QWidget*>()) {
    if (!Reads(control, caption)) continue;
    Change(control, property, value);
    return true;
  }
  return false;
}

}  // namespace qv
