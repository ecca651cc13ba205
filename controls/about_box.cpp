/*
 * Shows the About box of the client control, and keeps the state that says whether it may open.
 * Loads are counted, and a design-time load allows CreateAboutPopup to make a popup, an invisible
 * QObject, and to return a function that shows it. That function sends kShow to ABOUTWNDPROC,
 * which queues WM_OPENABOUTDLG; this runs the modal dialog and then has the popup deleted. The
 * popup's destruction comes back as kDestroy, which lets the next popup be made.
 */
#include "controls/about_box.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace qv {
namespace {

constexpr int kIconSize = 32;
constexpr QColor kInk(0x1F, 0x4E, 0x79);

// One for the library, however many hosts have loaded it.
struct AboutState {
  int loads = 0;
  bool class_registered = false;
  bool popup_open = false;
} about;

QLabel* Icon(const std::function<void(QPainter&)>& draw) {
  QPixmap picture(kIconSize, kIconSize);
  picture.fill(Qt::transparent);
  {
    // The inner block ends the painter before the label takes the picture, as a pixmap should not
    // be copied while it is painted on.
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kInk, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    draw(painter);
  }
  auto* label = new QLabel;
  label->setPixmap(picture);
  return label;
}

void DrawSocket(QPainter& painter) {
  painter.drawEllipse(2, 2, 28, 28);
  painter.drawLine(12, 12, 12, 20);
  painter.drawLine(20, 12, 20, 20);
}

void DrawMakersMark(QPainter& painter) {
  painter.drawRoundedRect(2, 2, 28, 28, 6, 6);
  painter.drawPolyline(QPolygon({{9, 9}, {16, 24}, {23, 9}}));
}

QFrame* EtchedLine() {
  auto* line = new QFrame;
  line->setFrameStyle(QFrame::HLine | QFrame::Sunken);
  return line;
}

QLayout* ProductLines() {
  auto* lines = new QVBoxLayout;
  for (const char* text :
       {"Vantrel Client Socket Control", "Version 1.0", "Copyright © the Quorvel authors"}) {
    // Made without a parent: the dialog adopts the label once these lines are in its layout, and
    // deletes it.
    lines->addWidget(new QLabel(text));
  }
  auto* row = new QHBoxLayout;
  row->addWidget(Icon(DrawSocket), 0, Qt::AlignTop);
  row->addLayout(lines, 1);
  return row;
}

// A dialog unit is a quarter of a character's width, and an eighth of its height.
QSize DialogUnits(const QWidget& dialog, int width, int height) {
  // Multiplies before it divides, to keep the fraction: at a character width of 7, 40 units are
  // 280 / 4 = 70 pixels, where 7 / 4 first would give 40.
  const QFontMetrics font = dialog.fontMetrics();
  return {width * font.averageCharWidth() / 4, height * font.height() / 8};
}

void LayOut(QDialog& dialog) {
  dialog.setObjectName("About");
  dialog.setWindowTitle("About");
  // Has to come before the calls of DialogUnits, which measure with this font.
  dialog.setFont(QFont("MS Sans Serif", 10));

  auto* ok = new QPushButton("OK");
  ok->setDefault(true);
  ok->setMinimumSize(DialogUnits(dialog, 40, 12).expandedTo(ok->sizeHint()));
  QObject::connect(ok, &QPushButton::clicked,
                   [&dialog] { ABOUTDLGPROC(&dialog, AboutDialogMessage::kCommand); });

  auto* column = new QVBoxLayout(&dialog);
  column->addLayout(ProductLines());
  column->addWidget(EtchedLine());
  column->addStretch();
  column->addWidget(Icon(DrawMakersMark), 0, Qt::AlignHCenter);
  column->addWidget(new QLabel("The Quorvel project"), 0, Qt::AlignHCenter);
  column->addWidget(new QLabel("Write to whoever supplied your copy."), 0, Qt::AlignHCenter);
  column->addStretch();
  column->addWidget(EtchedLine());
  column->addWidget(ok, 0, Qt::AlignHCenter);
  // Takes the larger of both sizes in each direction, so wide text in another font is not cut off.
  dialog.resize(DialogUnits(dialog, 179, 175).expandedTo(dialog.sizeHint()));
}

void RunAboutBox() {
  QDialog dialog;
  LayOut(dialog);
  // Comes after LayOut, because centring needs the final size.
  ABOUTDLGPROC(&dialog, AboutDialogMessage::kInitialize);
  dialog.exec();
}

}  // namespace

void CountLoad(bool run_time) {
  ++about.loads;
  // A later load at run time does not clear this; only the last unload does.
  if (!run_time) about.class_registered = true;
}

void CountUnload() {
  if (--about.loads == 0) about.class_registered = false;
}

std::function<void()> CreateAboutPopup() {
  // The cast gives null both without an application and with one that has no widgets.
  auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (!application || !about.class_registered || about.popup_open) return nullptr;
  about.popup_open = true;
  // The application owns the popup, so one that is never shown still goes away with it.
  auto* popup = new QObject(application);
  popup->setObjectName("VNCL.ABOUT");
  // The popup is already being destroyed here, and its pointer is only passed along; kDestroy must
  // not use it.
  QObject::connect(popup, &QObject::destroyed,
                   [popup] { ABOUTWNDPROC(popup, AboutPopupMessage::kDestroy); });
  return [popup] { ABOUTWNDPROC(popup, AboutPopupMessage::kShow); };
}

void ABOUTWNDPROC(QObject* popup, AboutPopupMessage message) {
  using enum AboutPopupMessage;
  switch (message) {
    case kShow:  // the box is modal, so the designer first gets to finish showing the popup
      // With the popup as context, the call is dropped if the popup goes before the timer fires.
      QTimer::singleShot(0, popup, [popup] { ABOUTWNDPROC(popup, WM_OPENABOUTDLG); });
      break;
    case WM_OPENABOUTDLG:
      RunAboutBox();
      // Deleted later because this runs in a call made on the popup's behalf.
      popup->deleteLater();
      break;
    case kDestroy:
      about.popup_open = false;
      break;
  }
}

void ABOUTDLGPROC(QDialog* dialog, AboutDialogMessage message) {
  if (message == AboutDialogMessage::kCommand) return dialog->done(1);
  const QRect screen = dialog->screen()->geometry();
  // Adds the screen's own corner, which is not 0 on a second screen: from 1920, with a width of
  // 1280, a box of 400 goes to 1920 + 440 = 2360.
  dialog->move(screen.left() + (screen.width() - dialog->width()) / 2,
               screen.top() + (screen.height() - dialog->height()) / 2);
}

}  // namespace qv
