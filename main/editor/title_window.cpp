#include "main/editor/title_window.h"

#include <QFrame>

#include "main/dialogs/program_icon.h"
#include "platform/forms/layout.h"

namespace qv {
namespace {

constexpr int kPicturePixels = 96;
constexpr int kMargin = 28;
constexpr int kTitlePoints = 28;
constexpr int kSubTitlePoints = 12;

void SetPoints(QLabel* label, int points, int otherwise) {
  QFont font = label->font();
  font.setPointSize(points > 0 ? points : otherwise);
  label->setFont(font);
}

}  // namespace

// The caption of one blank is what UnloadBlankForms knows it by.
TitleWindow::TitleWindow(Desk& desk)
    : Window(desk, {.name = "qvTitle",
                    .caption = " ",
                    .width = 6108_twips,
                    .height = 2952_twips,
                    .frame = ui::Frame::kBareChild}),
      imgProgramIcon(ui::Picture("Image1", ProgramIcon(), kPicturePixels)) {
  using namespace ui;
  Title->setFont(QFont("Arial", kTitlePoints, QFont::Bold));
  auto* Panel3D1 = Named("Panel3D1", new QFrame);
  Panel3D1->setFrameShape(QFrame::StyledPanel);
  Panel3D1->setBackgroundRole(QPalette::Base);
  Panel3D1->setAutoFillBackground(true);
  Panel3D1->setLayout(AsLayout(Column{
      Stretch(),
      Row{imgProgramIcon, Stretch(), Column{Title, SubTitle, version}, Stretch()},
      Stretch(),
      lblMakers,
      lblEngines,
  }));
  Panel3D1->layout()->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
  SetLayout(Panel3D1, Margins::kNone);
}

void TitleWindow::Present() {
  const AppSettings& titles = desk.settings.gAppSettings;
  const bool own = titles.MainTitle.empty();
  ui::SetText(Title, own ? "Quorvel" : titles.MainTitle);
  ui::SetText(SubTitle, own ? "Moves and converts your data" : titles.SubTitle);
  SetPoints(Title, own ? 0 : titles.TitleFontSize, kTitlePoints);
  SetPoints(SubTitle, own ? 0 : titles.SubTitleFontSize, kSubTitlePoints);
  ui::SetText(version, "Version: " + desk.settings.gVersion);
  for (QLabel* label : {version, imgProgramIcon, lblMakers, lblEngines}) label->setVisible(own);
  // In the middle of the main window: the offset to the left that keeps a setup's links in view
  // is of no use to a title, which would only look misplaced.
  if (!isVisible()) FormCenter();
  Show();
}

}  // namespace qv
