/*
 * Paints a one-line text cut in the middle to the width at hand, and gives the full text as a tool
 * tip when it was cut.
 */
#include "platform/forms/path_label.h"

#include <QPainter>

#include "platform/forms/controls.h"

namespace qv::ui {
namespace {

class ElidingLabel : public QLabel {
 public:
  explicit ElidingLabel(const QString& text) {
    setTextFormat(Qt::PlainText);
    setText(text);
    // The ignored width keeps a long text from widening the layout.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  }

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideMiddle, contentsRect().width());
    // Whether the text fits depends on the current width, so this is settled at each painting.
    setToolTip(shown == text() ? "" : text());
    QPainter(this).drawText(contentsRect(), static_cast<int>(alignment()), shown);
  }
};

}  // namespace

QLabel* PathLabel(std::string_view name, std::string_view text) {
  return Named(name, new ElidingLabel(ToQt(text)));
}

}  // namespace qv::ui
