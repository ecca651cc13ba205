#include "main/engine/table_prompts.h"

#include <optional>

#include "main/common/connect.h"
#include "main/common/file_names.h"
#include "main/tables/stored_tables.h"
#include "main/tables/text_ini.h"
#include "platform/system/file.h"

namespace qv {
namespace {

// What a host has said of the table counts for more than the data dictionary.
bool IsAlwaysAskedFor(RunContext& run, const TableRow& table) {
  if (const TablePromptEntry* entry = run.tables.FindPrompt(table.table_alias)) {
    return entry->PromptDatabase || entry->PromptTable;
  }
  if (table.dict_table_id.empty()) return false;
  const std::optional<DictExtrasRow> extras =
      run.library.tblDictTableExtras.Find({{&DictExtrasRow::table_id, table.dict_table_id}});
  if (!extras) return false;
  if (run.setup.IsExport()) {
    return table.destination_table ? extras->prompt_export_destn : extras->prompt_export_src;
  }
  return table.destination_table ? extras->prompt_import_destn : extras->prompt_import_src;
}

bool MustBeAskedFor(RunContext& run, const TableRow& table) {
  if (IsAlwaysAskedFor(run, table)) return true;
  if (table.destination_table && run.setup.IsExport()) return false;
  if (TableDescription(table).IsHostSupplied()) return false;
  switch (dvTableexists(run.tables, table.location())) {
    case Existence::kExists:
      return false;
    case Existence::kMissing:
      return true;
    case Existence::kUnreachable:
      // A database file that is there, but locked or damaged, is no reason to choose another
      // table: opening the table stops the run, and says why.
      return !IsFile(table.database_name);
  }
  return true;
}

TableLocation AskFor(RunContext& run, const TableRow& table) {
  using Purpose = TablePrompt::Purpose;
  const bool create = table.destination_table && run.setup.IsExport();
  std::optional<TableLocation> source;
  if (create) source = run.tables.OverriddenRow(run.setup.source_table_id).location();
  const std::optional<TableChoice> choice = run.services.user.GetdbTable(
      {.driver_name = table.connect_name,
       .location = table.location(),
       .text_format = table.ascii_format,
       .manual_update = table.manual_update,
       .create = create},
      {.purpose = table.destination_table ? Purpose::kDestination : Purpose::kSource,
       .importing = !run.setup.IsExport(),
       .keep_file_type = true,
       .source = source});
  if (!choice) throw Unanswered(run.services.user);
  run.services.user.Yield();
  return choice->location;
}

void Relocate(RunContext& run, const TableRow& table, const TableLocation& place) {
  // The outside table of a dictionary table goes by the name of its file.
  const bool renamed =
      !table.dict_table_id.empty() && table.destination_table == run.setup.IsExport();
  run.library.tblTables.Change({{&TableRow::table_id, table.table_id}}, [&](TableRow& row) {
    row.real_name = place.name;
    row.table_name = StripExtension(place.name);
    row.database_name = place.database;
    row.database_connect = place.connect;
    if (renamed) row.table_alias = place.name;
  });
  if (renamed) run.services.run_window.TableAliasChanged(run.setup.setup_id);

  if (TablePromptEntry* entry = run.tables.FindPrompt(table.table_alias)) {
    entry->DatabaseName = place.database;
    entry->TableName = StripExtension(place.name);
    entry->RealName = place.name;
  }
}

}  // namespace

// Only a host's word lets the verification drop fields that are gone: a run that nobody steers
// stops instead, before it has changed anything, for a table that is not the one it was designed
// for loses records quietly.
void CheckTables(RunContext& run) {
  for (const TableRow& stored : run.library.TablesOf(run.setup.setup_id)) {
    const TableRow table = run.tables.OverriddenRow(stored.table_id);
    if (IsTextConnect(table.database_connect)) TextINICheck(run.library, table);
    if (!MustBeAskedFor(run, table)) continue;
    Relocate(run, table, AskFor(run, table));
  }
}

}  // namespace qv
