/*
 * Rewrites the user's rows so that they fit the columns and connect strings of the newer format.
 * Setups, tables and fields are changed through the library's typed rows, while the dictionary
 * options are set by SQL on the database itself. ConvertSetups prepares the ground for later
 * calls: it stores kTextConnect in the table rows, by which the text tables are then selected, and
 * the transfer types that KeepExportDestinations looks for. The columns that a function fills must
 * exist before it is called.
 */
#include "main/library/upgrade/setup_rows.h"

#include <set>
#include <string>
#include <vector>

#include "main/common/connect.h"
#include "main/common/ini.h"
#include "main/common/text_format.h"
#include "main/library/library_writes.h"
#include "main/library/upgrade/driver_rows.h"
#include "platform/system/file.h"
#include "platform/system/text.h"

namespace qv::upgrade {
namespace {

constexpr int kMemoWidth = 64000;
constexpr int kNumberWidth = 13;

const std::string kSetDefaultOptions =
    "update qvDictTableExtras set Exports = true, Merges = true, Appends = true, "
    "PromptImportSrc = false, PromptImportDestn = false, PromptExportSrc = false, "
    "PromptExportDestn = false, AllowDeleteAfterTransfer = false";
// Begins with a blank because it is appended directly to a statement. A null in either column
// marks the whole row as unset.
const std::string kWhereUnset = " where Exports is null or PromptImportSrc is null";

std::vector<TableRow> TextTables(const Library& library) {
  return library.tblTables.Where({{&TableRow::database_connect, kTextConnect}});
}

// Where two setups share a name the index is not unique, so that both are kept.
void IndexSetupNames(Upgrade& upgrade) {
  bool unique = true;
  std::set<std::string> names;
  for (const SetupRow& setup : upgrade.library.tblSetupHeader.All()) {
    // Names are compared in upper case, so "Sales" and "SALES" count as one name: the second
    // insert yields false, and unique then stays false to the end of the loop.
    unique &= names.insert(Upper(setup.setup_name)).second;
  }
  db::Database& database = upgrade.database();
  db::TableDef def = database.Describe(upgrade.library.tblSetupHeader.name());
  if (def.FindIndex("SetupName") != nullptr) return;
  def.indexes.push_back({.name = "SetupName", .fields = {{"SetupName"}}, .unique = unique});
  // The index belongs to the table's definition, so the table is replaced as a whole and the
  // callback carries the old records over.
  database.ReplaceTable(
      def, [&](db::Table& fresh) { db::CopyRecords(*database.OpenTable(def.name), fresh); });
}

// Only a whole value is replaced, in whatever case it is written. A connect string with anything
// more in it stays as it is.
void ConvertTable(TableRow& table) {
  const auto replace = [](std::string& text, std::string_view old, std::string_view by) {
    if (EqualsNoCase(text, old)) text = by;
  };
  replace(table.database_connect, kOdbcTextConnect, kTextConnect);
  replace(table.database_connect, "ODBC;DSN=QV EXCEL FILES;FIL=EXCEL;", "EXT;EXCEL");
  replace(table.ascii_format, "CSV DELIMITED", "Comma Delimited");
  replace(table.ascii_format, "CUSTOM DELIMITE", "Custom Delimited");
}

// The last relation of a setup decides.
void DeriveTransferTypes(Library& library) {
  // Each relation overwrites what an earlier one of the same setup stored: "A" followed by "X"
  // ends as "E". A setup without relations keeps its type.
  for (const RelationRow& relation : library.tblRelationships.All()) {
    const bool imports = relation.update_type == "U" || relation.update_type == "A";
    Writable(library).tblSetupHeader.Change(
        {{&SetupRow::setup_id, relation.setup_id}},
        [&](SetupRow& setup) { setup.transfer_type = imports ? "I" : "E"; });
  }
}

void RenameDescriptionFiles(const Library& library) {
  for (const TableRow& table : TextTables(library)) {
    const Path directory = table.database_name;
    // Tables can share a directory. The first one renames the file, and the next finds text.ini in
    // place and does nothing. An existing text.ini is never replaced.
    if (IsFile(directory / "schema.ini") && !IsFile(directory / "text.ini")) {
      RenameFile(directory / "schema.ini", directory / "text.ini");
    }
  }
}

// A memo turns into text, whereas numbers and dates keep their type and only change size. A date
// takes the length of its format, so "MM/DD/YYYY" gives 10. Fields of other types are left alone.
void ResizeTextField(FieldRow& field, const TableRow& table) {
  if (field.field_type == db::FieldType::kMemo) {
    field.field_type = db::FieldType::kText;
    field.field_size = kMemoWidth;
  } else if (db::IsNumeric(field.field_type)) {
    field.field_size = kNumberWidth;
  } else if (field.field_type == db::FieldType::kDate) {
    field.field_size = static_cast<int>(Length(Trim(table.date_format)));
  }
}

}  // namespace

void ConvertSetups(Upgrade& upgrade) {
  Library& library = upgrade.library;
  IndexSetupNames(upgrade);
  for (const Side side : {Side::kSource, Side::kDestination}) {
    Writable(library).Detail(side).Change({}, [](FieldRow& field) { field.include = true; });
  }
  // Has to precede RenameDescriptionFiles, which finds its tables by the connect string stored
  // here.
  Writable(library).tblTables.Change({}, ConvertTable);
  DeriveTransferTypes(library);
  ChangeParameters(library, [](ParametersRow& row) { row.runtime_title = "Transfer"; });
  RenameDescriptionFiles(library);
}

void KeepExportDestinations(Upgrade& upgrade) {
  // The flag was fixed when the Upgrade was constructed, so it still holds after an earlier step
  // has added the column it was derived from.
  if (!upgrade.major) return;
  Writable(upgrade.library)
      .tblSetupHeader.Change({{&SetupRow::transfer_type, "E"}},
                             [](SetupRow& setup) { setup.existing_export_destn = true; });
}

void ResizeTextFields(Upgrade& upgrade) {
  for (const TableRow& table : TextTables(upgrade.library)) {
    Writable(upgrade.library)
        .Detail(table.side())
        .Change({{&FieldRow::setup_id, table.setup_id}, {&FieldRow::table_id, table.table_id}},
                [&](FieldRow& field) { ResizeTextField(field, table); });
  }
}

// Only tables without a format are looked at, so a format already set survives. Where the
// directory has no TEXT.INI, the format stays empty.
void ReadTextFormats(Upgrade& upgrade) {
  Writable(upgrade.library)
      .tblTables.Change(
          {{&TableRow::database_connect, kTextConnect}, {&TableRow::ascii_format, ""}},
          [](TableRow& table) {
            const Path descriptions = Path(table.database_name) / "TEXT.INI";
            if (!IsFile(descriptions)) return;
            table.ascii_format = TextFormatName(ReadINI(table.real_name, "Format", descriptions));
          });
}

// Sets the options in every row, whereas FillUnsetDictionaryOptions is confined to rows with a
// null.
void ResetDictionaryOptions(Upgrade& upgrade) { upgrade.database().Execute({kSetDefaultOptions}); }

bool HasUnsetDictionaryOptions(const Upgrade& upgrade) {
  return upgrade.database()
      .OpenRecordset({"select Table_id from qvDictTableExtras" + kWhereUnset})
      ->HasRecord();
}

// A matching row gets all eight options, including those that already had a value. Neither tested
// column is null afterwards, so HasUnsetDictionaryOptions no longer finds the row.
void FillUnsetDictionaryOptions(Upgrade& upgrade) {
  upgrade.database().Execute({kSetDefaultOptions + kWhereUnset});
}

}  // namespace qv::upgrade
