#include "main/library/library_file.h"

#include <fmt/format.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <set>
#include <string>

#include "main/common/settings.h"
#include "main/library/library_table.h"
#include "main/library/schema.h"
#include "main/library/shipped_rows.h"
#include "platform/database/errors.h"
#include "platform/system/error.h"
#include "platform/system/file.h"
#include "platform/system/text.h"

namespace qv {
namespace {

using DatabasePointer = std::shared_ptr<db::Database>;

void BuildBeside(db::Engine& engine, const Path& file, std::string_view locale,
                 const std::function<void(const DatabasePointer&)>& fill) {
  if (IsFile(file)) throw Error(db::kDatabaseExists, "Database already exists: " + file.text());
  const Path draft = fmt::format("{}.{}.new", Locate(file), getpid());
  try {
    {
      const DatabasePointer database = engine.CreateDatabase(draft, locale);
      db::Transaction transaction(engine);
      fill(database);
      transaction.Commit();
      database->Sync();
    }
    RenameFile(draft, file);
  } catch (const Error&) {
    if (IsFile(draft)) RemoveFile(draft);
    throw;
  }
}

// The tables whose rows belong to no setup.
bool HoldsShippedRows(std::string_view table) {
  return std::set<std::string>{"QVPREFIX",    "QVLASTNAMEPREFIX", "QVSUFFIX",    "QVPARAMETERS",
                               "QVDATATYPES", "QVDRIVERS",        "QVFUNCTIONS", "QVSTATE"}
      .contains(Upper(table));
}

}  // namespace

void CreateLibrary(db::Engine& engine, const Path& file, std::string_view locale) {
  BuildBeside(engine, file, locale, [&](const DatabasePointer& database) {
    for (const db::TableDef& def : schema::AllTables()) database->CreateTable(def);

    LibraryTable(engine, database, schema::Parameters())
        .Add({.version = std::string(kProgramVersion),
              .runtime_title = "Transfer",
              .alias_for_setup = "Setup"});
    LibraryTable(engine, database, schema::Drivers()).AddAll(ShippedDrivers());
    LibraryTable(engine, database, schema::DataTypes()).AddAll(ShippedDataTypes());
    LibraryTable(engine, database, schema::Functions()).AddAll(ShippedFunctions());
    LibraryTable(engine, database, schema::State()).AddAll(ShippedStates());
    LibraryTable(engine, database, schema::Prefix()).AddAll(ShippedPrefixes());
    LibraryTable(engine, database, schema::Suffix()).AddAll(ShippedSuffixes());
    LibraryTable(engine, database, schema::LastNamePrefix()).AddAll(ShippedLastNamePrefixes());
  });
}

void CreateLibraryLike(db::Engine& engine, db::Database& model, const Path& file,
                       std::string_view locale) {
  BuildBeside(engine, file, locale, [&](const DatabasePointer& database) {
    for (const std::string& table : model.TableNames()) {
      if (!StartsWithNoCase(table, "QV")) continue;
      database->ReplaceTable(model.Describe(table), [&](db::Table& fresh) {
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
  } catch (const Error&) {
    return false;
  }
}

}  // namespace qv
