#include "main/tables/opening/stored_tables.h"

#include <memory>

#include "main/tables/opening/btrieve.h"
#include "main/tables/text/text_ini.h"
#include "main/tables/text/text_sampling.h"
#include "main/tables/worksheets/worksheet_input.h"
#include "platform/system/file.h"

namespace qv {
namespace {

std::shared_ptr<db::Database> OpenQuietly(OpenTables& tables, const TableLocation& table) {
  return tables.databases().OpenDatabase(table.database, table.connect,
                                         TransferDatabases::Messages::kQuiet);
}

void DeleteExternalFile(const TableLocation& table) {
  if (!IsFile(FilePath(table))) return;
  RemoveFile(FilePath(table));
  if (!table.kind().holds_lines) return;
  TextIni ini(table);
  ini.RemoveSection();
  ini.Save();
}

void DeleteEngineTable(OpenTables& tables, const TableLocation& table) {
  const std::shared_ptr<db::Database> database = tables.DatabaseOf(table);
  const std::string name = EngineName(table);
  if (table.kind().defined_in_dictionary) {
    if (!DeleteBtrieveTable(tables.services(), *database, table.database, name)) throw Abandoned();
  } else if (database->HasTable(name)) {
    database->DeleteTable(name);
  }
}

FieldHeader TextFields(User& user, const TableDescription& table) {
  FieldHeader fields = TextIni(table.location()).Columns();
  if (table.AsciiFormat != TextFormat::kFixedLength) {
    for (FieldHeaderEntry& field : fields) field.StartPos = 0;
  }
  if (fields.empty() && IsFile(FilePath(table.location()))) {
    return GuessFields(user, table,
                       table.IsDestination ? SizesFor::kStructure : SizesFor::kReading);
  }
  return fields;
}

}  // namespace

Existence dvTableexists(OpenTables& tables, const TableLocation& table) {
  Existence existence = Existence::kUnreachable;
  const auto found = [&](bool exists) {
    existence = exists ? Existence::kExists : Existence::kMissing;
  };
  tables.services().Attempt("dvTableexists", [&] {
    if (!table.kind().in_engine) {
      found(IsFile(FilePath(table)));
    } else if (const auto database = OpenQuietly(tables, table)) {
      found(database->HasTable(EngineName(table)));
    }
  });
  return existence;
}

bool dvTableDelete(OpenTables& tables, const TableLocation& table) {
  return Outcome::kDone == tables.services().Attempt("dvTableDelete", [&] {
    tables.dvCloseTable(table);
    if (!table.kind().in_engine) {
      DeleteExternalFile(table);
    } else {
      DeleteEngineTable(tables, table);
    }
  });
}

std::optional<DateTime> dvLastUpdated(OpenTables& tables, const TableLocation& table) {
  std::optional<DateTime> stamp;
  if (dvTableexists(tables, table) != Existence::kExists) return stamp;
  tables.services().Attempt("dvLastUpdated", [&] {
    stamp = !table.kind().in_engine ? ModifiedTime(FilePath(table))
                                    : tables.DatabaseOf(table)->LastUpdated(EngineName(table));
  });
  return stamp;
}

std::string LastUpdatedStamp(OpenTables& tables, const TableLocation& table) {
  const std::optional<DateTime> stamp = dvLastUpdated(tables, table);
  return stamp ? IsoText(*stamp) : "";
}

std::string PlaceOf(const TableDescription& table) {
  return table.Connect.empty() ? table.TableName
                               : (Path(table.DatabaseName) / table.TableName).text();
}

FieldHeader dvTabledefsfield(OpenTables& tables, const TableDescription& table) {
  Services& services = tables.services();
  FieldHeader fields;
  services.Attempt("dvTabledefsfield", [&] {
    if (table.kind().holds_lines) {
      fields = TextFields(services.user, table);
    } else if (!table.kind().in_engine) {
      fields = OpenWksInput(services, table).variables;
    } else {
      fields =
          HeaderOf(tables.DatabaseOf(table.location())->Describe(EngineName(table.location())));
    }
  });
  return fields;
}

}  // namespace qv
