// The tables of the data dictionary, as they are offered to a user and as one is accepted.

#pragma once

#include <optional>
#include <string>
#include <vector>

#include "main/common/table_choice.h"
#include "main/library/library.h"
#include "main/tables/opening/open_tables.h"

namespace qv {

struct DictionaryEntry {
  std::string text;
  std::string table_id;
};

// Every table, under its alias.
std::vector<DictionaryEntry> AllDictionaryTables(const Library& library);

// The tables that allow the direction. A host may hide an entry, rename it, add others, and point
// a table at another file, which is stored.
std::vector<DictionaryEntry> OfferedDictionaryTables(Library& library, bool importing);

// None, after a message, when the table or its driver is not there.
std::optional<TableChoice> VerifyDictionaryTable(OpenTables& tables, const TableRow& table);

}  // namespace qv
