/*
 * Shows the linked fields of a setup as rows and keeps the FieldRows behind them in links_, in the
 * same order. A selected row is turned back into its link by its number alone, so the rows must
 * never be sorted or filtered apart from links_. The column widths are worked out anew after each
 * fill and each resize.
 */
#include "main/editor/link_grid.h"

#include <algorithm>
#include <array>
#include <map>
#include <numeric>
#include <string>

#include <QHeaderView>
#include <QScrollBar>

#include "main/common/conversions.h"
#include "main/library/links.h"
#include "platform/forms/controls.h"

namespace qv {
namespace {

// The order is that of the header labels and of the texts in each row.
enum LinkColumn { kSourceTable, kSourceField, kArrow, kDestinationTable, kDestinationField };

constexpr char kArrowText[] = "-->";
// Of the room that the entries leave.
constexpr double kTableShare = 0.2;
constexpr double kFieldShare = 0.3;
constexpr std::array kSharedColumns = {kSourceTable, kSourceField, kDestinationTable};
// These match kSharedColumns place by place. They add up to 0.7, which leaves 0.3 of the spare
// room to the destination field.
constexpr std::array kShares = {kTableShare, kFieldShare, kTableShare};

// For display only; links_ keeps the aliases as stored.
QString AsListed(std::string_view alias) { return ui::ToQt(CapitalizeWords(alias)); }

}  // namespace

LinkGrid::LinkGrid() {
  ui::Named("SSDataGrid1", this);
  setHeaderLabels({"Table", "Field", "", "Table", "Field"});
  // Allows the width of 1 that LinkGridColumns gives the last column.
  header()->setMinimumSectionSize(1);
  header()->setSectionsMovable(false);
  setRootIsDecorated(false);
  setUniformRowHeights(true);
  setAlternatingRowColors(true);
  setAllColumnsShowFocus(true);
  setSelectionMode(ExtendedSelection);
}

void LinkGrid::Fill(const Library& library, const SetupRow& setup) {
  links_ = LinkedFields(library, setup);
  std::erase_if(links_, [](const FieldRow& field) { return !field.include; });
  std::map<std::string, QString> tables;
  for (const TableRow& table : library.TablesOf(setup.setup_id)) {
    tables[table.table_id] = AsListed(table.table_alias);
  }

  QList<QTreeWidgetItem*> rows;
  // A table id that is not among the setup's tables gives an empty cell.
  for (const FieldRow& link : links_) {
    rows << new QTreeWidgetItem({tables[link.table_id], AsListed(link.field_alias), kArrowText,
                                 tables[link.linked_table_id], AsListed(link.linked_field_alias)});
  }
  const int top = verticalScrollBar()->value();
  clear();
  addTopLevelItems(rows);
  // The layout is done now, because the scroll bar's range must cover the new rows before the old
  // position is put back.
  executeDelayedItemsLayout();
  LinkGridColumns();
  verticalScrollBar()->setValue(top);
}

std::vector<FieldRow> LinkGrid::SelectedLinks() const {
  std::vector<FieldRow> selected;
  for (const QModelIndex& row : selectionModel()->selectedRows()) {
    selected.push_back(links_[row.row()]);
  }
  return selected;
}

void LinkGrid::resizeEvent(QResizeEvent* event) {
  QTreeWidget::resizeEvent(event);
  LinkGridColumns();
}

// Each column is as wide as its widest entry, and what room is left over is shared out; the last
// column takes what is left. Where the entries do not fit, the grid scrolls rather than cut a name
// short, which would leave two links alike.
void LinkGrid::LinkGridColumns() {
  const int arrow = fontMetrics().horizontalAdvance(kArrowText) + fontMetrics().height();
  const int room = std::max(viewport()->width() - arrow, 0);
  std::array<int, kSharedColumns.size() + 1> wanted{};
  for (size_t place = 0; place < kSharedColumns.size(); ++place) {
    wanted[place] = WidthWanted(kSharedColumns[place]);
  }
  wanted.back() = WidthWanted(kDestinationField);
  const int all_wanted = std::accumulate(wanted.begin(), wanted.end(), 0);
  // With 560 of room and entries wanting 100, 120, 100 and 140, 100 is spare: the first three get
  // 120, 150 and 120, and 170 remains for the last. A negative spare adds nothing, and each column
  // keeps its wanted width.
  const int spare = room - all_wanted;
  for (size_t place = 0; place < kSharedColumns.size(); ++place) {
    const double width = wanted[place] + std::max(spare, 0) * kShares[place];
    setColumnWidth(kSharedColumns[place], static_cast<int>(width));
  }
  setColumnWidth(kArrow, arrow);
  setColumnWidth(kDestinationField, spare >= 0 ? 1 : wanted.back());
}

int LinkGrid::WidthWanted(int column) const {
  // In an empty grid the caption alone decides.
  return std::max(sizeHintForColumn(column), header()->sectionSizeHint(column));
}

}  // namespace qv
