#include "main/engine/overwrite.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "main/library/field_uses.h"
#include "main/tables/opening/name_checks.h"
#include "main/tables/opening/stored_tables.h"
#include "main/tables/opening/structures.h"
#include "platform/database/table_kinds.h"
#include "platform/system/file.h"
#include "platform/system/text.h"

namespace qv {
namespace {

[[noreturn]] void Refuse() { throw RunCancelled{"Unable to overwrite file."}; }

void Require(bool succeeded) {
  if (!succeeded) Refuse();
}

bool AsksBeforeOverwriting(const Settings& settings) {
  return !settings.gAppSettings.RunHide && !settings.gAppSettings.RunNoCancel &&
         !settings.HasKeyword("[CONFIRMOFF]") && !settings.HasKeyword("[NOCONFIRM]");
}

std::string Question(const TableRow& table, const DriverRow& driver) {
  if (driver.use_dir_for_db) {
    return fmt::format("{}\rDestination file already exists.\r\rOverwrite file now?",
                       ShownPath(FilePath(table.location())));
  }
  return fmt::format("{}\rTable already exists in database {}\r\rOverwrite table now?",
                     table.real_name, ShownPath(table.database_name));
}

Overwrites::Overwrite Ask(RunContext& run, const RelationRow& relation) {
  const TableRow table = run.tables.OverriddenRow(relation.table_id2);
  const std::optional<DriverRow> driver = run.library.DriverFor(table.database_connect);
  if (!driver) Refuse();
  if (const db::TableKind& kind = db::KindOf(table.database_connect);
      kind.in_engine && !kind.is_server()) {
    Require(VerifyDatabase(run.tables, table.database_name, *driver, false).has_value());
  }

  const bool exists = dvTableexists(run.tables, table.location()) == Existence::kExists;
  if (exists && relation.table_id1 == run.setup.source_table_id && table.destination_table &&
      AsksBeforeOverwriting(run.services.settings)) {
    Require(run.services.user.Confirm(Question(table, *driver)));
  }
  return {table, exists};
}

// A worksheet is written whole and takes the place of the old file only when it is closed, so
// a run that fails before then leaves the old one as it was.
bool NeedsClearing(const TableRow& table) {
  return !db::KindOf(table.database_connect).holds_cells;
}

bool Empty(RunContext& run, const TableRow& table, bool exists) {
  if (!db::KindOf(table.database_connect).in_engine) {
    // Emptied in place, so that it keeps its owner and permissions.
    const auto empty = [&] { File(FilePath(table.location()), File::Mode::kCreate).Close(); };
    return !exists || run.services.Attempt("ImportExport", empty) == Outcome::kDone;
  }
  if (exists && run.setup.existing_export_destn) {
    return CopyStructure(run.tables, table.location(), table.location(), true);
  }
  std::vector<FieldRow> fields = run.library.FieldsOf(table);
  std::erase_if(fields, [](const FieldRow& field) { return !field.include; });
  return BuildStructure(run.tables, table, fields);
}

// Logs the first field row that the run needs and the table lacks, or has twice, and refuses the
// run with it. Such a field would fail the run at its first record, when the destinations are
// already empty.
template <class Needed>
void RequireFields(RunContext& run, const TableRow& table, Needed needed) {
  const TableDescription description(table);
  // A text file is read by position as its field rows say, and a host's table is the host's.
  if (description.kind().holds_lines || description.IsHostSupplied()) return;
  const FieldHeader real = dvTabledefsfield(run.tables, description);
  if (real.empty()) return;  // cannot be opened, as the run will say
  for (const FieldRow& row : run.library.FieldsOf(table)) {
    if (row.calculated || !row.field_name.starts_with('[') || !needed(row)) continue;
    try {
      FieldPosition(real, row.field_name, description.RealName);
    } catch (const Error& error) {
      const bool missing = !FindField(real, row.field_name);
      run.log.LogException(fmt::format(
          "Table:{},Field:{},{}", table.table_alias, row.field_name,
          missing ? "Not found in the table" : "Given to more than one field of the table"));
      RefuseRun(run.services.user, error.what());
    }
  }
}

// The run reads what reaches a destination and what a key, a rule or a calculation names. The
// names of a text file's fields are the setup's own, so only a table or a worksheet can lack one.
void RequireSourceFields(RunContext& run) {
  for (const TableRow& stored : run.library.TablesOf(run.setup.setup_id)) {
    if (stored.destination_table) continue;
    RequireFields(run, run.tables.OverriddenRow(stored.table_id), [&](const FieldRow& row) {
      return CarriesData(run.library, row) || !FieldUses(run.library, row).empty();
    });
  }
}

// A table that is emptied in place keeps its own fields, into which every included one is written.
void RequireKeptFields(RunContext& run, const Overwrites::Overwrite& overwrite) {
  if (!overwrite.exists || !run.setup.existing_export_destn) return;
  RequireFields(run, overwrite.table, [](const FieldRow& row) { return row.include; });
}

}  // namespace

Overwrites Overwrites::Permit(RunContext& run) {
  Overwrites overwrites;
  if (std::ranges::none_of(run.relations, [](const RelationRow& relation) {
        return EqualsNoCase(relation.update_type, "O");
      })) {
    return overwrites;
  }
  RequireSourceFields(run);
  for (const RelationRow& relation : run.relations) {
    if (!EqualsNoCase(relation.update_type, "O")) continue;
    Overwrite overwrite = Ask(run, relation);
    if (NeedsClearing(overwrite.table)) overwrites.permitted_.push_back(std::move(overwrite));
  }
  run.services.user.Yield();
  run.StopIfCancelled();
  for (const Overwrite& overwrite : overwrites.permitted_) RequireKeptFields(run, overwrite);
  return overwrites;
}

void Overwrites::Clear(RunContext& run) const {
  for (const Overwrite& overwrite : permitted_) {
    const Hourglass hourglass(run.services.user);
    run.services.run_window.ShowStatus("Outputting new file...");
    run.tables.dvCloseTable(overwrite.table.location());
    Require(Empty(run, overwrite.table, overwrite.exists));
    run.Table(overwrite.table.table_id);
    run.services.run_window.ShowStatus("Initializing...");
  }
}

}  // namespace qv
