// Checks of the database and the table name that a user has given, with the questions they raise.

#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "main/library/rows.h"
#include "main/tables/opening/open_tables.h"
#include "platform/system/path.h"

namespace qv {

// The name with the driver's table extension, unless it has an extension or is empty.
std::string AddExtension(std::string_view name, const DriverRow& driver);

// The name under which a table is stored: with the driver's extension, and in upper case unless
// only its case tells its file from another.
std::string StoredTableName(const std::string& database, std::string_view name,
                            const DriverRow& driver);

// These two are false after a message: for a name that DOS could not store at any length, and for
// none at all.
bool VerifyFileName(User& user, std::string_view name);
bool RequireTableName(User& user, std::string_view name);
// False after a message, for a file that cannot be a table of a driver whose tables are files: its
// name must be one that DOS can store, of at most 8 characters before the period.
bool VerifyTableFileName(User& user, const Path& directory, std::string_view name);

// Sees that the database or directory opens, and offers to make one that is missing; without `ask`
// a database of our own format is made unasked. Answers the path, with the driver's extension where
// it lacked one, or none when it cannot be used.
std::optional<std::string> VerifyDatabase(OpenTables& tables, std::string path,
                                          const DriverRow& driver, bool ask);

struct VerifiedTable {
  std::string name;                   // see StoredTableName
  bool create = false;                // the export makes it
  bool existing_destination = false;  // the export keeps the structure that is there
};

// With `create` the table is an export's destination: it may be missing, and the user is asked what
// to do with one that is there. None when the name will not do or the user declines.
std::optional<VerifiedTable> VerifyTableName(OpenTables& tables, const std::string& database,
                                             std::string_view name, const DriverRow& driver,
                                             bool create);

}  // namespace qv
