/*
 * Shows a message, an input line or a file choice in a Qt dialog and turns what the user did into
 * a plain answer. Each dialog is a local object: it is filled from the request, run by
 * Forms::Wait, and only then asked for its result. The helpers translate buttons, icons and
 * filters into Qt's terms first. Where the forms are unattended no window is made, and the call
 * returns at once. A message or input box is then printed, while a file request just returns none.
 */
#include "platform/forms/boxes.h"

#include <cstdio>
#include <utility>
#include <vector>

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include "platform/forms/strings.h"
#include "platform/system/file.h"
#include "platform/system/text.h"

namespace qv::ui {
namespace {

// Read from right to left after the box closes, to find the answer for the button clicked. A
// button that ButtonsOf can offer needs an entry here, or its click would count as no answer.
constexpr std::pair<Answer, QMessageBox::StandardButton> kButtonOf[] = {
    {Answer::kOk, QMessageBox::Ok},         {Answer::kCancel, QMessageBox::Cancel},
    {Answer::kAbort, QMessageBox::Abort},   {Answer::kRetry, QMessageBox::Retry},
    {Answer::kIgnore, QMessageBox::Ignore}, {Answer::kYes, QMessageBox::Yes},
    {Answer::kNo, QMessageBox::No},
};

// In the order that a box's default button counts.
std::vector<QMessageBox::StandardButton> ButtonsOf(Buttons buttons) {
  switch (buttons) {
    case Buttons::kOkCancel:
      return {QMessageBox::Ok, QMessageBox::Cancel};
    case Buttons::kAbortRetryIgnore:
      return {QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore};
    case Buttons::kYesNoCancel:
      return {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel};
    case Buttons::kYesNo:
      return {QMessageBox::Yes, QMessageBox::No};
    case Buttons::kRetryCancel:
      return {QMessageBox::Retry, QMessageBox::Cancel};
    default:
      return {QMessageBox::Ok};
  }
}

QMessageBox::Icon PictureOf(Icon icon) {
  switch (icon) {
    case Icon::kStop:
      return QMessageBox::Critical;
    case Icon::kQuestion:
      return QMessageBox::Question;
    case Icon::kExclamation:
      return QMessageBox::Warning;
    case Icon::kInformation:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

QString TitleOrDefault(std::string_view title) {
  return title.empty() ? QApplication::applicationName() : ToQt(title);
}

// Qt wants "description (pattern pattern)", and its "*.*" would miss names without a dot.
QStringList NameFilters(std::string_view filter) {
  QStringList filters;
  const std::vector<std::string> items = Split(filter, "|");
  // The items come in pairs of description and patterns, and an odd one at the end is dropped.
  // "Text|*.TXT;*.CSV" becomes "Text (*.TXT *.CSV)".
  for (size_t i = 0; i + 1 < items.size(); i += 2) {
    const std::string patterns = ReplaceAll(ReplaceAll(items[i + 1], "*.*", "*"), ";", " ");
    filters << ToQt(items[i] + " (" + patterns + ")");
  }
  return filters;
}

}  // namespace

Answer MessageBox(Forms& forms, const Box& box) {
  if (!forms.attended()) {
    PrintBox(box.title, box.text);
    return UnattendedAnswer(box);
  }
  QMessageBox window(PictureOf(box.icon), TitleOrDefault(box.title), Shown(box.text));
  window.setObjectName("MessageBox");
  window.setTextFormat(Qt::PlainText);
  for (int position = 0; const QMessageBox::StandardButton button : ButtonsOf(box.buttons)) {
    window.addButton(button);
    // The default button is counted from 0 in the order of ButtonsOf: with yes, no and cancel, 1
    // is No. A number outside the list leaves the choice to Qt.
    if (position++ == box.default_button) window.setDefaultButton(button);
  }
  forms.Wait(window);
  for (const auto& [answer, button] : kButtonOf) {
    if (window.standardButton(window.clickedButton()) == button) return answer;
  }
  // Reached when the box was closed without one of its buttons, and answered as if nobody were
  // there.
  return UnattendedAnswer(box);
}

std::optional<std::string> InputBox(Forms& forms, std::string_view prompt, std::string_view title,
                                    std::string_view proposal) {
  if (!forms.attended()) {
    PrintBox(title, prompt);
    return std::nullopt;
  }
  QInputDialog window;
  window.setObjectName("InputBox");
  window.setWindowTitle(TitleOrDefault(title));
  // The dialog's label would take a single ampersand as the mark of a shortcut key and hide it.
  window.setLabelText(Shown(prompt).replace('&', "&&"));
  window.setTextValue(ToQt(proposal));
  // QInputDialog has no setter for the format of its label, so the label is looked up, which works
  // only after setLabelText has made it. Otherwise a prompt that looks like HTML would be shown as
  // formatted text.
  for (QLabel* label : window.findChildren<QLabel*>()) label->setTextFormat(Qt::PlainText);
  forms.Wait(window);
  if (window.result() != QDialog::Accepted) return std::nullopt;
  return FromQt(window.textValue());
}

std::optional<Path> FileDialog(Forms& forms, const FileRequest& request) {
  if (!forms.attended()) return std::nullopt;
  QFileDialog window;
  window.setObjectName("FileDialog");
  // Set before the other properties, because they apply to the kind of dialog chosen here. The
  // patterns are hidden since descriptions often name them already, as in "Libraries (*.MDB)".
  window.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails);
  window.setWindowTitle(TitleOrDefault(request.title));
  window.setFileMode(request.must_exist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  window.setNameFilters(NameFilters(request.filter));
  window.setDefaultSuffix(ToQt(request.default_extension));
  if (!request.directory.empty()) window.setDirectory(ToQt(Locate(request.directory)));
  window.selectFile(ToQt(request.file_name));
  forms.Wait(window);
  if (window.result() != QDialog::Accepted) return std::nullopt;
  return FromQt(window.selectedFiles().value(0));
}

void PrintBox(std::string_view title, std::string_view text) {
  const std::string line = FromQt(TitleOrDefault(title) + ": " + Shown(text)) + "\n";
  std::fputs(line.c_str(), stderr);
}

}  // namespace qv::ui
