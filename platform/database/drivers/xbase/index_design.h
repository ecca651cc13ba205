// Turns the indexes that a new table is to have into tags and files.

#pragma once

#include <string>
#include <vector>

#include "platform/database/drivers/xbase/dbf_layout.h"
#include "platform/database/drivers/xbase/index_catalog.h"
#include "platform/database/table_def.h"

namespace qv::db::xbase {

struct IndexSite {
  std::string table_file;
  std::string destination;  // the table's file to be, among other tables and their indexes
  IndexCatalog previous;    // of the table that is replaced
};

// An index that the replaced table had keeps its file, its expression and its filter, on which
// other programs rely. A new one becomes an NDX file in dBASE III, else a production index's tag.
IndexCatalog DesignIndexes(const std::vector<IndexDef>& indexes, const DbfLayout& layout,
                           const IndexSite& site);

}  // namespace qv::db::xbase
