#include "main/engine/table_prompts.h"

#include <fmt/format.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "main/common/engine_errors.h"
#include "main/common/file_names.h"
#include "main/library/table_changes.h"
#include "main/tables/opening/stored_tables.h"
#include "main/tables/text/text_ini.h"
#include "platform/database/connect_string.h"
#include "platform/database/errors.h"
#include "platform/database/table_kinds.h"

namespace qv {
namespace {

enum class Prompt { kNone, kByHost, kByDictionary };

// What a host has said of the table counts for more than the data dictionary.
Prompt IsAlwaysAskedFor(RunContext& run, const TableRow& table) {
  if (const TablePromptEntry* entry = run.tables.FindPrompt(table.table_alias)) {
    return entry->PromptDatabase || entry->PromptTable ? Prompt::kByHost : Prompt::kNone;
  }
  if (table.dict_table_id.empty()) return Prompt::kNone;
  const std::optional<DictExtrasRow> extras =
      run.library.tblDictTableExtras.Find({{&DictExtrasRow::table_id, table.dict_table_id}});
  if (!extras) return Prompt::kNone;
  const bool prompts =
      run.setup.IsExport()
          ? (table.destination_table ? extras->prompt_export_destn : extras->prompt_export_src)
          : (table.destination_table ? extras->prompt_import_destn : extras->prompt_import_src);
  return prompts ? Prompt::kByDictionary : Prompt::kNone;
}

bool IsLocked(const Error& error) {
  constexpr int kLockedByAnotherUser = -8182;  // as an inner number of a reserved error
  const int inner = InnerEngineError(error).number();
  return inner == kLockedByAnotherUser || inner == db::kLockedByOther || inner == db::kLockedHere ||
         inner == db::kRecordLocked;
}

// A damaged file gets its way out; any other failure is told in the engine's words. A file that
// another program holds locked is no reason to choose another table, so it gets no words here.
std::string WhyUnreadable(RunContext& run, const TableLocation& table, std::string_view alias) {
  try {
    run.services.engine.OpenDatabase({table.database, table.connect});
  } catch (const Error& error) {
    if (IsLocked(error)) return "";  // opening the table stops the run, and says who holds it
    switch (error.number()) {
      case db::kCorrupted:
        return fmt::format(
            "The file {} is damaged, so its table {} cannot be used, and nobody is there to choose "
            "another.  Restore the file from a backup.",
            table.database, table.name);
      case db::kDatabaseNotFound:
        return fmt::format(
            "Cannot find {}, which holds the table {}, and nobody is there to choose another.  "
            "Correct the {} or put the file back.",
            table.database, table.name, alias);
      default:
        std::string text = db::MaskPasswords(InnerEngineError(error).what());
        if (text.ends_with('.')) text.pop_back();
        return fmt::format(
            "Cannot open {} for its table {} ({}), and nobody is there to choose another.",
            table.database, table.name, text);
    }
  }
  return fmt::format("Cannot open {} for its table {}, and nobody is there to choose another.",
                     table.database, table.name);
}

// Empty when the table is not asked for; otherwise why, in words for someone who is not there.
std::string WhyAskedFor(RunContext& run, const TableRow& table) {
  const TableLocation place = table.location();
  const std::string& alias = run.services.settings.gSetupAlias;
  switch (IsAlwaysAskedFor(run, table)) {
    case Prompt::kByHost:
      return fmt::format(
          "The host program asks for the table {} in {} to be chosen on this run, and nobody is "
          "there to choose it.",
          place.name, place.database);
    case Prompt::kByDictionary:
      return fmt::format(
          "The {} asks for its table {} in {} on every run, and nobody is there to choose it.  "
          "To run it unattended, turn that prompt off in the table's Data Dictionary Options.",
          alias, place.name, place.database);
    case Prompt::kNone:
      break;
  }
  if (table.destination_table && run.setup.IsExport()) return "";
  if (TableDescription(table).IsHostSupplied()) return "";
  switch (dvTableexists(run.tables, place)) {
    case Existence::kExists:
      return "";
    case Existence::kMissing:
      return fmt::format(
          "Cannot find the table {} in {}, and nobody is there to choose another.  Correct the "
          "{} or put the table back.",
          place.name, place.database, alias);
    case Existence::kUnreachable:
      break;
  }
  return WhyUnreadable(run, place, alias);
}

TableLocation AskFor(RunContext& run, const TableRow& table, std::string why_asked) {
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
       .source = source,
       .why_asked = std::move(why_asked)});
  if (!choice) throw Unanswered(run.services.user);
  run.services.user.Yield();
  return choice->location;
}

void Relocate(RunContext& run, const TableRow& table, const TableLocation& place) {
  // The outside table of a dictionary table goes by the name of its file.
  const bool renamed =
      !table.dict_table_id.empty() && table.destination_table == run.setup.IsExport();
  RelocateTable(run.library, table.table_id, place, renamed);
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
    if (db::KindOf(table.database_connect).holds_lines) TextINICheck(run.library, table);
    std::string why_asked = WhyAskedFor(run, table);
    if (why_asked.empty()) continue;
    Relocate(run, table, AskFor(run, table, std::move(why_asked)));
  }
}

}  // namespace qv
