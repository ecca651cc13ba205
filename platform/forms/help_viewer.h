// The help viewer. A help file is Markdown in which each topic opens with a heading that names its
// context numbers, "# Transfer window {122}", and a link is "[text](#122)". Topic 0 is the
// contents.

#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <QLineEdit>
#include <QListWidget>
#include <QTextBrowser>
#include <QWidget>

#include "platform/system/path.h"

namespace qv::ui {

inline constexpr int kHelpContents = 0;

struct HelpTopic {
  std::string title;
  std::vector<int> contexts;
  std::string text;
};

// The contents first, then by title.
std::vector<HelpTopic> ParseHelp(std::string_view help);

// It stands apart from the program's forms: closing those leaves it open.
class HelpViewer : public QWidget {
 public:
  HelpViewer();

  // Throws when the file cannot be read. A context that it lacks shows the contents.
  void Show(const Path& file, int context);
  void ShowHelpOnHelp(const Path& file);

 private:
  void Open(const Path& file);
  void FitScreen();
  void Search(const QString& words);
  void GoTo(int context);
  void Display(const HelpTopic& topic);
  void keyPressEvent(QKeyEvent* key) override;

  std::vector<HelpTopic> topics_;
  QLineEdit* txtSearch;
  QListWidget* lstTopics;
  QTextBrowser* txtTopic;
};

}  // namespace qv::ui
