/*
 * Renders SVG markup to pixmaps on demand behind Qt's icon engine interface. SvgIcon wraps the
 * shapes in an svg element and gives it to a new engine, which the QIcon then owns. Painting goes
 * through pixmap, which keeps one drawing and derives the disabled look from it.
 */
#include "platform/forms/icons.h"

#include <fmt/format.h>

#include <utility>

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>

namespace qv::ui {
namespace {

// Draws only when an icon is first needed at a size, so that unseen icons cost nothing.
class SvgEngine : public QIconEngine {
 public:
  explicit SvgEngine(QByteArray svg) : svg_(std::move(svg)) {}

  QIconEngine* clone() const override { return new SvgEngine(svg_); }

  // A window manager asks for these.
  QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return {{32, 32}, {64, 64}}; }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
    // Only the latest size is kept, so asking for two sizes in turn draws anew each time.
    if (drawn_.size() != size) Draw(size);
    if (mode != QIcon::Disabled) return drawn_;
    QStyleOption option;
    option.palette = QApplication::palette();
    return QApplication::style()->generatedIconPixmap(mode, drawn_, &option);
  }

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    // At a pixel ratio of 2, a rect of 16 by 16 gets a pixmap of 32 by 32, so the icon stays
    // sharp.
    const qreal scale = painter->device()->devicePixelRatio();
    painter->drawPixmap(rect, pixmap(rect.size() * scale, mode, state));
  }

 private:
  void Draw(const QSize& size) {
    drawn_ = QPixmap(size);
    drawn_.fill(Qt::transparent);
    QPainter painter(&drawn_);
    QSvgRenderer(svg_).render(&painter);
  }

  QByteArray svg_;
  QPixmap drawn_;
};

}  // namespace

QIcon SvgIcon(std::string_view shapes, int side) {
  return QIcon(new SvgEngine(QByteArray::fromStdString(
      fmt::format(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 {0} {0}">{1}</svg>)",
                  side, shapes))));
}

}  // namespace qv::ui
