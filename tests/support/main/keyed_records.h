// Tables of an ID and a NAME, keyed by the ID: what the tests of moves and cut runs fill, and read
// back from the tables and the text files that the program wrote.

#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/database/database.h"
#include "platform/database/engine.h"
#include "platform/database/table_def.h"

namespace qv::test {

using Record = std::pair<int64_t, std::string>;
using Records = std::set<Record>;

// Makes the table anew, keyed by its first field, and commits the records into it.
void FillKeyedTable(db::Engine& engine, db::Database& database, const std::string& table,
                    const std::vector<db::FieldDef>& fields, const Records& records);

Records KeyedRecords(db::Database& database, const std::string& table);

// The records of a delimited text with quoted names and a row of field names, as the program
// writes one.
Records KeyedRecordsOfText(std::string_view text);

}  // namespace qv::test
