#include "platform/database/sqlite/virtual_tables.h"

#include <fmt/format.h>

#include <algorithm>
#include <list>
#include <span>
#include <utility>
#include <vector>

#include "platform/database/engine.h"
#include "platform/database/errors.h"
#include "platform/database/selection.h"
#include "platform/database/sqlite/connection.h"
#include "platform/database/sqlite/declarations.h"
#include "platform/database/sqlite/results.h"
#include "platform/database/sqlite/values.h"
#include "platform/system/text.h"

namespace qv::db {
namespace {

// A table as SQLite sees it. A bookmark is good only for the cursor that gave it, so the outermost
// scan and all writes use the same one; a scan within that scan opens another.
struct VirtualTable : sqlite3_vtab {
  Connection* connection = nullptr;
  Database* database = nullptr;
  std::shared_ptr<Database> other_database;
  std::unique_ptr<Table> owned;
  Table* table = nullptr;
  bool is_being_scanned = false;
};

struct Scan : sqlite3_vtab_cursor {
  std::unique_ptr<Table> owned;
  Table* table = nullptr;
};

VirtualTable& TableOf(sqlite3_vtab* table) { return *static_cast<VirtualTable*>(table); }
Table& CursorOf(sqlite3_vtab_cursor* scan) { return *static_cast<Scan*>(scan)->table; }

template <class Body>
int Guard(sqlite3_vtab* table, const Body& body) {
  return TableOf(table).connection->Guard(body);
}

int Connect(sqlite3* handle, void* data, int, const char* const*, sqlite3_vtab** out, char**) {
  VirtualTable& table = *static_cast<VirtualTable*>(data);
  *out = &table;
  return Guard(&table, [&] {
    std::vector<std::string> columns;
    for (const FieldDef& field : table.table->def().fields) {
      columns.push_back(ColumnDeclaration(field));
    }
    const std::string declaration = fmt::format("CREATE TABLE t ({})", Join(columns, ", "));
    table.connection->Check(sqlite3_declare_vtab(handle, declaration.c_str()));
  });
}

int OpenScan(sqlite3_vtab* base, sqlite3_vtab_cursor** out) {
  return Guard(base, [&] {
    VirtualTable& table = TableOf(base);
    auto scan = std::make_unique<Scan>();
    if (table.is_being_scanned) scan->owned = table.database->OpenTable(table.table->def().name);
    scan->table = scan->owned ? scan->owned.get() : table.table;
    table.is_being_scanned = true;
    *out = scan.release();
  });
}

int CloseScan(sqlite3_vtab_cursor* base) {
  const std::unique_ptr<Scan> scan(static_cast<Scan*>(base));
  if (!scan->owned) TableOf(scan->pVtab).is_being_scanned = false;
  return SQLITE_OK;
}

// A query has no log to tell of a value that its file does not hold readably, so it stops there.
const Value& Readable(const Table& table, int field) {
  for (const UnreadValue& unread : table.unread()) {
    if (unread.field != field) continue;
    throw Error(kCorrupted,
                fmt::format("Field '{}' of table '{}' holds '{}', which can't be read.",
                            table.def().fields[field].name, table.def().name, unread.bytes));
  }
  return table.Get(field);
}

int AnswerColumn(sqlite3_vtab_cursor* scan, sqlite3_context* context, int field) {
  if (sqlite3_vtab_nochange(context)) return SQLITE_OK;
  return Guard(scan->pVtab, [&] { Answer(context, Readable(CursorOf(scan), field)); });
}

// SQLite passes null for a field that an insert does not name, and that field keeps its default.
void Store(Table& table, std::span<sqlite3_value*> values) {
  const bool adding = table.pending() == Table::Pending::kAdd;
  Value value;
  for (int field = 0; field < std::ssize(values); ++field) {
    if (sqlite3_value_nochange(values[field])) continue;
    ReadValue(values[field], table.def().fields[field].type, value);
    if (!adding || !value.IsNull()) table.Set(field, value);
  }
  table.Update();
}

// The arguments are the old bookmark, null for an insert; then, unless it is a delete, the new
// bookmark and the fields.
int Write(sqlite3_vtab* base, int count, sqlite3_value** arguments, sqlite3_int64* /*added*/) {
  return Guard(base, [&] {
    Table& table = *TableOf(base).table;
    if (sqlite3_value_type(arguments[0]) == SQLITE_NULL) {
      table.AddNew();
    } else {
      if (!table.MoveTo(sqlite3_value_int64(arguments[0]))) throw RecordDeleted();
      if (count == 1) return table.Delete();
      table.Edit();
    }
    Store(table, std::span(arguments, count).subspan(2));
  });
}

// Without xCreate, a module is one table of the module's name.
constexpr sqlite3_module kModule = {
    .xConnect = Connect,
    .xBestIndex = [](sqlite3_vtab*, sqlite3_index_info*) { return SQLITE_OK; },
    .xDisconnect = [](sqlite3_vtab*) { return SQLITE_OK; },
    .xOpen = OpenScan,
    .xClose = CloseScan,
    .xFilter =
        [](sqlite3_vtab_cursor* scan, int, const char*, int, sqlite3_value**) {
          return Guard(scan->pVtab, [&] { CursorOf(scan).MoveFirst(); });
        },
    .xNext =
        [](sqlite3_vtab_cursor* scan) {
          return Guard(scan->pVtab, [&] { CursorOf(scan).MoveNext(); });
        },
    .xEof = [](sqlite3_vtab_cursor* scan) { return CursorOf(scan).HasRecord() ? 0 : 1; },
    .xColumn = AnswerColumn,
    .xRowid =
        [](sqlite3_vtab_cursor* scan, sqlite3_int64* bookmark) {
          return Guard(scan->pVtab, [&] { *bookmark = CursorOf(scan).bookmark(); });
        },
    .xUpdate = Write,
};

// An empty SQLite database that shows the tables of one statement.
class Stage {
 public:
  // `first` is an open cursor to use for the first of the tables.
  Stage(Database& database, const Translation& statement, Table* first = nullptr)
      : statement_(statement), connection_(":memory:", SQLITE_OPEN_READWRITE) {
    std::vector<std::string> shown;
    for (const TableUse& use : statement.tables) {
      if (std::ranges::count(shown, AsciiName(use.name)) > 0) continue;
      Show(database, use, shown.empty() ? first : nullptr);
      shown.push_back(AsciiName(use.name));
    }
  }

  Statement Prepare(std::string_view text) { return {connection_, text, statement_.parameters}; }
  int64_t RecordsTouched() const { return sqlite3_changes64(connection_.handle()); }

 private:
  // The names that are one to SQLite, which knows the case of ASCII letters only.
  static std::string AsciiName(std::string name) {
    for (char& c : name)
      c = IsAsciiLetter(static_cast<unsigned char>(c)) ? static_cast<char>(c | 0x20) : c;
    return name;
  }

  void Show(Database& database, const TableUse& use, Table* open) {
    VirtualTable& table = tables_.emplace_back();
    table.connection = &connection_;
    if (!use.file.empty()) {
      table.other_database = database.engine().OpenDatabase({use.file, use.connect});
    }
    table.database = table.other_database ? table.other_database.get() : &database;
    if (!open) table.owned = table.database->OpenTable(use.table);
    table.table = open ? open : table.owned.get();
    connection_.Check(
        sqlite3_create_module(connection_.handle(), use.name.c_str(), &kModule, &table));
  }

  const Translation& statement_;
  std::list<VirtualTable> tables_;  // SQLite points to them until the connection closes
  Connection connection_;
};

}  // namespace

std::unique_ptr<Table> SelectOverTables(Database& database, const Translation& select) {
  if (!select.plain) {
    Stage stage(database, select);
    return TakeSnapshot(stage.Prepare(select.text), "Query");
  }
  return Select(database.OpenTable(select.tables[0].table), *select.plain,
                [&database, select](Table& table) {
                  Stage stage(database, select, &table);
                  return TakeBookmarks(stage.Prepare("SELECT _rowid_ " + select.plain->from));
                });
}

int64_t ExecuteOverTables(Database& database, const Translation& action) {
  Transaction transaction(database.engine());
  int64_t touched = 0;
  {
    Stage stage(database, action);
    stage.Prepare(action.text).Step();
    touched = stage.RecordsTouched();
  }
  transaction.Commit();
  return touched;
}

}  // namespace qv::db
