/*
 * Shows a few lines of a file in a read-only text box and turns mouse marks into field positions.
 * A separate scroll bar holds the number of the first line, and each change of it makes ShowLines
 * read that part of the file again. Positions go in and out as characters counted from 1, while
 * Qt's cursor works with its own offsets, so both directions convert.
 */
#include "main/dialogs/structure/text_preview.h"

#include <algorithm>
#include <string>

#include <QCoreApplication>
#include <QSignalBlocker>
#include <QTextBlock>

#include "main/tables/text/text_sampling.h"
#include "platform/forms/layout.h"
#include "platform/system/text.h"

namespace qv {
namespace {

constexpr int kLinesShown = 5;
constexpr int kLinesReached = 101;

// Qt counts some characters twice.
int Characters(const QString& text) { return static_cast<int>(Length(ui::FromQt(text))); }
// With a letter, an emoji and a letter, two characters end at Qt position 3, since the emoji takes
// two units.
int QtPosition(const QString& line, int characters) {
  return static_cast<int>(ui::ToQt(Left(ui::FromQt(line), characters)).size());
}

}  // namespace

TextPreview::TextPreview(ui::Form& form) : QGroupBox("Preview of Text File:"), form_(form) {
  QFont font("Courier New");
  font.setStyleHint(QFont::Monospace);
  font.setBold(false);
  txtPreview->setFont(font);
  txtPreview->setReadOnly(true);
  txtPreview->setLineWrapMode(QPlainTextEdit::NoWrap);
  // The box holds only the lines just read, so its own bar could not move through the file;
  // scrFirstLine does that.
  txtPreview->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  txtPreview->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  txtPreview->setFixedHeight((kLinesShown + 1) * QFontMetrics(font).lineSpacing() +
                             txtPreview->horizontalScrollBar()->sizeHint().height());
  txtPreview->setFocusPolicy(Qt::ClickFocus);
  // Mouse and wheel events arrive at the viewport, not at the text box itself.
  txtPreview->viewport()->installEventFilter(this);
  setLayout(ui::AsLayout(ui::Row{txtPreview, scrFirstLine}));
  layout()->setSpacing(0);

  scrFirstLine->setPageStep(kLinesShown);
  connect(scrFirstLine, &QScrollBar::valueChanged, this,
          [this] { form_.Handle("VScroll1_Change", [this] { ShowLines(); }); });
}

void TextPreview::Show(const Path& file) {
  file_ = file;
  // Blocked so that range and value do not each trigger a read; ShowLines is called once below,
  // also when the value was 1 already.
  const QSignalBlocker quiet(scrFirstLine);
  // A file without lines still gets the valid range 1 to 1.
  scrFirstLine->setRange(1, std::max(CountLines(file, kLinesReached), 1));
  scrFirstLine->setValue(1);
  ShowLines();
}

int TextPreview::record_length() const {
  return Characters(txtPreview->document()->firstBlock().text());
}

void TextPreview::PreviewSelectField(int start_pos, int size) {
  const QString line = txtPreview->document()->firstBlock().text();
  // Start 5 with size 3 skips 4 characters and selects up to offset 7; a start below 1 counts as
  // 1.
  const int skipped = std::max(start_pos - 1, 0);
  QTextCursor cursor(txtPreview->document());
  cursor.setPosition(QtPosition(line, skipped));
  cursor.setPosition(QtPosition(line, skipped + size), QTextCursor::KeepAnchor);
  txtPreview->setTextCursor(cursor);
}

bool TextPreview::eventFilter(QObject* /*watched*/, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease) form_.Handle("Text1", [this] { ReportMark(); });
  // The wheel is passed to the line bar. A mouse release is reported but not consumed, so the text
  // box still gets it.
  return event->type() == QEvent::Wheel && QCoreApplication::sendEvent(scrFirstLine, event);
}

void TextPreview::ShowLines() {
  std::string lines = ReadPreviewLines(file_, kLinesShown, scrFirstLine->value());
  // A final line break would show as an additional empty line.
  if (lines.ends_with("\r\n")) lines.resize(lines.size() - 2);
  // Setting the text resets the sideways position, which is therefore put back.
  const int shift = txtPreview->horizontalScrollBar()->value();
  ui::SetText(txtPreview, lines);
  txtPreview->horizontalScrollBar()->setValue(shift);
}

// A mark ends with the line in which it begins.
void TextPreview::ReportMark() {
  const QTextCursor cursor = txtPreview->textCursor();
  const QTextBlock line = txtPreview->document()->findBlock(cursor.selectionStart());
  const int skipped = cursor.selectionStart() - line.position();
  const QString marked = line.text().mid(skipped, cursor.selectionEnd() - cursor.selectionStart());
  // A click without a mark is not reported. Skipping 4 characters and marking 3 reports 5 and 3;
  // on_marked must be set by then, as calling an empty std::function throws.
  if (!marked.isEmpty()) on_marked(Characters(line.text().left(skipped)) + 1, Characters(marked));
}

}  // namespace qv
