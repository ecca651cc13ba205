#include "main/tables/opening/structures.h"

#include <fmt/format.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "main/common/tokens.h"
#include "main/library/modify_structure.h"
#include "main/tables/opening/stored_tables.h"
#include "main/tables/opening/type_conversion.h"
#include "platform/database/errors.h"
#include "platform/database/table_kinds.h"
#include "platform/system/file.h"
#include "platform/system/text.h"

namespace qv {
namespace {

void AddNoRecords(db::Table&) {}

// Building.

std::string XbaseColumnName(std::string_view name) {
  std::string column;
  while (!name.empty()) {
    const char32_t c = PopCharacter(name);
    column += IsAsciiLetter(c) || IsDigit(c) ? static_cast<char>(c) : '_';
  }
  return column;
}

db::FieldDef ColumnFor(const FieldRow& row, std::string_view connect) {
  db::FieldDef column = {std::string(Unbracketed(row.field_name)), row.field_type, row.field_size,
                         row.field_attributes};
  if (column.type == db::FieldType::kCounter) {
    column.type = db::FieldType::kLong;
    column.attributes = db::kAutoIncrement;
  }
  const db::TableKind& kind = db::KindOf(connect);
  if (kind.field_names == db::FieldNames::kXbase) {
    column.name = XbaseColumnName(column.name);
    if (column.type == db::FieldType::kText) column.size = std::min(column.size, kind.widest_text);
  }
  return column;
}

db::IndexDef ParadoxKey(User& user, const TableRow& table) {
  if (IsBlank(table.index_expr)) {
    user.ShowMessage(
        "You must define a primary key when exporting to Paradox.  To do this, modify the "
        "destination table and click the Primary Index button.",
        Icon::kStop, "Error");
    throw Abandoned();
  }
  return {.name = EngineName(table.location()) + "#PX",
          .fields = db::ParseIndexFields(table.index_expr),
          .primary = true,
          .unique = true};
}

bool LacksDatabaseFile(const TableLocation& table) {
  return table.kind().makes_database && !table.database.empty() && !IsFile(table.database);
}

void Build(OpenTables& tables, const TableRow& table, std::span<const FieldRow> fields) {
  Services& services = tables.services();
  const TableLocation location = table.location();
  db::TableDef def = {.name = EngineName(location)};
  for (const FieldRow& row : fields) {
    if (!Contains(row.field_name, "[{")) def.fields.push_back(ColumnFor(row, location.connect));
  }
  if (location.kind().keeps_key) def.indexes.push_back(ParadoxKey(services.user, table));

  if (LacksDatabaseFile(location)) {
    const Hourglass hourglass(services.user);
    services.engine.CreateDatabase(location.database, services.settings.gDbLanguage);
  }
  const std::shared_ptr<db::Database> database = tables.DatabaseOf(location);
  tables.dvCloseTable(location);
  database->ReplaceTable(def, AddNoRecords);
}

// False for a failure that has no notice of its own.
bool ExplainBuildFailure(User& user, const TableRow& table, const Error& error) {
  switch (error.number()) {
    case db::kInvalidPath:
      user.ShowMessage(table.database_name + " is not a valid path.");
      return true;
    case db::kInvalidName:
      user.ShowMessage(fmt::format(
          "{} Please make sure you do not include any symbols or unusual characters in the field "
          "name.",
          error.what()));
      return true;
    case db::kNoFields:
      user.ShowMessage(fmt::format("Table structure for '{}' no longer exists.", table.real_name));
      return true;
    case db::kRecordTooWide:
      user.ShowMessage(
          "The total width of all of the destination fields defined has exceeded the width limit "
          "of the file type selected.  To correct, make one or more field sizes smaller.",
          Icon::kStop, "Error");
      return true;
    default:
      return false;
  }
}

// Answers the text of the failure, of which the user has been told.
std::optional<std::string> AttemptBuild(OpenTables& tables, const TableRow& table,
                                        std::span<const FieldRow> fields) {
  if (!db::KindOf(table.database_connect).in_engine) return std::nullopt;
  Services& services = tables.services();
  const auto show_status = [&](std::string_view text) {
    if (!services.run.gInTransfer) services.user.SetStatusLine(text);
  };
  show_status(fmt::format("Building table structure {}...", table.real_name));
  std::string failure;
  const Outcome outcome = services.Attempt("BuildStructure", [&] {
    try {
      Build(tables, table, fields);
    } catch (const Error& error) {
      failure = error.what();
      if (ExplainBuildFailure(services.user, table, error)) throw Abandoned();
      throw;
    }
  });
  show_status("Ready");
  return outcome == Outcome::kDone ? std::nullopt : std::optional(failure);
}

// Copying.

db::TableDef ConvertedDef(const db::TableDef& source, const DriverRow& driver, std::string name) {
  db::TableDef def = {.name = std::move(name)};
  for (db::FieldDef field : source.fields) {
    const TypeRule rule = ApplyTypeRule(driver.data_type_conversion, field.type);
    if (rule.unsupported) continue;
    if (rule.type != db::FieldType::kNone) field.type = rule.type;
    def.fields.push_back(field);
  }
  return def;
}

// An index over a field that the copy lacks cannot come along.
void CopyIndexes(const db::TableDef& from, db::TableDef& to) {
  const auto is_there = [&](const db::IndexField& field) {
    return to.FindField(field.name).has_value();
  };
  for (const db::IndexDef& index : from.indexes) {
    if (std::ranges::all_of(index.fields, is_there)) to.indexes.push_back(index);
  }
}

void Copy(OpenTables& tables, const TableLocation& source, const TableLocation& destination,
          bool copy_indexes) {
  const std::shared_ptr<db::Database> from = tables.DatabaseOf(source);
  const std::shared_ptr<db::Database> to = tables.DatabaseOf(destination);
  const std::string name = EngineName(destination);
  tables.dvCloseTable(destination);
  if (from == to && EqualsNoCase(EngineName(source), name)) return to->EmptyTable(name);

  const db::TableDef original = from->Describe(EngineName(source));
  const DriverRow driver = tables.library().DriverFor(destination.connect).value_or(DriverRow());
  db::TableDef def = ConvertedDef(original, driver, name);
  if (copy_indexes) CopyIndexes(original, def);
  to->ReplaceTable(def, AddNoRecords);
}

}  // namespace

bool BuildStructure(OpenTables& tables, const TableRow& table, std::span<const FieldRow> fields) {
  return !AttemptBuild(tables, table, fields);
}

bool ProvideDestination(OpenTables& tables, const TableRow& table) {
  const TableLocation location = table.location();
  if (!LacksDatabaseFile(location)) {
    const auto database = tables.databases().OpenDatabase(location.database, location.connect);
    if (!database) return false;
    if (database->HasTable(EngineName(location))) return true;
  }
  const std::optional<std::string> failure =
      AttemptBuild(tables, table, tables.library().FieldsOf(table));
  if (failure) {
    tables.services().user.ShowMessage(
        fmt::format("Unable to open or create destination table {} in {} (Error: {})",
                    PlaceOf(TableDescription(table)), table.database_name, *failure));
  }
  return !failure;
}

bool CopyStructure(OpenTables& tables, const TableLocation& source,
                   const TableLocation& destination, bool copy_indexes) {
  if (!destination.kind().in_engine) return true;
  Services& services = tables.services();
  return Outcome::kDone == services.Attempt("CopyStructure", [&] {
    try {
      Copy(tables, source, destination, copy_indexes);
    } catch (const Error& error) {
      AbandonIfInUse(
          services.user, error, EngineName(destination),
          fmt::format(
              "File is probably in use.  Please close file and try again or exit {} and try again.",
              services.settings.gAppName));
      throw;
    }
  });
}

}  // namespace qv
