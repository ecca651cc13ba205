/*
 * Keeps a two-level tree together with a flat list of its items in order from the top, so that one
 * index can name a branch or a leaf. NewItem makes each item, stores its data and index within it
 * and appends it to items_; EntryOf reads them back, whether the item came from an index, the
 * selection or a point. Items must be added from top to bottom, because an index is the count at
 * the time of adding.
 */
#include "platform/forms/outline.h"

#include <utility>

#include <QSignalBlocker>

#include "platform/forms/controls.h"
#include "platform/forms/icons.h"
#include "platform/forms/strings.h"

namespace qv::ui {
namespace {

constexpr int kDataRole = Qt::UserRole;
constexpr int kIndexRole = Qt::UserRole + 1;

constexpr std::string_view kClosedBranch = R"(
  <path d="M1.5 3.5h5l1.5 1.5h6.5v8.5h-13z" fill="#f2c86b" stroke="#a87f24"/>)";
constexpr std::string_view kOpenBranch = R"(
  <path d="M1.5 3.5h5l1.5 1.5h5.5v8.5h-12z" fill="#e0b04a" stroke="#a87f24"/>
  <path d="M3.5 7.5h12l-2 6h-12z" fill="#f9dc94" stroke="#a87f24" stroke-linejoin="round"/>)";
constexpr std::string_view kLeaf = R"(
  <rect x="2.5" y="4.5" width="11" height="7" rx="1" fill="#fff" stroke="#6b7f99"/>
  <path d="M5 8h6" stroke="#2f6db5" stroke-width="2"/>)";

std::string DataOf(const QTreeWidgetItem& item) {
  return FromQt(item.data(0, kDataRole).toString());
}

}  // namespace

Outline::Outline(std::string_view name, std::string tag)
    : closed_icon_(SvgIcon(kClosedBranch, 16)),
      open_icon_(SvgIcon(kOpenBranch, 16)),
      leaf_icon_(SvgIcon(kLeaf, 16)) {
  Tag(Named(name, this)) = std::move(tag);
  setHeaderHidden(true);
  setUniformRowHeights(true);
  // A double click is left to whoever handles itemDoubleClicked; it does not also open or close
  // the branch.
  setExpandsOnDoubleClick(false);
  connect(this, &QTreeWidget::itemExpanded,
          [this](QTreeWidgetItem* branch) { branch->setIcon(0, open_icon_); });
  connect(this, &QTreeWidget::itemCollapsed,
          [this](QTreeWidgetItem* branch) { branch->setIcon(0, closed_icon_); });
}

void Outline::Clear() {
  const QSignalBlocker quiet(this);
  // The tree owns the items and deletes them in clear(), so the plain pointers in items_ have to
  // go with them.
  items_.clear();
  clear();
}

void Outline::AddBranch(std::string_view text, std::string_view data, bool expanded) {
  const QSignalBlocker quiet(this);
  // With signals blocked, the itemExpanded handler will not set the icon, so the right one is
  // chosen here.
  QTreeWidgetItem* branch = NewItem(text, data, expanded ? open_icon_ : closed_icon_);
  addTopLevelItem(branch);
  // An item can be expanded only once it is in a tree, so this follows addTopLevelItem.
  branch->setExpanded(expanded);
}

void Outline::AddLeaf(std::string_view text, std::string_view data) {
  const QSignalBlocker quiet(this);
  // A branch must have been added before: in an empty tree, topLevelItem(-1) is null.
  topLevelItem(topLevelItemCount() - 1)->addChild(NewItem(text, data, leaf_icon_));
}

std::vector<Outline::Entry> Outline::Entries() const {
  std::vector<Entry> entries;
  for (const QTreeWidgetItem* item : items_) {
    if (auto entry = EntryOf(item)) entries.push_back(std::move(*entry));
  }
  return entries;
}

std::optional<Outline::Entry> Outline::At(int index) const {
  return index >= 0 && index < Count() ? EntryOf(items_[index]) : std::nullopt;
}

std::optional<Outline::Entry> Outline::EntryOf(const QTreeWidgetItem* item) const {
  if (!item) return std::nullopt;
  const QTreeWidgetItem* branch = item->parent() ? item->parent() : item;
  return Entry{.index = item->data(0, kIndexRole).toInt(),
               .level = item == branch ? 1 : 2,
               .text = FromQt(item->text(0)),
               .data = DataOf(*item),
               .branch_text = FromQt(branch->text(0)),
               .branch_data = DataOf(*branch),
               .expanded = item->isExpanded()};
}

void Outline::Select(int index) {
  // An index out of range leaves null, and setting null as the current item clears the selection.
  // Unlike the adding methods, this one lets the tree raise its events.
  QTreeWidgetItem* item = At(index) ? items_[index] : nullptr;
  if (item) scrollToItem(item);
  setCurrentItem(item);
}

QTreeWidgetItem* Outline::NewItem(std::string_view text, std::string_view data, const QIcon& icon) {
  auto* item = new QTreeWidgetItem({ToQt(text)});
  item->setIcon(0, icon);
  item->setData(0, kDataRole, ToQt(data));
  // Count is read before the item joins items_, so the first item gets 0.
  item->setData(0, kIndexRole, Count());
  return items_.emplace_back(item);
}

}  // namespace qv::ui
