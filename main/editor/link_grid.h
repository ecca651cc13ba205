// The grid between the two lists of a Field Mapping window: one row for each link.

#pragma once

#include <vector>

#include <QTreeWidget>

#include "main/library/library.h"

namespace qv {

class LinkGrid : public QTreeWidget {
 public:
  LinkGrid();

  // Lists the included source fields that are linked. No row is selected afterwards.
  void Fill(const Library& library, const SetupRow& setup);

  const std::vector<FieldRow>& links() const { return links_; }
  std::vector<FieldRow> SelectedLinks() const;

 private:
  void resizeEvent(QResizeEvent* event) override;
  void LinkGridColumns();
  // By its caption and its entries.
  int WidthWanted(int column) const;

  std::vector<FieldRow> links_;
};

}  // namespace qv
