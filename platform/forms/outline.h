// A tree of two levels, such as tables with their fields.

#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QIcon>
#include <QTreeWidget>

namespace qv::ui {

// Its events are those of the tree: currentItemChanged, itemDoubleClicked, itemExpanded and so on.
class Outline : public QTreeWidget {
 public:
  struct Entry {
    bool is_branch() const { return level == 1; }

    int index = 0;  // from the top, hidden leaves included
    int level = 1;  // 2 for a leaf
    std::string text;
    std::string data;
    std::string branch_text;  // a branch's own
    std::string branch_data;
    bool expanded = false;
  };

  explicit Outline(std::string_view name, std::string tag = {});

  // None of these three raises an event. A leaf goes under the last branch.
  void Clear();
  void AddBranch(std::string_view text, std::string_view data, bool expanded);
  void AddLeaf(std::string_view text, std::string_view data);

  bool empty() const { return items_.empty(); }
  int Count() const { return static_cast<int>(items_.size()); }
  std::vector<Entry> Entries() const;
  // None for what is not there.
  std::optional<Entry> At(int index) const;
  std::optional<Entry> EntryOf(const QTreeWidgetItem* item) const;
  std::optional<Entry> Under(const QPoint& in_viewport) const {
    return EntryOf(itemAt(in_viewport));
  }
  std::optional<Entry> Selected() const { return EntryOf(currentItem()); }

  // A hidden leaf is brought into view; an index that is not there selects nothing.
  void Select(int index);

 private:
  QTreeWidgetItem* NewItem(std::string_view text, std::string_view data, const QIcon& icon);

  std::vector<QTreeWidgetItem*> items_;
  QIcon closed_icon_;
  QIcon open_icon_;
  QIcon leaf_icon_;
};

}  // namespace qv::ui
