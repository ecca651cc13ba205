/*
 * Writes changes to table rows through Writable(), the library's write access. Most setters share
 * one helper that picks rows by table_id and hands them to a lambda, while a directory move picks
 * them by database name and so can reach several setups. Storing a structure opens a transaction
 * of its own, since it may write both the table row and its fields.
 */
#include "main/library/table_changes.h"

#include <functional>
#include <string>

#include "main/common/file_names.h"
#include "main/library/field_rows.h"
#include "main/library/library_writes.h"

namespace qv {
namespace {

void ChangeTable(Library& library, std::string_view table_id,
                 const std::function<void(TableRow&)>& change) {
  Writable(library).tblTables.Change({{&TableRow::table_id, table_id}}, change);
}

}  // namespace

void SetTableExpanded(Library& library, std::string_view table_id, bool expanded) {
  ChangeTable(library, table_id, [&](TableRow& row) { row.expanded = expanded; });
}

void MoveDatabaseDirectory(Library& library, std::string_view from, std::string_view to) {
  Writable(library).tblTables.Change({{&TableRow::database_name, from}}, [&](TableRow& table) {
    table.database_name = std::string(to);
  });
}

void StampVerified(Library& library, std::string_view table_id, std::string_view stamp) {
  ChangeTable(library, table_id, [&](TableRow& row) { row.last_verified = std::string(stamp); });
}

void RelocateTable(Library& library, std::string_view table_id, const TableLocation& place,
                   bool alias_from_name) {
  ChangeTable(library, table_id, [&](TableRow& row) {
    row.real_name = place.name;
    // A place named "in.txt" gives the table name "in"; real_name, and the alias if asked for,
    // keep "in.txt".
    row.table_name = StripExtension(place.name);
    row.database_name = place.database;
    row.database_connect = place.connect;
    if (alias_from_name) row.table_alias = place.name;
  });
}

void StoreTableQuery(Library& library, std::string_view table_id, std::string_view condition_id) {
  ChangeTable(library, table_id,
              [&](TableRow& row) { row.condition_id = std::string(condition_id); });
}

void StoreDeleteAfterUpdate(Library& library, std::string_view table_id, bool wanted) {
  ChangeTable(library, table_id, [&](TableRow& row) { row.delete_after_update = wanted; });
}

void SaveTable(Library& library, const TableRow& table) { Writable(library).tblTables.Save(table); }

void StoreTableDefinition(Library& library, TableRow table,
                          const std::optional<std::vector<FieldRow>>& fields) {
  db::Transaction transaction(library.services().engine);
  if (const std::optional<TableRow> stored = library.FindTable(table.table_id)) {
    // The stored row's bookmark replaces the caller's, so that Save() writes over that row.
    table.bookmark = stored->bookmark;
    Writable(library).tblTables.Save(table);
  } else {
    Writable(library).tblTables.Add(table);
  }
  // Without a value the stored fields stay as they are; an empty list is still a value and is
  // passed on.
  if (fields) ReplacePhysicalFields(library, table, *fields);
  transaction.Commit();
}

void PurgeDeletedTables(Library& library) {
  for (const TableRow& table : library.tblDeletedTables.All()) {
    // Rows without a table id stay in the table.
    if (!table.table_id.empty()) Writable(library).tblDeletedTables.Delete(table);
  }
}

}  // namespace qv
