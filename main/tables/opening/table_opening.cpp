#include "main/tables/opening/table_opening.h"

#include <fmt/format.h>

#include <optional>
#include <string>
#include <utility>

#include "main/common/file_names.h"
#include "main/tables/opening/condition_query.h"
#include "main/tables/opening/engine_table.h"
#include "main/tables/opening/host_table.h"
#include "main/tables/opening/stored_tables.h"
#include "main/tables/opening/structures.h"
#include "main/tables/text/text_ini.h"
#include "main/tables/text/text_reader.h"
#include "main/tables/text/text_writer.h"
#include "main/tables/worksheets/worksheet_input.h"
#include "main/tables/worksheets/worksheet_reader.h"
#include "main/tables/worksheets/worksheet_writer.h"
#include "platform/database/engine.h"
#include "platform/database/sql/lexer.h"
#include "platform/system/file.h"
#include "platform/system/text.h"

namespace qv {
namespace {

[[noreturn]] void GiveUp(OpenTables& tables, std::string text, std::string title = "Notice") {
  tables.services().user.ShowMessage(std::move(text), Icon::kStop, std::move(title));
  throw Abandoned();
}

void RequireDriver(OpenTables& tables, const TableDescription& table) {
  if (tables.library().DriverFor(table.Connect)) return;
  GiveUp(tables, "Invalid connect string specified: " + db::MaskPasswords(table.Connect), "Error");
}

void RequireExistence(OpenTables& tables, const TableDescription& table) {
  const bool external = !table.kind().in_engine;
  if (external ? IsFile(FilePath(table.location()))
               : tables.DatabaseOf(table.location())->HasTable(table.TableName)) {
    return;
  }
  if (external && table.IsDestination) {
    GiveUp(tables, fmt::format("Source file {} not found.", FilePath(table.location()).text()));
  }
  GiveUp(tables,
         fmt::format("Cannot find database {} and table {}\r\rPlease verify that the correct path "
                     "and table name are given.",
                     ShownPath(table.DatabaseName), table.RealName),
         "Open File Error");
}

FieldHeader LibraryFields(const Library& library, const TableDescription& table) {
  const std::optional<TableRow> row =
      table.TableId.empty() ? std::nullopt : library.FindTable(table.TableId);
  return row ? HeaderOf(library.FieldsOf(*row), row->side()) : FieldHeader();
}

// The caller's fields, else the library's, else the table's own.
FieldHeader dvFillheader(OpenTables& tables, const TableDescription& table, FieldHeader fields) {
  if (fields.empty()) fields = LibraryFields(tables.library(), table);
  if (fields.empty()) fields = dvTabledefsfield(tables, table);
  if (fields.empty()) GiveUp(tables, fmt::format("Table '{}' has no fields.", table.RealName));
  return fields;
}

std::string SourceQueryFailure(const TableDescription& table, const Error& error,
                               std::string_view select) {
  return fmt::format("Unable to open primary source table {} in {} (Error: {} - SQL QUERY: {})",
                     PlaceOf(table), table.DatabaseName, error.what(), select);
}

// A host's query is by design a piece of SQL. Within parentheses that it cannot close, it can be
// nothing but a condition.
db::Sql OneCondition(const std::string& query) {
  if (query.empty()) return {};
  db::Tokenize({query});
  return {"(" + query + ")"};
}

std::string SelectText(const TableDescription& table, std::string_view where) {
  std::string select = "select * from " + db::QuoteName(table.TableName);
  if (!where.empty()) select += fmt::format(" where {}", where);
  if (!table.OrderBy.empty()) select += " order by " + OrderByClause(table.OrderBy);
  return select;
}

std::unique_ptr<TransferTable> OpenEngineTable(OpenTables& tables, const TableDescription& table) {
  std::shared_ptr<db::Database> database = tables.DatabaseOf(table.location());
  try {
    return std::make_unique<EngineTable>(table, std::move(database));
  } catch (const Error& error) {
    if (table.PrimarySource)
      GiveUp(tables, SourceQueryFailure(table, error, SelectText(table, "")));
    if (table.kind().is_server()) {
      GiveUp(tables,
             fmt::format("Unable to open table {}. (Error: {})", table.TableName, error.what()));
    }
    GiveUp(tables, fmt::format("Unable to open table {} in database {} (Error: {})", PlaceOf(table),
                               table.DatabaseName, error.what()));
  }
}

void ProvideDirectory(OpenTables& tables, const std::string& directory) {
  if (DirExists(directory)) return;
  if (!tables.services().user.Confirm(
          directory + "\r\rDestination directory does not exist.  Shall I create it?")) {
    throw Abandoned();
  }
  try {
    MakeDirectories(directory);
  } catch (const Error&) {
    GiveUp(tables, "Unable to create directory.", "Error");
  }
}

std::unique_ptr<TransferTable> OpenTextWriter(OpenTables& tables, const TableRow& row,
                                              const TableDescription& table) {
  ProvideDirectory(tables, table.DatabaseName);
  TextINICheck(tables.library(), row);
  try {
    return std::make_unique<TextWriter>(table, dvFillheader(tables, table, {}));
  } catch (const Error& error) {
    if (error.number() != kPathAccess && error.number() != kPermissionDenied) throw;
    GiveUp(tables,
           ShownPath(FilePath(table.location())) +
               "\rFile/Path access error.  Unable to create destination file.  Make sure file name "
               "is not the same as a subdirectory name.  Also make sure you have WRITE access to "
               "the directory.",
           "Error");
  }
}

std::unique_ptr<TransferTable> OpenWriter(OpenTables& tables, const TableRow& row,
                                          const TableDescription& table) {
  RequireDriver(tables, table);
  if (table.kind().holds_lines) return OpenTextWriter(tables, row, table);
  if (!table.kind().in_engine) {
    const std::optional<wks::FileType> type = WorksheetType(tables.services().user, table.Connect);
    if (!type) throw Abandoned();
    ProvideDirectory(tables, table.DatabaseName);
    return std::make_unique<WorksheetWriter>(tables.services(), table,
                                             dvFillheader(tables, table, {}), *type);
  }
  if (!ProvideDestination(tables, row)) throw Abandoned();
  return OpenEngineTable(tables, table);
}

}  // namespace

std::unique_ptr<TransferTable> OpenReader(OpenTables& tables, const TableDescription& table,
                                          FieldHeader fields) {
  Services& services = tables.services();
  if (table.IsHostSupplied()) {
    return std::make_unique<HostTable>(services, table,
                                       dvFillheader(tables, table, std::move(fields)));
  }
  RequireDriver(tables, table);
  RequireExistence(tables, table);
  if (table.kind().holds_lines) {
    return std::make_unique<TextReader>(table, dvFillheader(tables, table, std::move(fields)));
  }
  if (table.kind().in_engine) return OpenEngineTable(tables, table);

  // A sheet that is shown as it is has no names, so the library's fields would find no column.
  if (fields.empty() && !table.WksUseNullCols) fields = LibraryFields(tables.library(), table);
  return std::make_unique<WorksheetReader>(table, std::move(fields), OpenWksInput(services, table));
}

std::unique_ptr<TransferTable> OpenLibraryTable(OpenTables& tables, const TableRow& row,
                                                bool primary_source) {
  TableDescription table(row);
  table.PrimarySource = primary_source;
  if (table.IsDestination && tables.services().run.gInTransfer && !table.IsHostSupplied()) {
    return OpenWriter(tables, row, table);
  }
  if (table.kind().holds_lines) TextINICheck(tables.library(), row);
  return OpenReader(tables, table, {});
}

void QuerySource(OpenTables& tables, const TableRow& row, TransferTable& source) {
  auto* engine_table = dynamic_cast<EngineTable*>(&source);
  if (!engine_table) return;

  const std::optional<std::string>& query = tables.overrides.query;
  WhereClause where;
  if (query) {
    where.shown = Trim(*query);
  } else {
    where = ConditionQueryList(tables.library(), row);
  }

  TableDescription table(row);
  table.PrimarySource = true;
  table.WhereClause = where.shown;
  table.OrderBy = Trim(row.table_order);

  Services& services = tables.services();
  const Hourglass hourglass(services.user);
  services.run_window.ShowStatus("Querying source file...");
  try {
    if (query) where.sql = OneCondition(where.shown);
    engine_table->Requery(table, {SelectText(table, where.sql.text), where.sql.parameters});
  } catch (const Error& error) {
    GiveUp(tables, SourceQueryFailure(table, error, SelectText(table, where.shown)));
  }
  if (!where.shown.empty()) services.run_window.ShowStatus("Processing query...");
}

}  // namespace qv
