// A record set that shows some fields of some records of one table, and writes through to it.

#pragma once

#include <functional>
#include <memory>

#include "platform/database/row_spool.h"
#include "platform/database/sql/translator.h"
#include "platform/database/table.h"

namespace qv::db {

// Lists the bookmarks of the selected records in their order. It may move the table's cursor.
using BookmarkLister = std::function<RowSpool(Table& table)>;

// The table itself, where the select leaves nothing out. Otherwise the records are chosen now, and
// again for the first walk or count after one was added or deleted through the record set; a walk
// passes over those that were deleted in another way.
std::unique_ptr<Table> Select(std::unique_ptr<Table> table, const PlainSelect& select,
                              BookmarkLister list);

}  // namespace qv::db
