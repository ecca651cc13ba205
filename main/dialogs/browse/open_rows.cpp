/*
 * Turns a request to browse a table into a RowCache over one of two row sources. OpenRows sends
 * tables that the engine reads itself to EngineRows, and host-supplied tables and the rest to
 * ExternalRows; OpenWholeSheet takes the second way. A failure that has a text for the user goes
 * through GiveUp and ends in Abandoned, while other errors pass on unchanged.
 */
#include "main/dialogs/browse/open_rows.h"

#include <fmt/format.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "main/common/file_names.h"
#include "main/engine/table_filter.h"
#include "main/tables/browse/engine_rows.h"
#include "main/tables/browse/external_rows.h"
#include "main/tables/opening/condition_query.h"
#include "platform/database/errors.h"
#include "platform/system/file.h"
#include "platform/system/text.h"

namespace qv {
namespace {

// The message is shown before the throw, so whoever catches Abandoned has nothing left to tell.
[[noreturn]] void GiveUp(OpenTables& tables, std::string text) {
  tables.services().user.ShowMessage(std::move(text), Icon::kExclamation);
  throw Abandoned();
}

// Works on a copy of the field rows, because the callers still need the request's full list for
// the selection rule.
FieldHeader IncludedFields(const BrowseRequest& request) {
  std::vector<FieldRow> rows = request.fields;
  std::erase_if(rows, [](const FieldRow& row) { return !row.include || IsBlank(row.field_name); });
  FieldHeader columns = HeaderOf(rows, request.table.side());
  for (FieldHeaderEntry& column : columns) {
    // A field "City" with a blank alias gets the alias "City".
    if (IsBlank(column.Alias)) column.Alias = column.Name;
  }
  return columns;
}

// For a RealName of "ORDERS.DBF" this looks for a file "ORDERS" in the same directory, and blames
// it only if it is there.
std::string FormatAdvice(const TableDescription& table) {
  const Path namesake = Path(table.DatabaseName) / StripExtension(table.RealName);
  if (!IsFile(namesake)) {
    return "You may have selected an incorrect file type for this table or file has been "
           "corrupted.";
  }
  return "This error can be caused if the file is corrupted or if you have a file with the same "
         "name but no extension in the same directory. In this case, you should move or rename the "
         "file called " +
         namesake.text();
}

// None for a failure that has no notice of its own.
std::optional<std::string> EngineNotice(const TableDescription& table, const Error& error) {
  switch (error.number()) {
    case db::kDatabaseNotFound:
      return fmt::format(
          "Database not found: {}.  File may have been moved or deleted.  Please correct the file "
          "path in the tables screen and try again.",
          ShownPath(table.DatabaseName));
    case db::kTableNotFound:
      return Upper(table.RealName) +
             "\r Table not found. Table may have been moved, deleted, renamed, or has not been "
             "created yet.  Please correct the problem and try again.";
    case db::kDiskError:
    case db::kUnexpectedFormat:
      return fmt::format("{}\r{} Cannot open table.\r\r{}", table.RealName, error.what(),
                         FormatAdvice(table));
    case db::kNameNotFound:
      return fmt::format("{}\rCannot open table.\rTable is not in expected format.\r\r{}",
                         table.RealName, error.what());
    case db::kInvalidPath:
      return table.DatabaseName +
             " isn't a valid path.\rVerify path and correct if necessary by modifying the table.";
    default:
      return std::nullopt;
  }
}

// The opener holds its own copy of the table description, since it may be called after this
// function has returned. The engine is held by reference and must outlive the rows.
RowCache OpenEngineRows(OpenTables& tables, const BrowseRequest& request, bool query) {
  const TableDescription table(request.table);
  // Not among the transfer databases, where it would stay open when the window has gone.
  RowQuery rows{.open_database =
                    [&engine = tables.services().engine, table] {
                      return engine.OpenDatabase({table.DatabaseName, table.Connect});
                    },
                .table = table.TableName,
                .columns = IncludedFields(request)};
  if (query) {
    // The rule is given all fields, not just the included ones, so it can test a field that is not
    // shown.
    const FieldHeader fields = HeaderOf(request.fields, request.table.side());
    rows.where = ConditionQueryList(tables.library(), request.table, fields).sql;
  }
  // This translates only failures met while the rows are being set up; a later fetch that fails
  // does not come through here.
  try {
    return RowCache(std::make_unique<EngineRows>(std::move(rows)));
  } catch (const Error& error) {
    if (const auto notice = EngineNotice(table, error)) GiveUp(tables, *notice);
    throw;
  }
}

// A file that is there for all to see but cannot be read is the user's to mend, not a fault of the
// program's.
void RequireReadable(OpenTables& tables, const std::string& file) {
  try {
    // Opened just to see whether it fails; the temporary is gone at the end of the statement.
    File(file, File::Mode::kRead);
  } catch (const Error& error) {
    GiveUp(tables, file + "\r" + UnreadableFileText(error));
  }
}

RowCache OpenExternalRows(OpenTables& tables, const ExternalView& view) {
  auto source = std::make_unique<ExternalRows>(tables, view);
  // Host-supplied rows return before the checks below, which need a file on disk.
  if (view.table.IsHostSupplied()) return RowCache(std::move(source));

  const std::string file = FilePath(view.table.location()).text();
  if (!IsFile(file)) GiveUp(tables, file + "\rCannot open file.  File does not exist.");
  RequireReadable(tables, file);
  // Moving the source hands over only the pointer, so this reference stays good while the cache
  // owns the object.
  const ExternalRows& rows = *source;
  RowCache cache(std::move(source));
  // With a filter, no rows may just mean that no record matched, so that result is shown as an
  // empty grid.
  if (rows.row_count() == 0 && !view.make_filter) GiveUp(tables, file + "\rFile holds no records.");
  // Binary data brings a warning, and the rows are still returned.
  if (rows.met_binary()) {
    tables.services().user.ShowMessage(file + "\rFile holds binary data and may be no text file.",
                                       Icon::kExclamation);
  }
  return cache;
}

}  // namespace

RowCache OpenRows(OpenTables& tables, const BrowseRequest& request, bool query) {
  const Hourglass hourglass(tables.services().user);
  const TableDescription table(request.table);
  if (table.kind().in_engine && !table.IsHostSupplied()) {
    return OpenEngineRows(tables, request, query);
  }
  ExternalView view{.table = table,
                    .fields = HeaderOf(request.fields, request.table.side()),
                    .columns = IncludedFields(request)};
  if (query) {
    // The filter can be made only from the opened table, so a factory is passed along, with its
    // own copy of the table row. OpenExternalRows also takes its presence as the sign that records
    // are filtered.
    view.make_filter = [&library = tables.library(),
                        row = request.table](const TransferTable& opened) {
      return std::make_unique<TableFilter>(library, row.setup_id, row.condition_id, opened);
    };
  }
  return OpenExternalRows(tables, view);
}

RowCache OpenWholeSheet(OpenTables& tables, const TableRow& table) {
  const Hourglass hourglass(tables.services().user);
  ExternalView view{.table = TableDescription(table)};
  // These settings change the view's own copy, so the table keeps its range.
  view.table.ManualUpdate = false;
  view.table.WksRange = "*";
  view.table.WksRangeName.clear();
  view.table.WksUseNullCols = true;
  return OpenExternalRows(tables, view);
}

}  // namespace qv
