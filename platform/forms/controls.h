// Named controls, and their texts as the program's strings. A control is made where it is declared
// and belongs to the window whose layout takes it:
//
//   QPushButton* cmdHelp = ui::Button("cmdHelp", "&Help");

#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

#include "platform/forms/strings.h"

namespace qv::ui {

template <class Control>
Control* Named(std::string_view name, Control* control) {
  control->setObjectName(ToQt(name));
  return control;
}

// No label takes its text for markup.
QLabel* Label(std::string_view name, std::string_view text = {});
// A label that breaks its lines to fit.
QLabel* Paragraph(std::string_view name, std::string_view text = {});
QLabel* Picture(std::string_view name, const QIcon& icon, int pixels);
QPushButton* Button(std::string_view name, std::string_view caption);
QCheckBox* CheckBox(std::string_view name, std::string_view caption);
// The options within one Group or Panel exclude each other.
QRadioButton* Option(std::string_view name, std::string_view caption);
QLineEdit* TextBox(std::string_view name, int max_length = 32767);
QPlainTextEdit* TextArea(std::string_view name);
// One of the items is chosen from a drop-down list; a combo box also takes any typed text.
QComboBox* DropDown(std::string_view name, const std::vector<std::string>& items = {});
QComboBox* ComboBox(std::string_view name, const std::vector<std::string>& items = {});
QListWidget* ListBox(std::string_view name);
// From 0 to 100.
QProgressBar* Gauge(std::string_view name);

// The text that a control or menu item carries for the program's own use.
std::string& Tag(QObject* control);

// What the user reads: the content of a text box or area, the current entry of a list, the caption
// of anything else (label, button, group, menu item, window). Setting a list's text chooses the
// entry that reads so, in any case, or else none.
std::string Text(const QObject* control);
void SetText(QObject* control, std::string_view text);

// Replaces the entries. None is chosen afterwards, and no handler runs.
void SetItems(QComboBox* list, const std::vector<std::string>& items);
void SetItems(QListWidget* list, const std::vector<std::string>& items);

// Typing anything but the allowed characters beeps and changes nothing.
void KeyFilter(QLineEdit* box, std::string_view allowed);

}  // namespace qv::ui
