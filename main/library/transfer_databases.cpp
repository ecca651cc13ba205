/*
 * Opens databases for transfers and keeps them in gDatabases, so that later calls can share them.
 * An ODBC source is first sought among the open entries; otherwise the engine opens the database,
 * and it is listed unless the same object is there already. Failures become messages to the user
 * and a null result, with passwords masked in the connect string and in the engine's text.
 */
#include "main/library/transfer_databases.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>
#include <set>

#include "main/common/connect.h"
#include "main/common/engine_errors.h"
#include "main/common/tokens.h"
#include "platform/database/errors.h"
#include "platform/system/error.h"
#include "platform/system/text.h"

namespace qv {
namespace {

// Makes connect strings comparable regardless of case, order and empty items: "ODBC;DSN=Sales;;"
// gives ODBC and DSN=SALES. The items are views into kept, which must therefore outlive the loop.
std::set<std::string> ItemsOf(std::string_view connect) {
  const std::string kept = RemoveDbqItems(connect);
  std::set<std::string> items;
  for (const std::string_view item : ListItems(kept, ";")) {
    if (!item.empty()) items.insert(Upper(item));
  }
  return items;
}

std::string FailureText(std::string_view name, std::string_view connect, const Error& error) {
  if (error.number() == db::kCannotOpen) {
    return fmt::format(
        "{}\rCannot open this database \r\rPlease verify that the correct path and file name are "
        "given.",
        name);
  }
  const std::string driver =
      connect.empty() ? "" : fmt::format("  ({})", db::MaskPasswords(connect));
  return fmt::format("{}{}\rUnable to open database/path.{}{}", name, driver,
                     error.number() == db::kReservedError ? "\r\r" : " ",
                     db::MaskPasswords(InnerEngineError(error).what()));
}

}  // namespace

std::shared_ptr<db::Database> TransferDatabases::OpenDatabase(std::string_view name,
                                                              std::string_view connect,
                                                              Messages messages) {
  // Tested before the name, so text files and worksheets give null without a message even when the
  // name is empty.
  if (IsExternalConnect(connect)) return nullptr;
  if (name.empty()) {
    services_.user.ShowMessage("Error: Database not specified.", Icon::kExclamation, "Error");
    return nullptr;
  }
  if (IsOdbcConnect(connect)) {
    if (auto connection = FindConnection(name, connect)) return connection;
  }
  try {
    // The engine knows a file that is open already, however its name is spelt.
    auto database = services_.engine.OpenDatabase({std::string(name), std::string(connect)});
    // Compares the pointers, so a file opened under two spellings keeps one entry, with the name
    // it was first opened by.
    if (std::ranges::count(gDatabases, database, &Entry::database) == 0) {
      gDatabases.push_back({std::string(name), std::string(connect), database});
    }
    return database;
  } catch (const Error& error) {
    // A quiet call still reports a database that cannot be opened at all.
    if (messages == Messages::kShow || error.number() == db::kCannotOpen) {
      services_.user.ShowMessage(FailureText(name, connect, error), Icon::kExclamation, "Error");
    }
    return nullptr;
  }
}

void TransferDatabases::SyncAll() {
  std::exception_ptr failure;
  for (const Entry& entry : gDatabases) {
    try {
      entry.database->Sync();
    } catch (const Error&) {
      // Only the first failure is kept; the loop goes on so that one bad database does not keep
      // the others from being synced.
      if (!failure) failure = std::current_exception();
    }
  }
  if (failure) std::rethrow_exception(failure);
}

std::shared_ptr<db::Database> TransferDatabases::FindConnection(std::string_view name,
                                                                std::string_view connect) const {
  const std::set<std::string> wanted = ItemsOf(connect);
  for (const Entry& entry : gDatabases) {
    // The open connection may have more items than are wanted, but not fewer: one with DSN and UID
    // serves a request for the DSN alone, not the reverse. The sets are sorted, as includes
    // requires.
    if (EqualsNoCase(entry.name, name) && std::ranges::includes(ItemsOf(entry.connect), wanted)) {
      return entry.database;
    }
  }
  return nullptr;
}

}  // namespace qv
