#include "main/editor/link_grid.h"

#include <map>
#include <string>

#include <QHeaderView>
#include <QScrollBar>

#include "main/common/conversions.h"
#include "main/library/links.h"
#include "platform/forms/controls.h"

namespace qv {
namespace {

enum LinkColumn { kSourceTable, kSourceField, kArrow, kDestinationTable, kDestinationField };

constexpr char kArrowText[] = "-->";
constexpr double kTableShare = 0.2;
constexpr double kFieldShare = 0.3;

QString AsListed(std::string_view alias) { return ui::ToQt(CapitalizeWords(alias)); }

}  // namespace

LinkGrid::LinkGrid() {
  ui::Named("SSDataGrid1", this);
  setHeaderLabels({"Table", "Field", "", "Table", "Field"});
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
  for (const FieldRow& link : links_) {
    rows << new QTreeWidgetItem({tables[link.table_id], AsListed(link.field_alias), kArrowText,
                                 tables[link.linked_table_id], AsListed(link.linked_field_alias)});
  }
  const int top = verticalScrollBar()->value();
  clear();
  addTopLevelItems(rows);
  executeDelayedItemsLayout();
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

// The last column takes what is left.
void LinkGrid::LinkGridColumns() {
  const int arrow = fontMetrics().horizontalAdvance(kArrowText) + fontMetrics().height();
  const int room = viewport()->width() - arrow;
  setColumnWidth(kSourceTable, static_cast<int>(room * kTableShare));
  setColumnWidth(kSourceField, static_cast<int>(room * kFieldShare));
  setColumnWidth(kArrow, arrow);
  setColumnWidth(kDestinationTable, static_cast<int>(room * kTableShare));
  setColumnWidth(kDestinationField, 1);
}

}  // namespace qv
