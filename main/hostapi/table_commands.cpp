// The commands on a run's tables and options.

#include <fmt/format.h>

#include "main/common/file_names.h"
#include "main/hostapi/request.h"
#include "main/library/aliases.h"
#include "main/library/table_changes.h"
#include "main/tables/opening/condition_query.h"
#include "main/tables/opening/open_tables.h"
#include "platform/system/text.h"

namespace qv {
namespace {

// Goes from the alias to a table id within the run's setup, then from the id to the stored row. An
// alias the setup lacks gives an empty id, and callers wrap the result in Present to turn a
// missing row into their own refusal.
std::optional<TableRow> SelectedRow(const Request& request) {
  const Library& library = request.tables.library();
  return library.FindTable(
      TableAliasID(library, request.desk.services.run.gRunSetupId, request.selected.table_alias));
}

TablePromptEntry& PromptEntry(Request& request) {
  return request.tables.PromptFor(request.selected.table_alias);
}

// Starts the selection over for a new table. In an event that is neither TRANSFERSTART nor a field
// event the alias is accepted unchecked and is_destination stays false, so commands that need a
// destination refuse it.
void SelectTable(Request& request) {
  const std::string alias = Upper(request.message.NextText());
  // Assigning a whole new Selection resets the field alias, the field number and is_destination,
  // so a field chosen in the previous table cannot be used with this one. The menu item does not
  // belong to a table and is carried over.
  request.selected = {.table_alias = alias, .menu_item = request.selected.menu_item};
  if (request.During(kDuringTransferStart)) {
    // At TRANSFERSTART the side is taken from the library row. In the later field events it comes
    // from the open table's description, and a table that is not open is refused with 40016.
    const TableRow row =
        Present(SelectedRow(request), 40069, fmt::format("Table alias '{}' not found.", alias));
    request.selected.is_destination = row.destination_table;
  } else if (request.DuringFieldEvent()) {
    request.selected.is_destination = request.SelectedTable(40016).description().IsDestination;
  }
}

// A name of a table that a host reads once the tables are open, and changes before they are.
struct TableProperty {
  std::string_view name;
  std::string TableRow::*column;
  int no_alias, unknown_alias, not_readable, not_settable;  // the numbers of its refusals
  // Puts the value where it has to go. The row is the caller's local copy, which ReadOrSet saves
  // right after this call, while the prompt entry serves the current run.
  void (*set)(TablePromptEntry& prompt, TableRow& row, const std::string& value);
};

constexpr TableProperty kTableName{
    "TABLENAME",
    &TableRow::real_name,
    40052,
    40053,
    40054,
    40055,
    [](TablePromptEntry& prompt, TableRow& row, const std::string& value) {
      // The name is kept in two forms: ORDERS.DBF goes into real_name as sent and into table_name
      // as ORDERS. Row and prompt entry must get the same pair.
      row.real_name = prompt.RealName = value;
      row.table_name = prompt.TableName = StripExtension(value);
    }};

constexpr TableProperty kDatabaseName{
    "DATABASENAME",
    &TableRow::database_name,
    40049,
    40050,
    40063,
    40051,
    [](TablePromptEntry& prompt, TableRow& row, const std::string& value) {
      row.database_name = prompt.DatabaseName = value;
    }};

// Unlike the two properties above, setting this one changes just the prompt entry. The row passes
// through untouched, so the save that follows writes the connect_name it already had.
constexpr TableProperty kFileType{
    "FILETYPE",
    &TableRow::connect_name,
    40056,
    40057,
    40058,
    40059,
    [](TablePromptEntry& prompt, TableRow&, const std::string& value) { prompt.Connect = value; }};

// The property is a template argument, so each instantiation is a plain function of Request& and
// fits the carry_out pointer in HostCommand. The refusals come in a fixed order: no alias, unknown
// alias, then wrong event. TABLENAME with an unknown alias is therefore 40053 in whatever event it
// arrives.
template <const TableProperty& property>
void ReadOrSet(Request& request) {
  const std::string& alias = request.selected.table_alias;
  Require(!alias.empty(), property.no_alias,
          fmt::format("TABLEALIAS must be set before calling {}.", property.name));
  TableRow row = Present(SelectedRow(request), property.unknown_alias,
                         fmt::format("TABLEALIAS '{}' not found.", alias));

  if (request.IsRead()) {
    Require(request.DuringFieldEvent(), property.not_readable,
            fmt::format("{} recv option is available only from TRANSFERINIT, TRANSFERROW and "
                        "related events.",
                        property.name));
    request.AddText(Upper(row.*property.column));
  } else if (request.IsWrite()) {
    Require(
        request.During(kDuringTransferStart), property.not_settable,
        fmt::format("{} send option is available only from TRANSFERSTART event.", property.name));
    // The value is taken from the message after the event check, so a refused command has changed
    // neither the prompt entry nor the library.
    property.set(PromptEntry(request), row, request.NextValue());
    SaveTable(request.tables.library(), row);
  }
}

void RequireStart(const Request& request, int number, std::string_view name) {
  Require(request.During(kDuringTransferStart), number,
          fmt::format("{} available from TRANSFERSTART event only.", name));
}

void PromptForDatabase(Request& request) {
  RequireStart(request, 40061, "DBPROMPT");
  // The item is read and dropped, to move the message on to what follows it. Its value has no
  // influence: even a 0 turns the prompt on.
  request.message.NextItem();
  PromptEntry(request).PromptDatabase = true;
}

void PromptForTable(Request& request) {
  RequireStart(request, 40062, "TABLEPROMPT");
  request.message.NextItem();
  PromptEntry(request).PromptTable = true;
}

void AllowStructureChange(Request& request) {
  RequireStart(request, 40070, "DYNAMICSETUPSTRUCTCHG");
  request.tables.overrides.structure_change = request.message.NextNumber() != 0;
}

// Follows the run's setup header to its source table, whatever alias the message has selected.
// QUERY and ORDERBY therefore work without a TABLEALIAS before them.
TableRow PrimarySource(const Request& request) {
  const Library& library = request.tables.library();
  const SetupRow setup =
      library.tblSetupHeader.Get({{&SetupRow::setup_id, request.desk.services.run.gRunSetupId}});
  return library.tblTables.Get({{&TableRow::table_id, setup.source_table_id}});
}

bool DuringInitOrRow(const Request& request) {
  return request.During(kDuringTransferInit) || request.During(kDuringTransferRow);
}

// A write leaves its text in the run's overrides, while a read builds the text from the library
// and the primary source's row. An operation that is neither does nothing and adds no result.
void Query(Request& request) {
  if (request.IsWrite()) {
    Require(request.During(kDuringTransferInit) || request.During(kDuringTransferStart), 40011,
            "Send QUERY option is available only from TRANSFERSTART or TRANSFERINIT event.");
    request.tables.overrides.query = request.NextValue();
  } else if (request.IsRead()) {
    Require(DuringInitOrRow(request), 40012,
            "Recv QUERY option is available only from TRANSFERINIT (recommended), TRANSFERROW, or "
            "related events.");
    request.AddText(ConditionQueryList(request.tables.library(), PrimarySource(request)).shown);
  }
}

void OrderBy(Request& request) {
  if (request.IsWrite()) {
    Require(request.During(kDuringTransferInit), 40009,
            "ORDERBY option is available only from TRANSFERINIT event.");
    request.tables.overrides.sort = request.NextValue();
  } else if (request.IsRead()) {
    Require(DuringInitOrRow(request), 40010,
            "SORTORDER recv option is available only after TRANSFERSTART event.");
    const TransferTable* source = request.tables.FindOpen(PrimarySource(request).table_id);
    // A primary source that is not open still adds a result, an empty text, so that the host gets
    // an item for each read it sent.
    request.AddText(source != nullptr ? source->description().OrderBy : "");
  }
}

void DeleteRecords(Request& request) {
  Require(request.DuringFieldEvent(), 40034,
          "RECORDDELETE option is available only from TRANSFERINIT (Recommended), TRANSFERROW, or "
          "related events.");
  // Any number but 0 turns deletion on, and a later 0 in the same run turns it off again.
  request.tables.overrides.record_delete = request.message.NextNumber() != 0;
}

// Relies on an earlier TABLEALIAS of the same message, since that is what sets is_destination.
// With no table selected the flag is false and the refusal is 40073, before any open table is
// looked for.
void IsNewRecord(Request& request) {
  Require(request.IsRead(), 40072, "QV_ADDNEW command property is read-only.");
  Require(request.During(kDuringTransferRow), 40071,
          "QV_ADDNEW is available from TRANSFERROW event only.");
  Require(request.selected.is_destination, 40073,
          "QV_ADDNEW is valid only for DESTINATION tables.  A source table was specified.");
  request.AddNumber(request.SelectedTable(40016).record_state() == RecordState::kAdding);
}

void AddTextLine(Request& request) {
  // Compares with "S" directly because IsWrite would also let the answer operation "A" through.
  Require(request.operation == "S", 40074, "QV_ADDTEXTLINE command property is write-only.");
  Require(request.During(kDuringTransferRow), 40076,
          "QV_ADDTEXTLINE is available only from the TRANSFERROW event.");
  // The order of the two conditions decides the number: a source table is refused with 40075
  // without being looked up, and a destination that is not open gives 40016 from SelectedTable.
  Require(request.selected.is_destination &&
              request.SelectedTable(40016).description().kind().holds_lines,
          40075, "QV_ADDTEXTLINE may only be specified for destination TEXT files.");
  // The position flag stands before the text in the message, so it must be read first. Nonzero
  // means after. Both parts are stored only once the text has been read, so a missing text does
  // not leave a new position with an old line.
  const bool after = request.message.NextNumber() != 0;
  TablePromptEntry& prompt = PromptEntry(request);
  prompt.TextLine = request.NextValue();
  prompt.TextLineAfter = after;
}

constexpr HostCommand kTableCommands[] = {
    {QV_TABLEALIAS, SelectTable},
    {QV_TABLENAME, ReadOrSet<kTableName>},
    {QV_DATABASENAME, ReadOrSet<kDatabaseName>},
    {QV_FILETYPE, ReadOrSet<kFileType>},
    {QV_DBPROMPT, PromptForDatabase},
    {QV_TABLEPROMPT, PromptForTable},
    {QV_DYNAMICSETUPSTRUCTCHG, AllowStructureChange},
    {QV_QUERY, Query},
    {QV_ORDERBY, OrderBy},
    {QV_RECORDDELETE, DeleteRecords},
    {QV_ADDNEW, IsNewRecord},
    {QV_ADDTEXTLINE, AddTextLine},
};

}  // namespace

std::span<const HostCommand> TableCommands() { return kTableCommands; }

}  // namespace qv
