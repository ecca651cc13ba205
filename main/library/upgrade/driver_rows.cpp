/*
 * Brings the rows for drivers and their data types from older forms of the library to newer ones,
 * in steps that work on the library inside an Upgrade. Several steps have a companion that tells
 * whether the old state is still there. Rows are found by name, and some steps rename what others
 * look for, so their order matters: the Excel driver goes from "Excel 4.0" through "Excel" to
 * "Excel v2.1-5.0". Driver names are in mixed case in tblDrivers but in capitals in tblDataTypes,
 * and a rename has to cover both.
 */
#include "main/library/upgrade/driver_rows.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "main/common/connect.h"
#include "main/common/ini.h"
#include "main/library/library_writes.h"
#include "main/library/shipped_rows.h"
#include "platform/system/text.h"

namespace qv::upgrade {
namespace {

using enum db::FieldType;

constexpr char kTextDriver[] = "Text File";
constexpr char kTextTypes[] = "TEXT FILE";
constexpr char kExcel4Driver[] = "Excel 4.0";
constexpr char kQuattroDriver[] = "Quattro PRO v1.0-v6.0";
constexpr char kExampleFunction[] = "MyFunction()";

// A driver and the conversion with which it made every number a Double. The text is compared as a
// whole, so any edit by the user, even to a single item, sets a row apart from it.
struct XbaseDriver {
  std::string_view name;
  std::string_view double_only_conversion;
};

constexpr XbaseDriver kXbaseDrivers[] = {
    {"dBase III", "[1] [2=7] [3=7] [4=7] [5=7] [6=7] [7] [8] [10] [11=0] [12]"},
    {"dBase IV", "[1] [2=7] [3=7] [4=7] [5=7] [6=7] [7] [8] [10] [11=0] [12]"},
    {"FoxPro 2.5", "[1] [2=7] [3=7] [4=7] [5=7] [6=7] [7] [8] [10] [11] [12]"},
};

std::optional<DriverRow> FindDriver(const Library& library, std::string_view name) {
  return library.tblDrivers.Find({{&DriverRow::driver_name, name}});
}

void ChangeDriver(Library& library, std::string_view name,
                  const std::function<void(DriverRow&)>& change) {
  Writable(library).tblDrivers.Change({{&DriverRow::driver_name, name}}, change);
}

using Renames = std::initializer_list<std::pair<std::string_view, std::string_view>>;

// Goes through the pairs in order, each over the whole table, so a later pair also catches rows
// that an earlier one has just renamed. No pair may therefore start from a name that an earlier
// pair in the same list produces, unless that is wanted.
template <class Row>
void Rename(LibraryTable<Row>& table, std::string Row::*name, Renames renames) {
  for (const auto& rename : renames) {
    table.Change({{name, rename.first}}, [&](Row& row) { row.*name = rename.second; });
  }
}

// Adds the row, or puts it in place of the one with its names.
void PutDataType(Library& library, const DataTypeRow& row) {
  // The size name is not part of the condition, so all sizes of the type in that record type give
  // way to the one row.
  Writable(library).tblDataTypes.DeleteWhere({{&DataTypeRow::driver_name, row.driver_name},
                                              {&DataTypeRow::data_type_name, row.data_type_name},
                                              {&DataTypeRow::rec_type, row.rec_type}});
  Writable(library).tblDataTypes.Add(row);
}

// Derives the driver and its data types from those of Paradox 3.x. Without that driver there is
// nothing to copy, and if Paradox 4.x exists it is left as it is.
void AddParadox4(Library& library) {
  std::optional<DriverRow> driver = FindDriver(library, "Paradox 3.x");
  if (!driver || FindDriver(library, "Paradox 4.x")) return;
  driver->driver_name = "Paradox 4.x";
  driver->driver_connect = "PARADOX 4.X;";
  driver->data_type_conversion = kParadox4Conversion;
  Writable(library).tblDrivers.Add(*driver);

  constexpr char kTypes[] = "PARADOX 4.X";
  std::vector<DataTypeRow> types =
      library.tblDataTypes.Where({{&DataTypeRow::driver_name, "PARADOX 3.X"}});
  for (DataTypeRow& type : types) type.driver_name = kTypes;
  Writable(library).tblDataTypes.AddAll(types);
  // Follows the copying, so that these rows replace any Memo or OLE Object rows that came over
  // from Paradox 3.x.
  PutDataType(library, {kTypes, "Memo", "D"});
  PutDataType(library, {kTypes, "Memo", "S", kMemo, "0", "-"});
  PutDataType(library, {kTypes, "OLE Object", "D"});
  PutDataType(library, {kTypes, "OLE Object", "S", kLongBinary, "0", "-"});
}

void SwitchToNewerDrivers(Library& library) {
  AddParadox4(library);
  Rename(Writable(library).tblDrivers, &DriverRow::driver_name,
         {{"Btrieve 5.1x", "Btrieve"}, {"Access 1.0", "Access 2.0"}, {"Access 1.1", "Access 1.x"}});
  Rename(Writable(library).tblTables, &TableRow::connect_name,
         {{"Btrieve 5.1x", "Btrieve"}, {"Access 1.0", "Access 1.x"}, {"Access 1.1", "Access 1.x"}});
  Rename(Writable(library).tblDataTypes, &DataTypeRow::driver_name,
         {{"BTRIEVE 5.1X", "BTRIEVE"}, {"ACCESS 1.0", "ACCESS 1.X"}, {"ACCESS 1.1", "ACCESS 2.0"}});
}

void SwitchToOlderDrivers(Library& library) {
  Writable(library).tblDataTypes.DeleteWhere({{&DataTypeRow::driver_name, "PARADOX 4.X"}});
  Rename(Writable(library).tblDataTypes, &DataTypeRow::driver_name,
         {{"BTRIEVE", "BTRIEVE 5.1X"}, {"ACCESS 1.X", "ACCESS 1.0"}, {"ACCESS 2.0", "ACCESS 1.1"}});

  // Used for both tables and drivers, so that the name in a table row goes on matching a driver.
  const Renames names = {
      {"Btrieve", "Btrieve 5.1x"}, {"Access 1.x", "Access 1.0"}, {"Access 2.0", "Access 1.1"}};
  // Tables on Paradox 4.x move to 3.x, in connect string and in name, before the driver row is
  // deleted, so none is left naming a driver that is gone. Switching to the newer drivers later
  // does not move them back.
  Rename(Writable(library).tblTables, &TableRow::database_connect,
         {{"PARADOX 4.X;", "PARADOX 3.X;"}});
  Rename(Writable(library).tblTables, &TableRow::connect_name, {{"Paradox 4.x", "Paradox 3.x"}});
  Rename(Writable(library).tblTables, &TableRow::connect_name, names);
  Writable(library).tblDrivers.DeleteWhere({{&DriverRow::driver_name, "Paradox 4.x"}});
  Rename(Writable(library).tblDrivers, &DriverRow::driver_name, names);
}

bool ConvertsNumbersToDouble(const Library& library, const XbaseDriver& xbase) {
  const std::optional<DriverRow> driver = FindDriver(library, xbase.name);
  return driver && driver->data_type_conversion == xbase.double_only_conversion;
}

// The sizes of Numeric that a new library has for the driver and this one lacks.
void AddNumericSizes(Library& library, std::string_view driver) {
  LibraryTable<DataTypeRow>& types = Writable(library).tblDataTypes;
  for (const DataTypeRow& shipped : ShippedDataTypes()) {
    // Data types name their driver in capitals, so dBase III is matched as DBASE III.
    if (shipped.driver_name != Upper(driver) || shipped.data_type_name != "Numeric" ||
        shipped.rec_type != "S") {
      continue;
    }
    // Looks for the size name as well, so a size that is there already, such as Double, is neither
    // added twice nor overwritten.
    if (!types.Find({{&DataTypeRow::driver_name, shipped.driver_name},
                     {&DataTypeRow::data_type_name, shipped.data_type_name},
                     {&DataTypeRow::rec_type, shipped.rec_type},
                     {&DataTypeRow::field_size_name, shipped.field_size_name}})) {
      types.Add(shipped);
    }
  }
}

}  // namespace

void SwitchDriverGeneration(Upgrade& upgrade) {
  Library& library = upgrade.library;
  Services& services = library.services();
  // An INI without the entry says nothing about the generation.
  const std::string entry = ReadINI("Installable ISAMs", "dBase IV", services.settings.gIniFile);
  // XBS200.DLL counts as newer, and any other entry that is not empty as older.
  const bool newer = Contains(entry, "200");
  // Looks for the Btrieve name of the other generation. With XBS200.DLL that is "Btrieve 5.1x";
  // the switch renames it, so the next run finds nothing and returns before the status line is
  // set.
  if (entry.empty() || !FindDriver(library, newer ? "Btrieve 5.1x" : "Btrieve")) return;
  services.user.SetStatusLine("Updating library file to new format...");
  newer ? SwitchToNewerDrivers(library) : SwitchToOlderDrivers(library);
}

void ResizeBtrieveLong(Upgrade& upgrade) {
  Writable(upgrade.library)
      .tblDataTypes.Change({{&DataTypeRow::driver_name, "BTRIEVE"}}, [](DataTypeRow& row) {
        if (row.data_type == kLong) row.field_size = "4";
      });
}

// FreeTextSizes deletes both rows added here and replaces the conversion, so this step would undo
// that one if it came after it.
void AddTextMemoAndDate(Upgrade& upgrade) {
  ChangeDriver(upgrade.library, kTextDriver, [](DriverRow& driver) {
    driver.data_type_conversion = "[1=7] [2=7] [3=7] [4=7] [5=7] [6=7] [7] [8] [10] [11=0] [12]";
    // Only two characters, so HasShortTextMask holds until a longer mask is set.
    driver.default_mask = "*.";
  });
  PutDataType(upgrade.library, {kTextTypes, "Memo", "S", kMemo, "0", "-"});
  PutDataType(upgrade.library, {kTextTypes, "Date", "S", kDate, "8", "8"});
}

void FreeTextSizes(Upgrade& upgrade) {
  LibraryTable<DataTypeRow>& types = Writable(upgrade.library).tblDataTypes;
  // Where gives a list of its own, so rows can be deleted from the table while the loop runs.
  for (DataTypeRow& row : types.Where({{&DataTypeRow::driver_name, kTextTypes}})) {
    const std::string name = Upper(row.data_type_name);
    // Memo goes for both record types, Date and Numeric only for S. The remaining Date row becomes
    // a real date, and the D row of Numeric stays as it is.
    if (name == "MEMO" || (row.rec_type == "S" && (name == "DATE" || name == "NUMERIC"))) {
      types.Delete(row);
    } else if (name == "DATE") {
      row.data_type = kDate;
      types.Save(row);
    }
  }
  ChangeDriver(upgrade.library, kTextDriver,
               [](DriverRow& driver) { driver.data_type_conversion = kTextConversion; });
}

bool ReadsTextThroughOdbc(const Upgrade& upgrade) {
  const std::optional<DriverRow> driver = FindDriver(upgrade.library, kTextDriver);
  return driver && EqualsNoCase(driver->driver_connect, kOdbcTextConnect);
}

void ReadTextDirectly(Upgrade& upgrade) {
  Library& library = upgrade.library;
  ChangeDriver(library, kTextDriver, [](DriverRow& row) { row.driver_connect = kTextConnect; });
  // Finds the driver by its old name, so this has to run before RenameExcel4Driver.
  ChangeDriver(library, kExcel4Driver, [](DriverRow& row) { row.driver_connect = "EXT;EXCEL"; });
  // Selects the tables by the new connect string, which this step does not give them; a table that
  // still has another one keeps its surround_char.
  Writable(library).tblTables.Change({{&TableRow::database_connect, kTextConnect}},
                                     [](TableRow& table) { table.surround_char = "\""; });
}

bool HasShortTextMask(const Upgrade& upgrade) {
  const std::optional<DriverRow> driver = FindDriver(upgrade.library, kTextDriver);
  // "*.txt" has 5 characters and counts as short, "*.txt;*.dat" has 11 and does not. Without the
  // text driver the answer is no.
  return driver && driver->default_mask.size() < 6;
}

void SetTextMask(Upgrade& upgrade, std::string_view mask) {
  ChangeDriver(upgrade.library, kTextDriver, [&](DriverRow& row) { row.default_mask = mask; });
}

// Turns false once RenameExcel4Driver has given the driver its new name.
bool HasExcel4Driver(const Upgrade& upgrade) {
  return FindDriver(upgrade.library, kExcel4Driver).has_value();
}

void RenameExcel4Driver(Upgrade& upgrade) {
  ChangeDriver(upgrade.library, kExcel4Driver, [](DriverRow& driver) {
    driver.driver_name = "Excel";
    driver.data_type_conversion = kWorksheetConversion;
  });
  LibraryTable<DataTypeRow>& types = Writable(upgrade.library).tblDataTypes;
  // Has to come before the rename, as the condition uses the old name.
  types.DeleteWhere(
      {{&DataTypeRow::driver_name, "EXCEL 4.0"}, {&DataTypeRow::data_type_name, "Logical"}});
  Rename(types, &DataTypeRow::driver_name, {{"EXCEL 4.0", "EXCEL"}});
  types.Change({{&DataTypeRow::driver_name, kTextTypes},
                {&DataTypeRow::data_type_name, "Numeric"},
                {&DataTypeRow::rec_type, "D"}},
               [](DataTypeRow& row) { row.data_type = kDouble; });
}

void AddWorksheetDrivers(Upgrade& upgrade) {
  Library& library = upgrade.library;
  Rename(Writable(library).tblDataTypes, &DataTypeRow::driver_name, {{"EXCEL", kWorksheetTypes}});
  // Finds its row only after RenameExcel4Driver has made the name "Excel".
  Rename(Writable(library).tblDrivers, &DriverRow::driver_name, {{"Excel", "Excel v2.1-5.0"}});
  // Taken by value because the elements of an initializer list are const and installed is set on
  // each.
  for (DriverRow driver : {
           WorksheetDriver("Lotus 123 v1.0-v2.x", "EXT;LOTUS", "WK1", "*.WKS;*.WK1;*.WK2"),
           WorksheetDriver("Lotus 123 v3.0-v5.0", "EXT;LOTUS3", "WK1", "*.WK3;*.WK4;*.WK5"),
           WorksheetDriver(kQuattroDriver, "EXT;QUATTRO", "WQ1", "*.WQ?"),
           WorksheetDriver("Symphony v1.x", "EXT;SYMPHONY", "WR1", "*.WR?"),
       }) {
    // True only if the table already has an Installed column.
    driver.installed = upgrade.FindColumn(library.tblDrivers.name(), "Installed").has_value();
    // Leaves a driver that is there already alone, so that repeating the step adds no second row.
    if (!FindDriver(library, driver.driver_name)) Writable(library).tblDrivers.Add(driver);
  }
}

// Changes the row that AddWorksheetDrivers adds with the mask *.WQ? and so belongs after it.
void WidenQuattroMask(Upgrade& upgrade) {
  ChangeDriver(upgrade.library, kQuattroDriver, [](DriverRow& driver) {
    driver.default_mask = "*.WKQ;*.WQ?;*.WB?";
    driver.table_extension = "WQ1";
  });
}

bool ConvertsXbaseNumbersToDouble(const Upgrade& upgrade) {
  return std::ranges::any_of(kXbaseDrivers, [&](const XbaseDriver& xbase) {
    return ConvertsNumbersToDouble(upgrade.library, xbase);
  });
}

void KeepXbaseNumberWidths(Upgrade& upgrade) {
  Library& library = upgrade.library;
  // Kept in a variable because today points into it.
  const std::vector<DriverRow> shipped = ShippedDrivers();
  for (const XbaseDriver& xbase : kXbaseDrivers) {
    // Each driver is judged by itself: if the user edited dBase IV, dBase III and FoxPro 2.5 are
    // still brought up to date.
    if (!ConvertsNumbersToDouble(library, xbase)) continue;
    // ShippedDrivers has to contain every name in kXbaseDrivers, as the row found is used
    // directly.
    const auto today = std::ranges::find(shipped, xbase.name, &DriverRow::driver_name);
    ChangeDriver(library, xbase.name, [&](DriverRow& driver) {
      driver.data_type_conversion = today->data_type_conversion;
    });
    AddNumericSizes(library, xbase.name);
  }
}

bool HasExampleFunction(const Upgrade& upgrade) {
  return upgrade.library.tblFunctions.Find({{&FunctionRow::function_name, kExampleFunction}})
      .has_value();
}

void DeleteExampleFunction(Upgrade& upgrade) {
  Writable(upgrade.library)
      .tblFunctions.DeleteWhere({{&FunctionRow::function_name, kExampleFunction}});
  // At 26 characters this mask no longer counts as short for HasShortTextMask.
  SetTextMask(upgrade, "*.txt;*.dat;*.csv;*.asc;*.");
}

}  // namespace qv::upgrade
