#include "platform/database/sqlite/sqlite_database.h"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <utility>

#include "platform/database/errors.h"
#include "platform/database/selection.h"
#include "platform/database/sql/translator.h"
#include "platform/database/sqlite/declarations.h"
#include "platform/database/sqlite/layout.h"
#include "platform/database/sqlite/results.h"
#include "platform/database/sqlite/session.h"
#include "platform/database/sqlite/sqlite_table.h"
#include "platform/database/sqlite/virtual_tables.h"
#include "platform/system/file.h"
#include "platform/system/guards.h"
#include "platform/system/text.h"

namespace qv::db {
namespace {

constexpr int kLockedByAnotherUser = 8182;  // an inner number of kReservedError
constexpr char kUseWriteAheadLog[] = "PRAGMA journal_mode = WAL";

// SQLite reads a file that has a log only if it may make one beside it. Where it may not, and there
// is none, nobody is writing, and the file can be read as it lies.
bool IsOnReadOnlyMedium(const std::string& file) {
  return access(Path(file).Parent().text().c_str(), W_OK) != 0 && !IsFile(file + "-wal");
}

std::string ImmutableUri(std::string_view file) {
  std::string uri = "file:";
  for (const char c : file) {
    uri += c == '%' || c == '?' || c == '#' ? fmt::format("%{:02x}", c) : std::string(1, c);
  }
  return uri + "?immutable=1";
}

class SqliteDatabase final : public Database {
 public:
  SqliteDatabase(const std::string& file, int open_flags, const OpenRequest& request)
      : session_(file, open_flags), schema_version_(connection(), "PRAGMA schema_version") {
    if (request.read_only) session_.RefuseWrites();
    if (request.exclusive && !session_.read_only()) session_.LockExclusively();
  }

  std::vector<std::string> TableNames() override {
    KnownSchema& known = Known();
    if (known.table_names) return *known.table_names;
    Statement tables(connection(),
                     "SELECT name FROM sqlite_schema WHERE type IN ('table', 'view') "
                     "AND name NOT LIKE 'sqlite!_%' ESCAPE '!' ORDER BY name COLLATE NOCASE");
    std::vector<std::string> names;
    while (tables.Step()) names.push_back(tables.Text(0));
    if (MayKeep()) known.table_names = names;
    return names;
  }

  TableDef Describe(std::string_view table) override { return LayoutOf(table).def; }

  std::optional<DateTime> LastUpdated(std::string_view table) override {
    return StructureStamp(Describe(table));
  }

  std::unique_ptr<Table> OpenTable(std::string_view table) override {
    Layout layout = LayoutOf(table);
    if (!layout.is_view) return OpenSqliteTable(session_, std::move(layout));
    return TakeSnapshot({connection(), "SELECT * FROM " + layout.name}, layout.def.name);
  }

  std::unique_ptr<Table> OpenRecordset(const Sql& select) override {
    const Translation query = TranslateForSqlite(select, Verb::kSelect);
    if (query.UsesOtherDatabases()) return SelectOverTables(*this, query);
    if (query.plain) {
      Layout layout = LayoutOf(query.tables[0].table);
      if (layout.has_rowid) return SelectByRowid(std::move(layout), *query.plain, query);
      if (!layout.is_view) return SelectOverTables(*this, query);
    }
    return TakeSnapshot({connection(), query.text, query.parameters},
                        query.plain ? query.tables[0].table : "Query");
  }

  // SQLite itself would store any value in any column.
  int64_t Execute(const Sql& action) override {
    return ExecuteOverTables(*this, TranslateForSqlite(action, Verb::kAction));
  }

  void ReplaceTable(const TableDef& def, const TableFiller& fill) override {
    CheckDefinition(def);
    if (StartsWithNoCase(def.name, "sqlite_")) {
      throw Error(kInvalidName, fmt::format("'{}' isn't a valid name.", def.name));
    }
    Atomically([&] {
      const std::optional<std::string> old = FindTable(def.name);
      const std::string fresh = old ? def.name + " (new)" : def.name;
      connection().Run(CreateTableStatements(def, fresh));
      fill(*OpenTable(fresh));
      if (old) {
        DeleteTable(*old);
        connection().Run(
            fmt::format("ALTER TABLE {} RENAME TO {}", SqliteName(fresh), SqliteName(def.name)));
      }
      connection().Run(CreateIndexStatements(def));
    });
  }

  void DeleteTable(std::string_view table) override {
    const Layout layout = LayoutOf(table);
    if (!session_.StateOf(layout.def.name).cursors.empty()) throw TableInUse(layout.def.name);
    session_.BeforeWrite();
    session_.FreeLocks();  // SQLite drops nothing while any statement is under way
    connection().Run(fmt::format("DROP {} {}", layout.is_view ? "VIEW" : "TABLE", layout.name));
  }

  void EmptyTable(std::string_view table) override {
    const Layout layout = LayoutOf(table);
    if (layout.is_view) throw ReadOnly(layout.def.name);
    TableState& state = session_.StateOf(layout.def.name);
    session_.BeforeWrite();
    session_.Wrote(state);
    if (layout.has_rowid && !state.cursors.empty()) {
      state.highest_erased = std::max(state.highest_erased, HighestRowid(connection(), layout));
    }
    connection().Run("DELETE FROM " + layout.name);
    ++state.revision;
  }

  void Sync() override { session_.Sync(); }
  void CopyLogBack() override { session_.CopyLogBack(); }
  void SyncRecords() override { session_.SyncRecords(); }

  std::optional<std::string> MovedFile() override {
    int moved = 0;
    sqlite3_file_control(connection().handle(), "main", SQLITE_FCNTL_HAS_MOVED, &moved);
    if (moved == 0) return std::nullopt;
    return sqlite3_db_filename(connection().handle(), "main");
  }

 private:
  void Begin() override { session_.Begin(); }
  void Commit() override { session_.Commit(); }
  void Rollback() override { session_.Rollback(); }
  void FreeLocks() override { session_.FreeLocks(); }

  Connection& connection() { return session_.connection(); }

  Layout LayoutOf(std::string_view table) {
    const std::optional<std::string> name = FindTable(table);
    if (!name) throw TableNotFound(table);
    KnownSchema& known = known_;  // FindTable has just brought it up to the schema's version
    if (const auto kept = known.layouts.find(*name); kept != known.layouts.end()) {
      return kept->second;
    }
    Layout layout = ReadLayout(connection(), *name);
    if (MayKeep()) known.layouts.emplace(*name, layout);
    return layout;
  }

  // The names and layouts of the tables, read once for each version of the file's schema. SQLite
  // counts every change of a schema in the file's header, whichever connection made it, and reads
  // the count anew for each statement; that is how it knows its own parsed schema to be stale, and
  // how this copy knows it.
  struct KnownSchema {
    int64_t version = -1;
    std::optional<std::vector<std::string>> table_names;
    std::map<std::string, Layout, std::less<>> layouts;
  };

  KnownSchema& Known() {
    const bool read = schema_version_.Step();
    const int64_t version = read ? schema_version_.Integer(0) : -1;
    schema_version_.Reset();  // so that it holds no lock
    if (version != known_.version) known_ = {.version = version};
    return known_;
  }

  // Within a transaction of SQLite's the count may be our own change's, which a rollback takes back
  // together with the count. Another program's next change would then bring the same count again.
  bool MayKeep() { return sqlite3_get_autocommit(connection().handle()) != 0; }

  // `plain` is the query's own plain form.
  std::unique_ptr<Table> SelectByRowid(Layout layout, const PlainSelect& plain,
                                       const Translation& query) {
    const std::string text = fmt::format("SELECT {0} {1}{2} {0}", KeyColumns(layout), plain.from,
                                         plain.ordered ? "," : " ORDER BY");
    return Select(OpenSqliteTable(session_, std::move(layout)), plain,
                  [this, text, parameters = query.parameters](Table&) {
                    return TakeBookmarks({connection(), text, parameters});
                  });
  }

  void Atomically(const std::function<void()>& change) {
    Begin();
    try {
      session_.BeforeWrite();
      change();
      Commit();
    } catch (...) {
      Rollback();
      throw;
    }
  }

  Session session_;
  Statement schema_version_;
  KnownSchema known_;
};

void RequireDirectory(const Path& file) {
  if (!IsDirectory(Path(Locate(file)).Parent())) {
    throw Error(kInvalidPath, fmt::format("'{}' isn't a valid path.", file.text()));
  }
}

void MakeNewFile(const Path& file, const std::function<void(const std::string& name)>& make) {
  RequireDirectory(file);
  if (IsFile(file) || IsDirectory(file)) {
    throw Error(kDatabaseExists, fmt::format("Database '{}' already exists.", file.text()));
  }
  const std::string name = Locate(file);
  ScopeExit remove([&] { std::remove(name.c_str()); });
  make(name);
  Connection(name, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE).Run(kUseWriteAheadLog);
  remove.Dismiss();
}

}  // namespace

std::string LocateDatabase(const Path& file) {
  RequireDirectory(file);
  if (IsDirectory(file))
    throw Error(kCannotOpen, fmt::format("Couldn't open file '{}'.", file.text()));
  if (!IsFile(file))
    throw Error(kDatabaseNotFound, fmt::format("Couldn't find file '{}'.", file.text()));
  return Locate(file);
}

std::unique_ptr<Database> OpenSqliteDatabase(const OpenRequest& request) {
  const std::string file = LocateDatabase(request.name);
  try {
    // Even a reader opens for writing where it can, or it would leave the log's files behind.
    return std::make_unique<SqliteDatabase>(file, SQLITE_OPEN_READWRITE, request);
  } catch (const Error& error) {
    if (error.number() == kRecordLocked) {
      throw Error(kReservedError,
                  fmt::format("Reserved error (-{}); '{}' is opened exclusively by another user.",
                              kLockedByAnotherUser, file));
    }
    if (error.number() == kCorrupted || !IsOnReadOnlyMedium(file)) throw;
  }
  return std::make_unique<SqliteDatabase>(ImmutableUri(file),
                                          SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, request);
}

void CreateSqliteFile(const Path& file) {
  MakeNewFile(file, [](const std::string&) {});
}

void CompactSqliteFile(const Path& file, const Path& new_file) {
  Session old(LocateDatabase(file), SQLITE_OPEN_READWRITE);
  MakeNewFile(new_file, [&](const std::string& name) {
    Statement(old.connection(), "VACUUM INTO ?", {name}).Step();
    CopyPermissions(file, name);
    File(name, File::Mode::kUpdate).Sync();
  });
}

}  // namespace qv::db
