/*
 * Lists the tables of the dictionary, lets the host alter the list as it is offered, and checks a
 * single table before it is used. OfferedDictionaryTables asks the host about one position after
 * another; LinkedTable finds the table that the answer names and saves a new location, and
 * AllowsDirection leaves out tables whose options forbid the transfer. VerifyDictionaryTable works
 * apart from this, and stops at the first check that fails.
 */
#include "main/tables/dictionary/dictionary_tables.h"

#include <fmt/format.h>

#include <utility>

#include "main/common/file_names.h"
#include "main/library/table_changes.h"
#include "main/tables/opening/file_types.h"
#include "main/tables/opening/name_checks.h"
#include "main/tables/text/text_ini.h"
#include "platform/database/table_kinds.h"
#include "platform/system/guards.h"
#include "platform/system/text.h"

namespace qv {
namespace {

// From so many entries on, asking the host about each takes long enough to say so.
constexpr int kManyEntries = 12;

bool AllowsDirection(const Library& library, const TableRow& table, bool importing) {
  const std::optional<DictExtrasRow> extras =
      library.tblDictTableExtras.Find({{&DictExtrasRow::table_id, table.table_id}});
  // A table without stored options allows both directions; for an import either merging or
  // appending is enough.
  return !extras || (importing ? extras->merges || extras->appends : extras->exports);
}

// The table that the host's answer names, moved to where the answer says it is.
std::optional<TableRow> LinkedTable(Library& library, const DictTableDisplay& display) {
  const auto& [shown_alias, alias, database, real_name] = display.texts;
  User& user = library.services().user;
  std::optional<TableRow> table = library.tblTables.Find(
      {{&TableRow::setup_id, kDictionaryId}, {&TableRow::table_alias, alias}});
  if (!table) {
    user.ShowMessage(fmt::format("Linking Dictionary alias '{}' is invalid.", alias),
                     Icon::kExclamation, "Error");
  } else if (database.empty() || real_name.empty()) {
    // Only a notice: the table keeps its stored location and is still returned, so the entry can
    // be offered.
    user.ShowMessage("Databasename or tablename passed backed from DisplayDictName is empty.",
                     Icon::kExclamation);
  } else if (database != table->database_name || real_name != table->real_name) {
    table->database_name = database;
    table->table_name = StripExtension(real_name);
    table->real_name = real_name;
    SaveTable(library, *table);
  }
  return table;
}

}  // namespace

std::vector<DictionaryEntry> AllDictionaryTables(const Library& library) {
  std::vector<DictionaryEntry> entries;
  for (const TableRow& table : library.TablesOf(kDictionaryId)) {
    entries.push_back({table.table_alias, table.table_id});
  }
  return entries;
}

std::vector<DictionaryEntry> OfferedDictionaryTables(Library& library, bool importing) {
  Services& services = library.services();
  const std::vector<TableRow> rows = library.TablesOf(kDictionaryId);
  int count = static_cast<int>(rows.size());
  if (count >= kManyEntries) services.user.SetStatusLine("Reading dictionary entries...");
  // Clears the status line on an exception too.
  const ScopeExit clear_status([&] { services.user.SetStatusLine(""); });

  std::vector<DictionaryEntry> entries;
  // Spans the locations that LinkedTable saves; an exception on the way skips the commit.
  db::Transaction transaction(services.engine);
  // The host can move the end of the loop through display.number: with 3 rows and an answer of 5,
  // positions 3 and 4 are asked about as well, with blank texts to fill in. A lower number ends
  // the loop early.
  for (int position = 0; position < count; ++position) {
    const bool is_row = std::cmp_less(position, rows.size());
    const TableRow row = is_row ? rows[position] : TableRow();
    DictTableDisplay display{{row.table_alias, row.table_alias, row.database_name, row.real_name},
                             count};
    const bool shown = services.host.EventDisplayDictTable(display);
    count = display.number;
    // Called even when the host hides the entry, so a new location is stored either way.
    const std::optional<TableRow> table = LinkedTable(library, display);
    // Entries that the host added have no row of their own, so no direction is checked for them.
    if (table && shown && (!is_row || AllowsDirection(library, row, importing))) {
      entries.push_back({display.texts[0], table->table_id});
    }
  }
  transaction.Commit();
  return entries;
}

std::optional<TableChoice> VerifyDictionaryTable(OpenTables& tables, const TableRow& table) {
  User& user = tables.services().user;
  const std::optional<DriverRow> driver = InstalledDriver(tables.library(), table.connect_name);
  if (!driver) {
    user.ShowMessage(fmt::format("The driver '{}' of dictionary entry {} is not installed.",
                                 table.connect_name, Upper(table.table_alias)));
    return std::nullopt;
  }
  // TEXT.INI is looked at only for drivers whose tables hold lines.
  if (db::KindOf(driver->driver_connect).holds_lines &&
      TextIni(table.location()).Format().empty()) {
    user.ShowMessage(fmt::format("Error: TEXT.INI entry for dictionary entry {} is missing.",
                                 Upper(table.real_name)));
    return std::nullopt;
  }
  if (!RequireTableName(user, table.real_name)) return std::nullopt;
  const std::optional<VerifiedTable> verified =
      VerifyTableName(tables, table.database_name, table.real_name, *driver, /*create=*/false);
  if (!verified) return std::nullopt;
  // The choice carries the name that VerifyTableName gave back, not the stored real_name.
  return TableChoice{.driver_name = driver->driver_name,
                     .location = {table.database_name, driver->driver_connect, verified->name},
                     .text_format = table.ascii_format,
                     .manual_update = table.manual_update};
}

}  // namespace qv
