// A few lines of a text file, in which the place of a fixed-length field is marked with the mouse.

#pragma once

#include <functional>

#include <QGroupBox>
#include <QPlainTextEdit>
#include <QScrollBar>

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/system/path.h"

namespace qv {

class TextPreview : public QGroupBox {
 public:
  // Failures of reading are the form's to report.
  explicit TextPreview(ui::Form& form);

  void Show(const Path& file);
  // Of the first line that is shown, in characters.
  int record_length() const;
  // Positions count from 1.
  void PreviewSelectField(int start_pos, int size);

  std::function<void(int start_pos, int size)> on_marked;

 private:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void ShowLines();
  void ReportMark();

  ui::Form& form_;
  Path file_;
  QPlainTextEdit* txtPreview = ui::TextArea("Text1");
  QScrollBar* scrFirstLine = ui::Named("VScroll1", new QScrollBar);
};

}  // namespace qv
