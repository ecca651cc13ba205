/*
 * Takes an open library back to an older format by editing its rows and then its tables.
 * MakeOldest first runs MakeXbaseNumbersDoubles, which commits on its own, and does the rest in a
 * second transaction: the row statements, the column changes of kDifferences, and a rebuild of
 * qvSetupHeader. The rebuild has to follow the column changes, since it starts from the header
 * table as they have left it.
 */
#include "tests/support/main/oldest_library.h"

#include <string>
#include <vector>

#include "platform/system/text.h"
#include "tests/support/main/test_rows.h"

namespace qv::test {
namespace {

// The space that ends the first literal keeps implied_decimals and wks_rangename apart when Split
// cuts the list.
constexpr char kLaterTableColumns[] =
    "surround_char ascii_format manualupdate index_expr dicttableid wks_range implied_decimals "
    "wks_rangename wks_page WksSkipBlanks";

// What sets each table apart from its oldest form. Column lists are split at single spaces; a
// pointer left out is null, and MakeOldest skips that change.
constexpr struct {
  const char* table;
  const char* later_columns;
  const char* narrower_column;  // of 20 characters
  const char* former_column;
} kDifferences[] = {
    {"qvSetupHeader",
     "SortFields TransferType Unsaved ExistingExportDestn Ignore_Duplicates ReadOnly"},
    {"qvTables", kLaterTableColumns, "table_alias", "char_format"},
    {"qvDeletedTables", kLaterTableColumns, "table_alias", "char_format"},
    {"qvSourceDetail", "PhysicalOrder include field_startpos", "field_alias"},
    {"qvDestnDetail", "PhysicalOrder include field_startpos Decimal", "field_alias",
     "tbl_fieldorder"},
    {"qvConditions", "Temp_fieldname", "Temp_field"},
    {"qvParameters", "AliasForSetup AppTitle MainTitle SubTitle DisableTitle App_iconpath"},
    {"qvDrivers", "Installed"},
    {"qvStructures", "ID", "Field_alias"},
};

// The order matters: the Excel row is found by its EXT connection and given an ODBC one before the
// delete takes the drivers that still have EXT.
constexpr const char* kOldestRows[] = {
    "update qvParameters set Version = '1.0'",
    "update qvTables set database_connect = 'ODBC;DSN=QV TEXT FILES;FIL=TEXT;' "
    "where database_connect = 'EXT;TEXT'",
    "update qvDrivers set driverconnect = 'ODBC;DSN=QV TEXT FILES;FIL=TEXT;' "
    "where drivername = 'Text File'",
    "update qvDrivers set drivername = 'Excel 4.0', "
    "driverconnect = 'ODBC;DSN=QV EXCEL FILES;FIL=EXCEL;' where driverconnect = 'EXT;EXCEL'",
    "update qvDrivers set drivername = 'Btrieve 5.1x' where drivername = 'Btrieve'",
    "delete from qvDrivers where driverconnect like 'EXT;*' or drivername = 'Paradox 4.x'",
    "update qvDataTypes set driver_name = 'EXCEL 4.0' where driver_name = 'WORKSHEETS'",
    "update qvDataTypes set driver_name = 'BTRIEVE 5.1X' where driver_name = 'BTRIEVE'",
    "delete from qvDataTypes where driver_name = 'PARADOX 4.X'",
    "insert into qvFunctions (FunctionName) values ('MyFunction()')",
};

// Every number was a Double in dBASE and FoxPro files, and Numeric had no other size.
constexpr const char* kXbaseNumbersAsDoubles[] = {
    "update qvDrivers set datatypeconversion = "
    "'[1] [2=7] [3=7] [4=7] [5=7] [6=7] [7] [8] [10] [11=0] [12]' "
    "where drivername in ('dBase III', 'dBase IV')",
    "update qvDrivers set datatypeconversion = "
    "'[1] [2=7] [3=7] [4=7] [5=7] [6=7] [7] [8] [10] [11] [12]' where drivername = 'FoxPro 2.5'",
    "delete from qvDataTypes where driver_name in ('DBASE III', 'DBASE IV', 'FOXPRO 2.5') and "
    "data_typename = 'Numeric' and Rec_type = 'S' and field_sizename <> 'Double'",
};

}  // namespace

void MakeXbaseNumbersDoubles(Library& library) {
  db::Transaction transaction(library.services().engine);
  for (const char* statement : kXbaseNumbersAsDoubles) TestDatabase(library).Execute({statement});
  transaction.Commit();
}

void MakeOldest(Library& library) {
  MakeXbaseNumbersDoubles(library);
  constexpr db::FieldType kText = db::FieldType::kText;
  db::Database& database = TestDatabase(library);
  db::Transaction transaction(library.services().engine);
  for (const char* statement : kOldestRows) database.Execute({statement});
  for (const auto& [table, later_columns, narrower, former] : kDifferences) {
    // For qvTables this gathers twelve changes: ten later columns by name alone, table_alias under
    // its own name with 20 characters, and char_format, which has no earlier name, with 10.
    std::vector<db::FieldChange> changes;
    for (const std::string& column : Split(later_columns, " ")) changes.push_back({column});
    if (narrower != nullptr) changes.push_back({narrower, narrower, 20, kText});
    if (former != nullptr) changes.push_back({"", former, 10, kText});
    db::AlterTable(database, table, changes);
  }
  // The row statements have already set Version to 1.0, which fits into five characters.
  db::AlterTable(database, "qvParameters", {{"Version", "Version", 5, kText}});
  database.DeleteTable("qvDictTableExtras");

  db::TableDef header = database.Describe("qvSetupHeader");
  // Only the primary index stays in the definition. ReplaceTable gets a callback that copies the
  // records from the table as it stands into the fresh one.
  std::erase_if(header.indexes, [](const db::IndexDef& index) { return !index.primary; });
  database.ReplaceTable(
      header, [&](db::Table& fresh) { db::CopyRecords(*database.OpenTable(header.name), fresh); });
  transaction.Commit();
}

}  // namespace qv::test
