/*
 * Sets up an MDI workspace with menus, toolbar and status label around it, and carries out the
 * program's requests to change them. The constructor hands the workspace to the desk's forms, and
 * editor_ holds the menus that most methods here reach by item name. Loading registers the window
 * with the desk before the host hears of it. Closing goes through EndProgram first, and a run
 * locks the menus together with the mapping windows.
 */
#include "main/editor/main_window.h"

#include <QMdiArea>
#include <QScreen>
#include <QStatusBar>

#include "main/common/tag.h"
#include "main/editor/mapping_window.h"
#include "main/editor/title_window.h"
#include "platform/system/text.h"

namespace qv {
namespace {

constexpr int kMainWindowHelp = 1001;
constexpr double kShareOfScreen = 0.85;  // when it is not maximised

}  // namespace

MainWindow::MainWindow(Desk& desk, OpenTables& tables, Runtime& runtime)
    : Window(desk, {.name = "qvMainMenu",
                    .caption = "Quorvel",
                    .tag = "MAINMENU",
                    .width = 8088_twips,
                    .height = 4476_twips,
                    .frame = ui::Frame::kWindow}),
      editor_(desk, tables, runtime, *bars_) {
  auto* workspace = new QMdiArea;
  workspace->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  workspace->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  workspace->setActivationOrder(QMdiArea::ActivationHistoryOrder);
  desk.forms.workspace = workspace;
  // Queued: a window that comes to the front is activated before it shows, with its caption.
  QObject::connect(
      workspace, &QMdiArea::subWindowActivated, this, [this] { editor_.menus.RefreshWindowList(); },
      Qt::QueuedConnection);

  // A long help text must not widen the window.
  Statusbar->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  Statusbar->setIndent(4);
  // A QMainWindow is a top-level window by default; the plain widget flag lets it sit in this
  // window's layout.
  bars_->setWindowFlags(Qt::Widget);
  // Without this, a right click on the bars would offer Qt's own menu for hiding the toolbar.
  bars_->setContextMenuPolicy(Qt::NoContextMenu);
  bars_->setCentralWidget(workspace);
  bars_->statusBar()->addWidget(Statusbar, 1);
  SetLayout(bars_, Margins::kNone);
}

// Most of these texts announce work that keeps the message loop waiting.
void MainWindow::SetStatusLine(std::string_view text) {
  ui::SetText(Statusbar, text);
  Statusbar->repaint();
}

void MainWindow::EnableToolTips(bool enabled) {
  KXToolTip1.set_enabled(enabled);
  editor_.menus.item("mnuAutoTip").setChecked(enabled);
}

void MainWindow::EnableRunItem(bool enabled) { editor_.menus.item("mnuRun").setEnabled(enabled); }

void MainWindow::ShowAppName() {
  SetCaption(desk.settings.gAppName);
  QAction& about = editor_.menus.item("mnuHelpAbout");
  // An ampersand marks the access key in a menu text, so a name such as "A&B" goes in as "A&&B" to
  // show as typed. The caption above takes the name unchanged.
  ui::SetText(&about, "&About " + ReplaceAll(desk.settings.gAppName, "&", "&&"));
  about.setVisible(desk.settings.gAppSettings.TitleEnabled);
}

void MainWindow::HideDesignItems() {
  for (const char* name :
       {"mnuDataDictionary", "mnuUserFunctions", "mnuInstalledDrivers", "mnudash2"}) {
    editor_.menus.item(name).setVisible(false);
  }
}

void MainWindow::ShowTitle() {
  if (!desk.settings.gAppSettings.TitleEnabled) return;
  const auto shown = desk.forms.Loaded<TitleWindow>();
  (shown.empty() ? desk.forms.Open<TitleWindow>(desk) : *shown.front()).Present();
}

void MainWindow::EnableStopButton(bool enabled) {
  editor_.menus.button(ToolButton::kStop).setEnabled(enabled);
}

void MainWindow::TableAliasChanged(std::string_view setup_id) {
  if (MappingWindow* window = MappingWindow::Of(desk, setup_id)) window->Refresh();
}

QAction* MainWindow::FindMenuItem(std::string_view caption) {
  return editor_.menus.FindByCaption(caption);
}

void MainWindow::ShowToolbarButton(int button, bool visible) {
  // Numbers outside the toolbar's table are ignored, since the cast below would accept them.
  if (button < 0 || button >= std::ssize(ToolbarItems())) return;
  editor_.menus.button(static_cast<ToolButton>(button)).setVisible(visible);
}

void MainWindow::RefreshTitle() {
  if (!desk.forms.Loaded<TitleWindow>().empty()) ShowTitle();
}

void MainWindow::Form_Load() {
  desk.gMainForm = this;
  SetStatusLine("Ready");
  // The size is set before maximising so that it is there when the user restores the window: 1600
  // by 1000 available pixels give 1360 by 850.
  resize(screen()->availableSize() * kShareOfScreen);
  setWindowState(Qt::WindowMaximized);
  desk.host.EventFormLoad(*this);
}

void MainWindow::Form_Activate() { AddTag(tag, "APPLOADED"); }

// The window closes only once its tag holds ENDING. Until then a close is refused and becomes a
// call to EndProgram.
bool MainWindow::Form_Unload() {
  if (HasFlag(tag, "ENDING")) return true;
  desk.user.EndProgram();
  return false;
}

// A shortcut would compete with those of the windows within.
bool MainWindow::Form_KeyDown(QKeyEvent& key) {
  if (key.key() != Qt::Key_F1) return false;
  desk.ShowHelp(kMainWindowHelp);
  return true;
}

void MainWindow::Lock(bool locked) {
  editor_.menus.Lock(locked);
  for (MappingWindow* window : desk.forms.Loaded<MappingWindow>()) {
    window->frame().setEnabled(!locked);
  }
}

}  // namespace qv
