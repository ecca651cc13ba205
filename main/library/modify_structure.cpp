/*
 * Rebuilds a table with changed fields and reports how that goes. ModifyStructure gives AlterTable
 * two callbacks: StoreWhatFits puts a value into the new table, and a counter drives the status
 * line. A failure passes through AbandonIfInUse, which either tells the user and throws Abandoned,
 * or returns so that the caller can throw the first error again.
 */
#include "main/library/modify_structure.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>

#include "platform/database/errors.h"
#include "platform/system/number.h"
#include "platform/system/text.h"

namespace qv {
namespace {

constexpr int kRecordsPerStatus = 10;

constexpr int kHeldErrors[] = {db::kLockedByOther, db::kLockedHere, db::kRecordLocked,
                               db::kCannotOpen, kPermissionDenied};

// The plain store is tried first, and only its failure leads to a conversion, so a value that fits
// is never altered. Errors that match no case go on to the caller and end the rebuild.
void StoreWhatFits(db::Table& fresh, int position, const Value& value) {
  try {
    fresh.Set(position, value);
  } catch (const Error& error) {
    const db::FieldDef& field = fresh.def().fields[position];
    const bool too_big = error.number() == kOverflow || error.number() == db::kFieldTooSmall;
    if (too_big && db::IsNumeric(field.type)) {
      fresh.Set(position, 0);
    } else if (too_big && field.type == db::FieldType::kText) {
      fresh.Set(position, Left(value.ToText(), field.size));
    } else if (error.number() == kTypeMismatch && db::IsNumeric(field.type) && value.IsText()) {
      // Val turns the text into a number, which then runs through the same steps: text whose
      // number is too large for the field ends as 0.
      StoreWhatFits(fresh, position, Val(value.text()));
    } else {
      throw;
    }
  }
}

}  // namespace

void ModifyStructure(Services& services, db::Database& database, std::string_view table,
                     const std::vector<db::FieldChange>& changes) {
  if (!database.HasTable(table)) return;
  User& user = services.user;
  user.SetStatusLine(fmt::format("Modifying '{}' structure...", table));
  const int64_t total = database.OpenTable(table)->RecordCount();
  int64_t copied = 0;
  const auto count_record = [&] {
    // With 25 records the count shows at 10 and 20, and the building message at 25. An empty table
    // shows neither, as the counter is raised before it is compared.
    if (++copied % kRecordsPerStatus == 0) {
      user.SetStatusLine(fmt::format("Records copied: {} of {}", copied, total));
    }
    if (copied == total) user.SetStatusLine(fmt::format("Building table structure '{}'...", table));
  };
  try {
    db::AlterTable(database, table, changes, StoreWhatFits, count_record);
  } catch (const Error& error) {
    user.SetStatusLine("");
    AbandonIfInUse(
        user, error, table,
        fmt::format("File may be in use.  Please close file and try again or exit {} & try again.",
                    services.settings.gAppName));
    // Reached only when AbandonIfInUse returned, which means that the error was not about a held
    // table.
    throw;
  }
  user.SetStatusLine("Ready");
}

void AbandonIfInUse(User& user, const Error& error, std::string_view table,
                    std::string_view advice) {
  if (error.number() == db::kTableInUse) {
    user.ShowMessage(error.what());
  } else if (std::ranges::count(kHeldErrors, error.number()) > 0) {
    user.ShowMessage(
        fmt::format("Sorry, unable to rebuild structure for table '{}'. {} (Error: {})", table,
                    advice, error.what()));
  } else {
    // Returning leaves the error to the caller, who must still throw it.
    return;
  }
  throw Abandoned();
}

}  // namespace qv
