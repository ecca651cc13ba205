/*
 * Makes the controls that forms are built from, and gives one way to read and set the text of any
 * of them. The makers pass no parent, so the layout or window that takes a control must become its
 * owner. Text and SetText try the classes that need special treatment first, and then fall back on
 * the first text-like Qt property that the object has. What a control needs besides, its tag or
 * its key filter, is attached as a child and is deleted with it.
 */
#include "platform/forms/controls.h"

#include <algorithm>
#include <utility>

#include <QApplication>
#include <QSignalBlocker>
#include <QValidator>

namespace qv::ui {
namespace {

// It has no Q_OBJECT macro, so qobject_cast could not tell it from other objects, and Tag finds it
// by dynamic_cast.
struct TagHolder : QObject {
  using QObject::QObject;
  std::string tag;
};

class AllowedCharacters : public QValidator {
 public:
  AllowedCharacters(QString allowed, QObject* parent)
      : QValidator(parent), allowed_(std::move(allowed)) {}

  State validate(QString& text, int& /*position*/) const override {
    const auto is_allowed = [this](QChar character) { return allowed_.contains(character); };
    // Invalid, unlike Intermediate, makes the line edit refuse the input outright, so a paste with
    // one wrong character is refused whole. Case counts, and an empty text is acceptable.
    return std::ranges::all_of(text, is_allowed) ? Acceptable : Invalid;
  }

 private:
  QString allowed_;
};

QComboBox* FilledComboBox(std::string_view name, const std::vector<std::string>& items) {
  auto* box = Named(name, new QComboBox);
  box->setMaxVisibleItems(16);
  for (const std::string& item : items) box->addItem(ToQt(item));
  return box;
}

void ChooseEntry(QComboBox& list, const QString& text) {
  // The whole text must match, in any case. Without a match findText gives -1, which leaves no
  // entry chosen.
  list.setCurrentIndex(list.findText(text, Qt::MatchFixedString));
  // An editable box also takes a text that is not in its list. This must come second, because
  // choosing an entry replaces the edit text.
  if (list.isEditable()) list.setEditText(text);
}

void ChooseEntry(QListWidget& list, const QString& text) {
  // With no match, value(0) is a null pointer, and the list is left without a current item.
  list.setCurrentItem(list.findItems(text, Qt::MatchFixedString).value(0));
}

}  // namespace

QLabel* Label(std::string_view name, std::string_view text) {
  auto* label = Named(name, new QLabel);
  // Otherwise Qt would guess the format, and a text that looks like HTML would lose its tags.
  label->setTextFormat(Qt::PlainText);
  label->setText(Shown(text));
  return label;
}

QLabel* Paragraph(std::string_view name, std::string_view text) {
  QLabel* label = Label(name, text);
  label->setWordWrap(true);
  return label;
}

QLabel* Picture(std::string_view name, const QIcon& icon, int pixels) {
  QLabel* label = Label(name);
  label->setPixmap(icon.pixmap(pixels));
  return label;
}

QPushButton* Button(std::string_view name, std::string_view caption) {
  return Named(name, new QPushButton(ToQt(caption)));
}

QCheckBox* CheckBox(std::string_view name, std::string_view caption) {
  return Named(name, new QCheckBox(ToQt(caption)));
}

QRadioButton* Option(std::string_view name, std::string_view caption) {
  return Named(name, new QRadioButton(ToQt(caption)));
}

QLineEdit* TextBox(std::string_view name, int max_length) {
  auto* box = Named(name, new QLineEdit);
  box->setMaxLength(max_length);
  return box;
}

QPlainTextEdit* TextArea(std::string_view name) {
  auto* area = Named(name, new QPlainTextEdit);
  area->setTabChangesFocus(true);
  return area;
}

QComboBox* DropDown(std::string_view name, const std::vector<std::string>& items) {
  QComboBox* list = FilledComboBox(name, items);
  list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  return list;
}

QComboBox* ComboBox(std::string_view name, const std::vector<std::string>& items) {
  QComboBox* box = FilledComboBox(name, items);
  box->setEditable(true);
  // What the user types stays in the edit line: Enter does not add it to the list, and without a
  // completer Qt does not finish it.
  box->setInsertPolicy(QComboBox::NoInsert);
  box->setCompleter(nullptr);
  return box;
}

QListWidget* ListBox(std::string_view name) { return Named(name, new QListWidget); }

QProgressBar* Gauge(std::string_view name) {
  auto* gauge = Named(name, new QProgressBar);
  gauge->setTextVisible(false);
  gauge->setValue(0);
  return gauge;
}

// The holder is made on the first call, so even reading a tag may add a child to the control. The
// reference remains valid as long as the control lives.
std::string& Tag(QObject* control) {
  for (QObject* child : control->children()) {
    if (auto* holder = dynamic_cast<TagHolder*>(child)) return holder->tag;
  }
  return (new TagHolder(control))->tag;
}

std::string Text(const QObject* control) {
  if (auto* area = qobject_cast<const QPlainTextEdit*>(control)) return FromQt(area->toPlainText());
  if (auto* box = qobject_cast<const QComboBox*>(control)) return FromQt(box->currentText());
  if (auto* list = qobject_cast<const QListWidget*>(control)) {
    return list->currentItem() ? FromQt(list->currentItem()->text()) : "";
  }
  // The order matters: every widget has a windowTitle, even an empty one, so it must come last, or
  // the title of a group box would never be reached.
  for (const char* property : {"text", "title", "windowTitle"}) {
    const QVariant text = control->property(property);
    if (text.isValid()) return FromQt(text.toString());
  }
  return {};
}

void SetText(QObject* control, std::string_view text) {
  if (auto* area = qobject_cast<QPlainTextEdit*>(control)) return area->setPlainText(Shown(text));
  // A line edit has a "text" property as well, but it is handled here so that its text is set
  // without passing through Shown.
  if (auto* box = qobject_cast<QLineEdit*>(control)) return box->setText(ToQt(text));
  if (auto* box = qobject_cast<QComboBox*>(control)) return ChooseEntry(*box, ToQt(text));
  if (auto* list = qobject_cast<QListWidget*>(control)) return ChooseEntry(*list, ToQt(text));
  for (const char* property : {"text", "title", "windowTitle"}) {
    if (!control->property(property).isValid()) continue;
    control->setProperty(property, Shown(text));
    return;
  }
}

void SetItems(QComboBox* list, const std::vector<std::string>& items) {
  // Clearing and refilling would otherwise tell the form's handlers of choices that the user never
  // made.
  const QSignalBlocker quiet(list);
  list->clear();
  for (const std::string& item : items) list->addItem(ToQt(item));
  // A combo box chooses the first item added to it when it was empty, so the choice is taken back.
  list->setCurrentIndex(-1);
}

void SetItems(QListWidget* list, const std::vector<std::string>& items) {
  const QSignalBlocker quiet(list);
  list->clear();
  for (const std::string& item : items) list->addItem(ToQt(item));
}

void KeyFilter(QLineEdit* box, std::string_view allowed) {
  // setValidator does not take ownership, so the box is made the validator's parent.
  box->setValidator(new AllowedCharacters(ToQt(allowed), box));
  // Qt also sends this signal when a key would exceed the maximum length, so that beeps too.
  QObject::connect(box, &QLineEdit::inputRejected, box, &QApplication::beep);
}

}  // namespace qv::ui
