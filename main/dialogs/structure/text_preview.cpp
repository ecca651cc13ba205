#include "main/dialogs/structure/text_preview.h"

#include <algorithm>
#include <string>

#include <QCoreApplication>
#include <QSignalBlocker>
#include <QTextBlock>

#include "main/tables/text_sampling.h"
#include "platform/forms/layout.h"
#include "platform/system/text.h"

namespace qv {
namespace {

constexpr int kLinesShown = 5;
constexpr int kLinesReached = 101;

// Qt counts some characters twice.
int Characters(const QString& text) { return static_cast<int>(Length(ui::FromQt(text))); }
int QtPosition(const QString& line, int characters) {
  return static_cast<int>(ui::ToQt(Left(ui::FromQt(line), characters)).size());
}

}  // namespace

TextPreview::TextPreview(ui::Form& form) : QGroupBox("Preview of Text File:"), form_(form) {
  QFont font("Courier New");
  font.setStyleHint(QFont::Monospace);
  font.setBold(false);
  Text1->setFont(font);
  Text1->setReadOnly(true);
  Text1->setLineWrapMode(QPlainTextEdit::NoWrap);
  Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Text1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Text1->setFixedHeight((kLinesShown + 1) * QFontMetrics(font).lineSpacing() +
                        Text1->horizontalScrollBar()->sizeHint().height());
  Text1->setFocusPolicy(Qt::ClickFocus);
  Text1->viewport()->installEventFilter(this);
  setLayout(ui::AsLayout(ui::Row{Text1, VScroll1}));
  layout()->setSpacing(0);

  VScroll1->setPageStep(kLinesShown);
  connect(VScroll1, &QScrollBar::valueChanged, this,
          [this] { form_.Handle("VScroll1_Change", [this] { ShowLines(); }); });
}

void TextPreview::Show(const Path& file) {
  file_ = file;
  const QSignalBlocker quiet(VScroll1);
  VScroll1->setRange(1, std::max(CountLines(file, kLinesReached), 1));
  VScroll1->setValue(1);
  ShowLines();
}

int TextPreview::record_length() const {
  return Characters(Text1->document()->firstBlock().text());
}

void TextPreview::PreviewSelectField(int start_pos, int size) {
  const QString line = Text1->document()->firstBlock().text();
  const int skipped = std::max(start_pos - 1, 0);
  QTextCursor cursor(Text1->document());
  cursor.setPosition(QtPosition(line, skipped));
  cursor.setPosition(QtPosition(line, skipped + size), QTextCursor::KeepAnchor);
  Text1->setTextCursor(cursor);
}

bool TextPreview::eventFilter(QObject* /*watched*/, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease) form_.Handle("Text1", [this] { ReportMark(); });
  return event->type() == QEvent::Wheel && QCoreApplication::sendEvent(VScroll1, event);
}

void TextPreview::ShowLines() {
  std::string lines = ReadPreviewLines(file_, kLinesShown, VScroll1->value());
  if (lines.ends_with("\r\n")) lines.resize(lines.size() - 2);
  const int shift = Text1->horizontalScrollBar()->value();
  ui::SetText(Text1, lines);
  Text1->horizontalScrollBar()->setValue(shift);
}

// A mark ends with the line in which it begins.
void TextPreview::ReportMark() {
  const QTextCursor cursor = Text1->textCursor();
  const QTextBlock line = Text1->document()->findBlock(cursor.selectionStart());
  const int skipped = cursor.selectionStart() - line.position();
  const QString marked = line.text().mid(skipped, cursor.selectionEnd() - cursor.selectionStart());
  if (!marked.isEmpty()) on_marked(Characters(line.text().left(skipped)) + 1, Characters(marked));
}

}  // namespace qv
