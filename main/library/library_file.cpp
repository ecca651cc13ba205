/*
 * Builds library files, restores tables that a library has lost, and tells a library from other
 * files. CreateLibrary and CreateLibraryLike differ only in how they fill the file: both hand a
 * callback to BuildBeside, which works on a draft next to the final name and renames it when it is
 * committed and synced. CompleteLibrary instead works in the existing file, within one
 * transaction. IsLibrary decides by the engine's error number whether a failure describes the file
 * or only the moment.
 */
#include "main/library/library_file.h"

#include <fmt/format.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "main/common/settings.h"
#include "main/library/library_table.h"
#include "main/library/library_writes.h"
#include "main/library/schema.h"
#include "main/library/shipped_rows.h"
#include "platform/database/errors.h"
#include "platform/system/error.h"
#include "platform/system/file.h"
#include "platform/system/text.h"

namespace qv {
namespace {

using DatabasePointer = std::shared_ptr<db::Database>;

// A draft is named for the process that builds it, and the engine's own files lie beside it. One
// whose process has gone was left by a kill.
bool IsAbandonedDraft(std::string_view entry, std::string_view file) {
  // For the file "lib.qv" the entry "lib.qv.4711.new-wal" leaves "4711.new-wal" as the rest: the
  // digits before ".new" are the process and "-wal" is the companion. An entry that strays from
  // this pattern is never taken for a draft.
  if (!entry.starts_with(file) || !entry.substr(file.size()).starts_with('.')) return false;
  const std::string_view rest = entry.substr(file.size() + 1);
  const size_t end = rest.find(".new");
  if (end == 0 || end == rest.npos ||
      rest.substr(0, end).find_first_not_of("0123456789") != rest.npos)
    return false;
  const std::string_view companion = rest.substr(end + 4);
  // These are the endings that SQLite gives to its write-ahead log, its shared memory and its
  // rollback journal.
  if (!companion.empty() && companion != "-wal" && companion != "-shm" && companion != "-journal")
    return false;
  const pid_t builder = std::stoi(std::string(rest.substr(0, end)));
  // Signal 0 sends nothing and only asks whether the process exists. Only ESRCH means that it is
  // gone; a process of another user fails with EPERM, and its draft must stay because it may still
  // be being built.
  return kill(builder, 0) != 0 && errno == ESRCH;
}

void RemoveAbandonedDrafts(const Path& file) {
  const Path directory = file.Parent();
  for (const std::string& entry : ListFiles(directory)) {
    if (IsAbandonedDraft(entry, file.FileName())) RemoveFile(directory / entry);
  }
}

void BuildBeside(db::Engine& engine, const Path& file, std::string_view locale,
                 const std::function<void(const DatabasePointer&)>& fill) {
  if (IsFile(file)) throw Error(db::kDatabaseExists, "Database already exists: " + file.text());
  RemoveAbandonedDrafts(Locate(file));
  // The process number in the name keeps two programs that build the same library at once from
  // writing into one draft.
  const Path draft = fmt::format("{}.{}.new", Locate(file), getpid());
  try {
    {
      // The inner block ends the transaction and lets go of the database before the rename, so
      // that the file is not moved while it is still open here.
      const DatabasePointer database = engine.CreateDatabase(draft, locale);
      db::Transaction transaction(engine);
      fill(database);
      transaction.Commit();
      // The contents go to the disk before the file gets its final name; otherwise a power cut
      // could leave that name on an incomplete library.
      database->Sync();
    }
    RenameFile(draft, file);
  } catch (const Error&) {
    // The draft may not exist yet when creating it was what failed. One that stays behind after a
    // kill is removed by a later build of the same file.
    if (IsFile(draft)) RemoveFile(draft);
    throw;
  }
}

// The tables whose rows belong to no setup.
bool HoldsShippedRows(std::string_view table) {
  // QVPARAMETERS is among them, so a library made like another also takes over its id counters and
  // goes on counting from there.
  return std::set<std::string>{"QVPREFIX",    "QVLASTNAMEPREFIX", "QVSUFFIX",    "QVPARAMETERS",
                               "QVDATATYPES", "QVDRIVERS",        "QVFUNCTIONS", "QVSTATE"}
      .contains(Upper(table));
}

template <class Row>
void AddRows(db::Engine& engine, const DatabasePointer& database, const TableSchema<Row>& table,
             const std::vector<Row>& rows) {
  LibraryWrites::TableOf(engine, database, table).AddAll(rows);
}

// A new library holds these; the other tables only hold the rows of setups.
void AddShippedRows(db::Engine& engine, const DatabasePointer& database, std::string_view table) {
  // Names are compared without regard to case. A table that matches none of the branches below
  // gets no rows and stays empty.
  const auto is = [&](const auto& schema) { return EqualsNoCase(table, schema.def.name); };
  if (is(schema::Parameters())) {
    AddRows(engine, database, schema::Parameters(),
            {{.version = std::string(kProgramVersion),
              .runtime_title = "Transfer",
              .alias_for_setup = "Setup"}});
  } else if (is(schema::Drivers())) {
    AddRows(engine, database, schema::Drivers(), ShippedDrivers());
  } else if (is(schema::DataTypes())) {
    AddRows(engine, database, schema::DataTypes(), ShippedDataTypes());
  } else if (is(schema::Functions())) {
    AddRows(engine, database, schema::Functions(), ShippedFunctions());
  } else if (is(schema::State())) {
    AddRows(engine, database, schema::State(), ShippedStates());
  } else if (is(schema::Prefix())) {
    AddRows(engine, database, schema::Prefix(), ShippedPrefixes());
  } else if (is(schema::Suffix())) {
    AddRows(engine, database, schema::Suffix(), ShippedSuffixes());
  } else if (is(schema::LastNamePrefix())) {
    AddRows(engine, database, schema::LastNamePrefix(), ShippedLastNamePrefixes());
  }
}

// A library from before the data dictionary options gets their table from its upgrade, which
// changes the table of tables at the same time.
bool IsMadeByUpgrade(db::Database& database, std::string_view table) {
  // The missing Wks_Range column is the sign of an old library. Where qvTables itself is gone
  // there is no such sign, and the answer is false, so CompleteLibrary makes the extras table.
  return EqualsNoCase(table, schema::DictTableExtras().def.name) && database.HasTable("qvTables") &&
         !database.Describe("qvTables").FindField("Wks_Range");
}

// What the engine says of a file that is there and was read, or of one that is not there. Any other
// failure (a lock, a disk error, a file that may not be read) says nothing of what the file is.
bool SaysNotALibrary(const Error& error) {
  switch (error.number()) {
    case db::kDatabaseNotFound:
    case db::kInvalidPath:
    case db::kCorrupted:
    // This one comes from a sound database that merely has no table of setups.
    case db::kTableNotFound:
      return true;
    default:
      return false;
  }
}

}  // namespace

void CreateLibrary(db::Engine& engine, const Path& file, std::string_view locale) {
  BuildBeside(engine, file, locale, [&](const DatabasePointer& database) {
    for (const db::TableDef& def : schema::AllTables()) {
      database->CreateTable(def);
      // The rows go in right after their table is made, since adding them opens it. All of it lies
      // in the transaction of BuildBeside.
      AddShippedRows(engine, database, def.name);
    }
  });
}

std::vector<std::string> CompleteLibrary(db::Engine& engine, const Path& file) {
  const DatabasePointer database = engine.OpenDatabase({.name = file.text()});
  std::vector<std::string> made;
  {
    db::Transaction transaction(engine);
    for (const db::TableDef& def : schema::AllTables()) {
      // A table that is there is left alone even when it is empty; shipped rows are added only to
      // a table made here.
      if (database->HasTable(def.name) || IsMadeByUpgrade(*database, def.name)) continue;
      database->CreateTable(def);
      AddShippedRows(engine, database, def.name);
      made.push_back(def.name);
    }
    transaction.Commit();
  }
  // The commit alone does not wait for the disk, so the names are answered only after this has
  // succeeded.
  database->Sync();
  return made;
}

void CreateLibraryLike(db::Engine& engine, db::Database& model, const Path& file,
                       std::string_view locale) {
  BuildBeside(engine, file, locale, [&](const DatabasePointer& database) {
    for (const std::string& table : model.TableNames()) {
      if (!StartsWithNoCase(table, "QV")) continue;
      database->ReplaceTable(model.Describe(table), [&](db::Table& fresh) {
        // The other tables are made with the model's structure but stay empty, because their rows
        // belong to setups.
        if (HoldsShippedRows(table)) db::CopyRecords(*model.OpenTable(table), fresh);
      });
    }
  });
}

bool IsLibrary(db::Engine& engine, const Path& file) {
  try {
    const DatabasePointer database = engine.OpenDatabase({.name = file.text()});
    database->OpenTable(schema::SetupHeader().def.name);
    return true;
  } catch (const Error& error) {
    if (SaysNotALibrary(error)) return false;
    throw;
  }
}

}  // namespace qv
