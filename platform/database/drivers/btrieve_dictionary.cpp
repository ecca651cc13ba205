/*
 * Offers a Btrieve dictionary as calls that answer a status number, on top of an engine that
 * throws. The DDL functions run their work inside StatusOf, which turns an Error into its number.
 * CreateDataDictionary and OpenBtrieveDatabase let errors through as exceptions.
 */
#include "platform/database/drivers/btrieve_dictionary.h"

#include <fmt/format.h>

#include <functional>
#include <utility>

#include "platform/database/errors.h"
#include "platform/database/sqlite/sqlite_database.h"
#include "platform/system/error.h"

namespace qv::db {
namespace {

// Exceptions other than Error pass through to the caller.
int StatusOf(const std::function<void()>& call) {
  try {
    call();
    return 0;
  } catch (const Error& error) {
    return error.number();
  }
}

}  // namespace

int DDLOpenDataDictionary(Engine& engine, const Path& directory, DataDictionary& dictionary) {
  return StatusOf([&] {
    // Assigned after a successful open, so a failure leaves the caller's dictionary as it was.
    dictionary =
        engine.OpenDatabase({(directory / kBtrieveDictionaryFile).text(), kBtrieveConnect});
  });
}

int DDLDropTable(const DataDictionary& dictionary, std::string_view table) {
  return dictionary ? StatusOf([&] { dictionary->DeleteTable(table); }) : kInvalidArgument;
}

int DDLCloseDataDictionary(DataDictionary& dictionary) {
  if (!dictionary) return kInvalidArgument;
  // The caller's pointer is emptied before Sync runs, so it is given up even when Sync fails.
  // Other copies of the shared pointer keep the database open.
  return StatusOf([&] { std::exchange(dictionary, nullptr)->Sync(); });
}

void CreateDataDictionary(Engine& engine, const Path& directory) {
  engine.CreateDatabase(directory / kBtrieveDictionaryFile);
}

std::unique_ptr<Database> OpenBtrieveDatabase(const OpenRequest& request) {
  try {
    return OpenSqliteDatabase(request);
  } catch (const Error& error) {
    // Corruption here means content that is not in the engine's format; other errors keep their
    // own number.
    if (error.number() != kCorrupted) throw;
    throw Error(kUnexpectedFormat,
                fmt::format("'{}' isn't in the expected format. Files of the Btrieve record "
                            "manager are not read.",
                            request.name));
  }
}

}  // namespace qv::db
