/*
 * Checks the database and table that a user has named, and offers to create or replace what is
 * needed. Steps either return or show a message and throw Abandoned; the two outer calls run them
 * inside Attempt and answer an empty optional when they do not finish. A database is checked by
 * opening it, and a table to be read likewise. For an export, a missing table is only agreed upon
 * here, while an existing one is kept as a base or deleted at once.
 */
#include "main/tables/opening/name_checks.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "main/common/file_names.h"
#include "main/tables/opening/file_types.h"
#include "main/tables/opening/stored_tables.h"
#include "main/tables/opening/upper_case_path.h"
#include "platform/database/connect_string.h"
#include "platform/database/drivers/btrieve_dictionary.h"
#include "platform/database/errors.h"
#include "platform/database/table_kinds.h"
#include "platform/system/file.h"
#include "platform/system/text.h"

namespace qv {
namespace {

// The steps below throw Abandoned when the user has declined or has been told what is wrong.

[[noreturn]] void Refuse(User& user, std::string text, Icon icon = Icon::kStop,
                         std::string title = "Notice") {
  user.ShowMessage(std::move(text), icon, std::move(title));
  throw Abandoned();
}

void RequireYes(User& user, std::string question, std::string title) {
  if (!user.Confirm(std::move(question), std::move(title))) throw Abandoned();
}

// Databases.

void ProvideDirectory(User& user, const std::string& path) {
  if (IsDirectory(path)) return;
  // A relative path is refused before the question, so the user is not asked about a directory
  // that will not be made.
  if (!Path(path).IsAbsolute()) Refuse(user, "Path is invalid. Please specify a drive letter.");
  RequireYes(user,
             fmt::format("Database Path '{}' does not exist. Should I create the directory?", path),
             "Notice");
  try {
    MakeDirectories(path);
  } catch (const Error& error) {
    Refuse(user, error.what());
  }
}

std::string WithMaskExtension(const std::string& path, const DriverRow& driver) {
  // A name with a period is taken to have its extension already.
  if (Contains(Path(path).FileName(), ".")) return path;
  const std::string_view masks = driver.default_mask;
  // Only the first mask counts, without its asterisk: "C:\data\orders" with "*.mdb;*.old" becomes
  // "C:\data\orders.mdb".
  const std::string file = path + std::string(Mid(masks.substr(0, masks.find(';')), 1));
  // A data source may be a configured one, which is no file.
  return db::KindOf(driver.driver_connect).is_server() && !IsFile(file) ? path : file;
}

void ProvideFile(Services& services, const std::string& path, const DriverRow& driver, bool ask) {
  // A server's database is not created from here, so a name without a file passes and is left to
  // ProveDatabase.
  if (IsFile(path) || db::KindOf(driver.driver_connect).is_server()) return;
  const bool btrieve = db::KindOf(driver.driver_connect).defined_in_dictionary;
  // The dictionary question comes even when `ask` is false. For other drivers a false `ask` means
  // that the file is created without a question.
  if (btrieve) {
    RequireYes(services.user, fmt::format("Database '{}' does not exist. Create DDF file?", path),
               "Question");
  } else if (ask) {
    RequireYes(services.user, ShownPath(path) + "\rCannot find database.  Should I create it? ",
               "Question");
  }
  try {
    if (btrieve) {
      // The path names a file of the dictionary, but the dictionary is made for a directory, hence
      // the parent.
      db::CreateDataDictionary(services.engine, Path(path).Parent());
    } else {
      services.engine.CreateDatabase(path, services.settings.gDbLanguage);
    }
  } catch (const Error& error) {
    Refuse(services.user, fmt::format("Unable to create database '{}'\r{}", path, error.what()));
  }
}

void ProveDatabase(Services& services, const std::string& path, const DriverRow& driver) {
  try {
    // Only success or failure matters; the opened database is not kept here.
    services.engine.OpenDatabase({.name = path, .connect = driver.driver_connect});
  } catch (const Error& error) {
    if (error.number() == db::kDriverNotInstalled) {
      Refuse(services.user, driver.driver_name +
                                " driver was not found or has not been installed.  I am unable to "
                                "open database. (Error: 3170 Uninstallable ISAM)");
    }
    // Passwords are masked because the engine's message goes on the screen.
    Refuse(services.user, fmt::format("{}\rUnable to open this database.  (Error: {})", path,
                                      db::MaskPasswords(error.what())));
  }
}

void RememberDirectory(Library& library, const std::string& path, const DriverRow& driver) {
  // Where the directory is itself the database it is remembered as it is, otherwise the one that
  // holds the file.
  const std::string directory = driver.use_dir_for_db ? path : Path(path).Parent().text();
  library.RememberDirectory(driver.driver_name, directory);
}

// Tables.

bool DosCanStore(std::string_view name) {
  // Taken as unsigned, bytes above 127 are not below the space and pass. So do spaces, asterisks
  // and backslashes, which VerifyTableFileName refuses for tables.
  const auto is_forbidden = [](unsigned char c) {
    return c < ' ' || std::string_view("\"+,/:;<=>?[]|").find(c) != std::string_view::npos;
  };
  // At most one period, not in front, with up to three characters after it: "A.DBF" and "A" pass,
  // ".DBF", "A.B.C" and "A.DBASE" do not. With no period both searches give npos and so agree.
  const size_t dot = name.find('.');
  return std::ranges::none_of(name, is_forbidden) && dot != 0 && dot == name.rfind('.') &&
         (dot == name.npos || Length(name.substr(dot + 1)) <= 3);
}

void RequireDosName(User& user, const TableLocation& table) {
  if (!VerifyTableFileName(user, table.database, table.name)) throw Abandoned();
}

void ProveTable(OpenTables& tables, const TableLocation& table) {
  // Tables outside the engine are not opened here.
  if (!table.kind().in_engine) return;
  try {
    tables.DatabaseOf(table)->OpenTable(EngineName(table));
  } catch (const Error& error) {
    Refuse(tables.services().user, fmt::format("Could not open table '{}'.  (Error: {}- {})",
                                               table.name, error.number(), error.what()));
  }
}

// True when the export is to keep the table's structure; otherwise the table has been deleted.
bool SettleExistingDestination(OpenTables& tables, const TableLocation& table) {
  User& user = tables.services().user;
  // With a setup id in the run, the only choice is to overwrite or to stop; keeping the structure
  // is not offered.
  if (!tables.services().run.gRunSetupId.empty()) {
    RequireYes(user, fmt::format("Overwrite existing destination table '{}'?", table.name),
               "Confirm");
  } else {
    const std::string_view note =
        !table.kind().in_engine
            ? ""
            : "(Note: You will NOT be allowed to change the destinaton structure, but any existing "
              "indexes will be preserved)";
    // Yes keeps the file and its structure. No does not cancel but leads to the question about
    // deleting, and only a second No abandons the check.
    if (user.Confirm(
            fmt::format("{}\rFile already exists.  Base exported file on this EXISTING file?\r\r{}",
                        ShownPath(FilePath(table)), note))) {
      return true;
    }
    RequireYes(
        user,
        fmt::format("Existing destination table '{}' will now be deleted. Continue?", table.name),
        "Confirm");
  }
  // A failed deletion abandons too, so false is answered only after the table is gone.
  if (!dvTableDelete(tables, table)) throw Abandoned();
  return false;
}

VerifiedTable CheckTable(OpenTables& tables, const TableLocation& table, const DriverRow& driver,
                         bool create) {
  User& user = tables.services().user;
  // For a directory database the table is a file and its name must suit DOS; elsewhere only a
  // period is refused.
  if (driver.use_dir_for_db) {
    RequireDosName(user, table);
  } else if (Contains(table.name, ".")) {
    // What follows it would be taken for an extension, and another table read or replaced.
    Refuse(user, "Table name is invalid.  It must not contain a period.");
  }
  // The same split decides existence: the file itself, or the database's own list of tables.
  const bool exists = driver.use_dir_for_db ? IsFile(FilePath(table))
                                            : tables.DatabaseOf(table)->HasTable(EngineName(table));
  VerifiedTable verified = {.name = table.name, .create = create};
  if (!exists) {
    const std::string missing = ShownPath(FilePath(table)) + "\rCannot find file.\r\r";
    // A table to be read must exist. One to be created may be missing if the user agrees, and
    // nothing is made yet.
    if (!create) Refuse(user, missing + "Please verify that path and file name are correct.");
    RequireYes(user, missing + "Create it when export begins?", "Notice");
  } else if (create) {
    verified.existing_destination = SettleExistingDestination(tables, table);
  } else {
    ProveTable(tables, table);
  }
  return verified;
}

}  // namespace

std::string AddExtension(std::string_view name, const DriverRow& driver) {
  // "ORDERS" with the extension "DBF" becomes "ORDERS.DBF"; "ORDERS.OLD" and an empty name stay as
  // they are.
  if (name.empty() || driver.table_extension.empty() || Contains(Path(name).FileName(), ".")) {
    return std::string(name);
  }
  return fmt::format("{}.{}", name, driver.table_extension);
}

std::string StoredTableName(const std::string& database, std::string_view name,
                            const DriverRow& driver) {
  // A foreign extension is replaced only for a directory driver with a single mask: with "*.DBF"
  // and the extension "DBF", "orders.txt" is stored as "ORDERS.DBF". With several masks the typed
  // extension may be a valid one and stays.
  const bool keeps_extension = Contains(driver.default_mask, ";") || !driver.use_dir_for_db ||
                               MatchesMasks(name, driver.default_mask);
  const std::string full_name =
      AddExtension(keeps_extension ? std::string(name) : StripExtension(name), driver);
  const Path file = Path(database) / full_name;
  // The name is tested before the disk is asked, so a name with forbidden characters is not looked
  // up. For a file that exists the name comes from UpperCasePath, otherwise from plain upper case.
  const bool is_file = driver.use_dir_for_db && DosCanStore(full_name) && IsFile(file);
  return is_file ? Path(UpperCasePath(file)).FileName() : Upper(full_name);
}

bool VerifyFileName(User& user, std::string_view name) {
  if (DosCanStore(name)) return true;
  user.ShowMessage(fmt::format("{}\rNot a valid DOS file name.\r\rPlease remove any special "
                               "characters, spaces or symbols.",
                               name),
                   Icon::kExclamation, "File Name Error");
  return false;
}

bool VerifyTableFileName(User& user, const Path& directory, std::string_view name) {
  if (!VerifyFileName(user, name)) return false;
  const Path file = directory / name;
  // Counted up to the first period, or over the whole name without one: "ORDERS97.DBF" has exactly
  // 8 and passes, "CUSTOMERS.DBF" has 9 and does not.
  if (Length(name.substr(0, name.find('.'))) > 8) {
    // A file that is there cannot be taken under its own name, but a copy of it can.
    const std::string_view remedy =
        IsFile(file) ? "\r\rThe name of this file is too long for a table.  A copy of the file "
                       "with a name of at most 8 characters before the period will do."
                     : "";
    user.ShowMessage(fmt::format("{}\rTable names are limited to 8 characters or less.{}",
                                 Path(ShownPath(file)).FileName(), remedy),
                     Icon::kStop, "Notice");
    return false;
  }
  // These get through VerifyFileName, but a backslash would lead to another directory and an
  // asterisk is a wildcard.
  if (name.find_first_of(" *\\") != name.npos) {
    user.ShowMessage("Table name is invalid.  Must be a valid DOS name.", Icon::kStop, "Notice");
    return false;
  }
  return true;
}

bool RequireTableName(User& user, std::string_view name) {
  if (IsBlank(name)) user.ShowMessage("Please specify a table name.", Icon::kExclamation);
  return !IsBlank(name);
}

std::optional<std::string> VerifyDatabase(OpenTables& tables, std::string path,
                                          const DriverRow& driver, bool ask) {
  // An empty path, or a driver outside the engine, is answered unchanged and unchecked.
  if (path.empty() || !db::KindOf(driver.driver_connect).in_engine) return path;
  Services& services = tables.services();
  const Hourglass hourglass(services.user);
  const Outcome outcome = services.Attempt("cmdBrowse", [&] {
    if (driver.use_dir_for_db) {
      ProvideDirectory(services.user, path);
    } else {
      // `path` is changed in place, so the caller gets back the name with its extension and should
      // go on with that one.
      path = WithMaskExtension(path, driver);
      ProvideFile(services, path, driver, ask);
    }
    // Proving comes before remembering, so a directory whose database cannot be opened is not kept
    // for the next time.
    ProveDatabase(services, path, driver);
    RememberDirectory(tables.library(), path, driver);
  });
  return outcome == Outcome::kDone ? std::optional(path) : std::nullopt;
}

std::optional<VerifiedTable> VerifyTableName(OpenTables& tables, const std::string& database,
                                             std::string_view name, const DriverRow& driver,
                                             bool create) {
  if (IsBlank(name)) {
    tables.services().user.ShowMessage("Error: No tablename specified!", Icon::kExclamation);
    return std::nullopt;
  }
  // Stays empty when a step inside Attempt throws, which is how the caller learns of a refusal.
  std::optional<VerifiedTable> verified;
  tables.services().Attempt("VerifyTableName", [&] {
    TableLocation table = {database, driver.driver_connect,
                           StoredTableName(database, name, driver)};
    if (table.kind().is_server()) {
      // A server may have tables whose names differ in case alone.
      const auto server = tables.DatabaseOf(table);
      // The typed name is restored only when it finds something else than the upper-case one. With
      // both "Orders" and "ORDERS" on such a server, typing "Orders" keeps "Orders"; if both
      // spellings find the same table, upper case stays.
      if (server->FindTable(name) != server->FindTable(table.name)) table.name = name;
    }
    verified = CheckTable(tables, table, driver, create);
  });
  return verified;
}

}  // namespace qv
