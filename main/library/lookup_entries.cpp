#include "main/library/lookup_entries.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "main/library/library_writes.h"
#include "platform/database/database.h"
#include "platform/database/engine.h"
#include "platform/database/errors.h"

namespace qv {
namespace {

// What a list is in the library: its table, the columns that it shows, the entries that it holds
// and the values that a new entry has in the columns that are not shown.
struct ListTable {
  LookupTable list;
  std::string_view table;
  std::vector<std::string_view> columns;
  std::string_view where;     // none: every row
  std::string_view order_by;  // none: as the table has them
  std::vector<std::pair<std::string_view, Value>> presets;
};

const ListTable& ListOf(LookupTable list) {
  static const ListTable lists[] = {
      {.list = LookupTable::kInstalledDrivers,
       .table = "qvDrivers",
       .columns = {"drivername", "installed"}},
      // The program's own functions are not the user's to change.
      {.list = LookupTable::kUserFunctions,
       .table = "qvFunctions",
       .columns = {"FunctionName", "NumofParameters"},
       .where = "builtin = false or builtin is null",
       .presets = {{"builtin", false}}},
      {.list = LookupTable::kStates,
       .table = "qvState",
       .columns = {"Name", "State_code"},
       .order_by = "Name"},
      {.list = LookupTable::kNamePrefixes,
       .table = "qvPrefix",
       .columns = {"prefix"},
       .order_by = "prefix"},
      {.list = LookupTable::kNameSuffixes,
       .table = "qvSuffix",
       .columns = {"suffix"},
       .order_by = "suffix"},
      {.list = LookupTable::kLastNamePrefixes,
       .table = "qvLastNamePrefix",
       .columns = {"LastNamePrefix"},
       .order_by = "LastNamePrefix"},
  };
  return *std::ranges::find(lists, list, &ListTable::list);
}

db::Database& DatabaseOf(const Library& library) {
  db::Database* database = LibraryWrites::Database(library);
  if (!database) throw Error(db::kInvalidOperation, "The library is not open.");
  return *database;
}

// A list that is shown whole is opened as a table, which keeps the order in which it was filled.
std::unique_ptr<db::Table> OpenList(const Library& library, const ListTable& list) {
  db::Database& database = DatabaseOf(library);
  if (list.where.empty() && list.order_by.empty()) return database.OpenTable(list.table);
  std::string select = "select * from " + db::QuoteName(list.table);
  if (!list.where.empty()) select += " where " + std::string(list.where);
  if (!list.order_by.empty()) select += " order by " + db::QuoteName(list.order_by);
  return database.OpenRecordset({select});
}

// Where the list's columns lie among the table's fields; throws db::kNameNotFound.
std::vector<int> PositionsOf(const ListTable& list, const db::TableDef& def) {
  std::vector<int> positions;
  for (const std::string_view column : list.columns) positions.push_back(def.FieldPosition(column));
  return positions;
}

// The table of one list, open for one read or one change only, with its columns found.
struct ListCursor {
  ListCursor(const Library& library, LookupTable table)
      : list(ListOf(table)),
        cursor(OpenList(library, list)),
        positions(PositionsOf(list, cursor->def())) {}

  LookupEntry Current() const {
    LookupEntry entry;
    for (const int position : positions) entry.push_back(cursor->Get(position));
    return entry;
  }

  // The first stored entry that is what the user saw.
  void StandOn(const LookupEntry& seen) {
    for (bool found = cursor->MoveFirst(); found; found = cursor->MoveNext()) {
      if (Current() == seen) return;
    }
    throw Error(db::kDataChanged, "The record has been changed or deleted since it was shown.");
  }

  void Set(int column, const Value& value) {
    try {
      cursor->Set(positions.at(column), value);
    } catch (const Error& error) {
      throw RefusedEntryValue(error, column);
    }
  }

  const ListTable& list;
  std::unique_ptr<db::Table> cursor;
  std::vector<int> positions;
};

// The change is committed before the drivers in memory are read again, so they are never ahead of
// the file.
void Change(Library& library, LookupTable table, const std::function<void(ListCursor&)>& change) {
  db::Transaction transaction(library.services().engine);
  ListCursor list(library, table);
  change(list);
  list.cursor.reset();
  transaction.Commit();
  if (table == LookupTable::kInstalledDrivers) library.LoadDrivers();
}

void RequireAddOrDelete(LookupTable table) {
  if (MayAddOrDeleteLookupEntries(table)) return;
  throw Error(db::kInvalidOperation, "Drivers are neither added nor deleted in this list.");
}

}  // namespace

std::vector<db::FieldDef> LookupColumns(const Library& library, LookupTable table) {
  const ListTable& list = ListOf(table);
  const db::TableDef def = DatabaseOf(library).Describe(list.table);
  std::vector<db::FieldDef> columns;
  for (const int position : PositionsOf(list, def)) columns.push_back(def.fields[position]);
  return columns;
}

std::vector<LookupEntry> LookupEntries(const Library& library, LookupTable table) {
  // Under one read lock, which a move outside a transaction would take and drop each time.
  db::Transaction reading(library.services().engine);
  ListCursor list(library, table);
  std::vector<LookupEntry> entries;
  for (bool found = list.cursor->MoveFirst(); found; found = list.cursor->MoveNext()) {
    entries.push_back(list.Current());
  }
  list.cursor.reset();
  reading.Commit();
  return entries;
}

bool MayChangeLookupColumn(LookupTable table, int column) {
  return table != LookupTable::kInstalledDrivers || ListOf(table).columns.at(column) == "installed";
}

bool MayAddOrDeleteLookupEntries(LookupTable table) {
  return table != LookupTable::kInstalledDrivers;
}

void AddLookupEntry(Library& library, LookupTable table, const std::map<int, Value>& values) {
  RequireAddOrDelete(table);
  Change(library, table, [&](ListCursor& list) {
    list.cursor->AddNew();
    for (const auto& [field, value] : list.list.presets) list.cursor->Set(field, value);
    for (const auto& [column, value] : values) list.Set(column, value);
    list.cursor->Update();
  });
}

void ChangeLookupEntry(Library& library, LookupTable table, const LookupEntry& seen,
                       const std::map<int, Value>& changes) {
  for (const auto& [column, value] : changes) {
    if (MayChangeLookupColumn(table, column)) continue;
    throw RefusedEntryValue(
        Error(db::kInvalidOperation, "Only whether a driver is installed can be changed here."),
        column);
  }
  Change(library, table, [&](ListCursor& list) {
    list.StandOn(seen);
    list.cursor->Edit();
    for (const auto& [column, value] : changes) list.Set(column, value);
    list.cursor->Update();
  });
}

void DeleteLookupEntry(Library& library, LookupTable table, const LookupEntry& seen) {
  RequireAddOrDelete(table);
  Change(library, table, [&](ListCursor& list) {
    list.StandOn(seen);
    list.cursor->Delete();
  });
}

}  // namespace qv
