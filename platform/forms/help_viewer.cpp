/*
 * Parses a help text into sorted topics and shows them as a searchable list beside a reading pane.
 * Show and ShowHelpOnHelp both go through Open, which reads the file, refills the list and brings
 * up the window, before they pick what to read. A context number, a link and a clicked row all
 * lead to the list's current row, whose change displays the topic. Row numbers index topics_, so
 * the list and topics_ must keep the same order.
 */
#include "platform/forms/help_viewer.h"

#include <algorithm>
#include <optional>

#include <QApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QUrl>

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/layout.h"
#include "platform/forms/strings.h"
#include "platform/system/file.h"
#include "platform/system/number.h"
#include "platform/system/text.h"

namespace qv::ui {
namespace {

constexpr QSize kRoomySize(860, 560);

constexpr std::string_view kHelpOnHelp = R"(
The list at the left holds every topic. Click one to read it.

To **search**, type one or more words into the box above the list. Only the topics that contain all
of them stay in the list. Empty the box to see them all again.

Blue words lead to another topic. **Esc** closes this window.
)";

std::optional<HelpTopic> ParseHeading(std::string_view line) {
  const size_t brace = line.rfind('{');
  if (!line.starts_with("# ") || !line.ends_with('}') || brace == line.npos) return std::nullopt;
  HelpTopic topic{.title = std::string(Trim(line.substr(2, brace - 2)))};
  // The closing brace stays on the last piece: "{5, 6}" yields "5" and " 6}", and IntVal has to
  // read a number from both.
  for (const std::string& number : Split(line.substr(brace + 1), ",")) {
    topic.contexts.push_back(IntVal(number));
  }
  return topic;
}

bool Answers(const HelpTopic& topic, int context) {
  return std::ranges::count(topic.contexts, context) > 0;
}

}  // namespace

std::vector<HelpTopic> ParseHelp(std::string_view help) {
  std::vector<HelpTopic> topics;
  // With its carriage return left on, a heading in a "\r\n" file would not end in its brace.
  for (const std::string& line : Split(ReplaceAll(help, "\r", ""), "\n")) {
    if (std::optional<HelpTopic> topic = ParseHeading(line)) {
      topics.push_back(*topic);
    } else if (!topics.empty()) {
      topics.back().text += line + "\n";
    }
  }
  // The empty key puts the contents ahead of the titled topics, in row 0, where GoTo turns for an
  // unknown context.
  std::ranges::sort(topics, {}, [](const HelpTopic& topic) {
    return Answers(topic, kHelpContents) ? "" : Upper(topic.title);
  });
  return topics;
}

HelpViewer::HelpViewer()
    : txtSearch(TextBox("txtSearch")),
      lstTopics(ListBox("lstTopics")),
      txtTopic(Named("txtTopic", new QTextBrowser)) {
  setObjectName("HelpViewer");
  setLayout(AsLayout(Panes({Column{txtSearch, lstTopics}, Grow(txtTopic)})));
  txtSearch->setPlaceholderText("Search");
  txtSearch->setClearButtonEnabled(true);
  txtTopic->setOpenLinks(false);
  txtTopic->document()->setDocumentMargin(16);

  connect(txtSearch, &QLineEdit::textChanged, this, &HelpViewer::Search);
  // The row is -1 when the list has no current one. Changes in a hidden window display nothing, so
  // Open must show the window before GoTo picks a row.
  connect(lstTopics, &QListWidget::currentRowChanged, txtTopic, [this](int row) {
    if (row >= 0 && isVisible()) Display(topics_[row]);
  });
  // A link to "#122" gives 122; a fragment that is no number gives 0, the contents.
  connect(txtTopic, &QTextBrowser::anchorClicked, this,
          [this](const QUrl& link) { GoTo(link.fragment().toInt()); });
}

void HelpViewer::Show(const Path& file, int context) {
  Open(file);
  GoTo(context);
}

void HelpViewer::ShowHelpOnHelp(const Path& file) {
  Open(file);
  Display({.title = "How to Use Help", .text = std::string(kHelpOnHelp)});
}

void HelpViewer::Open(const Path& file) {
  topics_ = ParseHelp(ReadFile(file));
  std::vector<std::string> titles;
  for (const HelpTopic& topic : topics_) titles.push_back(topic.title);
  SetItems(lstTopics, titles);
  txtSearch->clear();
  txtTopic->clear();
  setWindowTitle(QApplication::applicationName() + " Help");

  // Over a modal dialog, only another modal window gets keys and clicks.
  hide();
  // Qt takes up a changed modality only when the window is next shown, hence the hide before and
  // the show after.
  setWindowModality(QApplication::activeModalWidget() ? Qt::ApplicationModal : Qt::NonModal);
  FitScreen();
  show();
  activateWindow();
  txtSearch->setFocus();
}

// Roomy where the screen allows, and never beyond it.
void HelpViewer::FitScreen() {
  const QRect room = screen()->availableGeometry();
  // Width and height are limited separately: a room of 800 by 600 with an allowance of 10 by 30
  // gives 790 by 560.
  resize(kRoomySize.boundedTo(room.size() - FrameAllowance(*this)));
  const QRect framed(frameGeometry().topLeft(), size() + FrameAllowance(*this));
  if (!room.contains(framed)) move(room.topLeft());
}

// One word may match in the title and another in the text. Rows are hidden rather than removed, so
// their numbers still fit topics_.
void HelpViewer::Search(const QString& words) {
  const std::vector<std::string> wanted = Split(FromQt(words), " ");
  for (int row = 0; const HelpTopic& topic : topics_) {
    const auto occurs = [&](const std::string& word) {
      return ContainsNoCase(topic.title, word) || ContainsNoCase(topic.text, word);
    };
    lstTopics->setRowHidden(row++, !std::ranges::all_of(wanted, occurs));
  }
}

void HelpViewer::GoTo(int context) {
  const auto found = std::ranges::find_if(
      topics_, [&](const HelpTopic& topic) { return Answers(topic, context); });
  lstTopics->setCurrentRow(found == topics_.end() ? 0 : static_cast<int>(found - topics_.begin()));
}

void HelpViewer::Display(const HelpTopic& topic) {
  txtTopic->setMarkdown(ToQt("# " + topic.title + "\n" + topic.text));
}

void HelpViewer::keyPressEvent(QKeyEvent* key) {
  if (key->key() == Qt::Key_Escape) return hide();
  QWidget::keyPressEvent(key);
}

}  // namespace qv::ui
