// The drivers of a new library, and the data types of each.

#include <span>
#include <string>
#include <utility>

#include "main/library/shipped_rows.h"
#include "platform/database/table_def.h"

namespace qv {
namespace {

using enum db::FieldType;

constexpr char kSame[] = "SAME";
// Each number keeps its type, and with it the width and decimals that hold it: a Long becomes
// N(11,0) and a Currency N(21,4), not a Double's N(24,15).
constexpr char kDbaseConversion[] = "[1] [2] [3] [4] [5] [6] [7] [8] [10] [11=0] [12]";
constexpr char kFoxProConversion[] = "[1] [2] [3] [4] [5] [6] [7] [8] [10] [11] [12]";
constexpr char kParadox3Conversion[] =
    "[1=3] [2=3] [3] [4=7] [5=7] [6=7] [7] [8] [10] [11=0] [12=0]";

// A driver whose database is one file that holds all its tables.
DriverRow FileDriver(std::string name, std::string connect, std::string mask, bool installed) {
  return {.driver_name = std::move(name),
          .driver_connect = std::move(connect),
          .default_mask = std::move(mask),
          .installed = installed,
          .data_type_conversion = kSame};
}

// A driver whose database is a directory with a file for each table.
DriverRow DirectoryDriver(std::string name, std::string connect, std::string extension,
                          std::string mask, std::string conversion) {
  return {.driver_name = std::move(name),
          .driver_connect = std::move(connect),
          .default_mask = std::move(mask),
          .use_dir_for_db = true,
          .installed = true,
          .table_extension = std::move(extension),
          .data_type_conversion = std::move(conversion)};
}

DriverRow XbaseDriver(std::string name, std::string connect, std::string index_mask,
                      std::string conversion) {
  DriverRow driver =
      DirectoryDriver(std::move(name), std::move(connect), "DBF", "*.DBF", std::move(conversion));
  driver.inf_file_req = true;
  driver.compound_index = index_mask != "*.NDX";
  driver.index_mask = std::move(index_mask);
  return driver;
}

// One way to store a field. The choices that share a name are the sizes of one data type, and the
// first of them is its standard. Without a size name the user types the size.
struct TypeChoice {
  std::string_view name;
  db::FieldType type;
  std::string_view size_name;
};

constexpr TypeChoice kEngineTypes[] = {
    {"Text", kText, ""},
    {"Memo", kMemo, "-"},
    {"Number", kDouble, "Double"},
    {"Number", kByte, "Byte"},
    {"Number", kInteger, "Integer"},
    {"Number", kLong, "Long Integer"},
    {"Number", kSingle, "Single"},
    {"Date/Time", kDate, "8"},
    {"Currency", kCurrency, "8"},
    {"Counter", kCounter, "4"},
    {"Yes/No", kYesNo, "1"},
    {"OLE Object", kLongBinary, "-"},
};

// The sizes of Numeric are the types whose numbers it holds, each with its own width. The last
// type is offered for FoxPro only.
constexpr TypeChoice kXbaseTypes[] = {
    {"Character", kText, ""},           {"Numeric", kDouble, "Double"},
    {"Numeric", kByte, "Byte"},         {"Numeric", kInteger, "Integer"},
    {"Numeric", kLong, "Long Integer"}, {"Numeric", kSingle, "Single"},
    {"Numeric", kCurrency, "Currency"}, {"Date", kDate, "8"},
    {"Logical", kYesNo, "1"},           {"Memo", kMemo, "-"},
    {"General", kLongBinary, "-"},
};

// The last two came with version 4.
constexpr TypeChoice kParadoxTypes[] = {
    {"Alphanumeric", kText, ""},
    {"Number", kDouble, "Double"},
    {"Short Number", kInteger, "Integer"},
    {"Currency", kCurrency, "8"},
    {"Date", kDate, "8"},
    {"Memo", kMemo, "-"},
    {"OLE Object", kLongBinary, "-"},
};

constexpr TypeChoice kTextTypes[] = {
    {"Text", kText, ""}, {"Numeric", kDouble, ""}, {"Date", kDate, ""}};

constexpr TypeChoice kCellTypes[] = {
    {"Text", kText, ""}, {"Numeric", kDouble, "Double"}, {"Date", kDate, "8"}};

void AddTypes(std::vector<DataTypeRow>& rows, std::string_view driver,
              std::span<const TypeChoice> choices, bool has_counter = false) {
  std::string_view previous_name;
  for (const TypeChoice& choice : choices) {
    if (choice.type == kCounter && !has_counter) continue;
    DataTypeRow row{.driver_name = std::string(driver),
                    .data_type_name = std::string(choice.name),
                    .rec_type = "D",
                    .data_type = choice.type,
                    .field_size_name = std::string(choice.size_name)};
    if (!choice.size_name.empty()) {
      row.field_size_num = db::FieldTypeSize(choice.type == kCounter ? kLong : choice.type, 0);
      row.field_size = std::to_string(row.field_size_num);
    }
    if (std::exchange(previous_name, choice.name) != choice.name) rows.push_back(row);
    row.rec_type = 'S';
    if (!choice.size_name.empty()) rows.push_back(row);
  }
}

}  // namespace

DriverRow WorksheetDriver(std::string name, std::string connect, std::string extension,
                          std::string mask) {
  return DirectoryDriver(std::move(name), std::move(connect), std::move(extension), std::move(mask),
                         kWorksheetConversion);
}

std::vector<DriverRow> ShippedDrivers() {
  return {
      FileDriver("Quorvel Database", "", "*.MDB", /*installed=*/true),
      FileDriver("ODBC", "ODBC;", "*.DSN", /*installed=*/true),
      FileDriver("Btrieve", "BTRIEVE;", "*.DDF", /*installed=*/false),
      XbaseDriver("dBase III", "DBASE III;", "*.NDX", kDbaseConversion),
      XbaseDriver("dBase IV", "DBASE IV;", "*.MDX", kDbaseConversion),
      XbaseDriver("FoxPro 2.5", "FOXPRO 2.5;", "*.CDX", kFoxProConversion),
      DirectoryDriver("Paradox 3.x", "PARADOX 3.X;", "DB", "*.DB", kParadox3Conversion),
      DirectoryDriver("Paradox 4.x", "PARADOX 4.X;", "DB", "*.DB", kParadox4Conversion),
      DirectoryDriver("Text File", "EXT;TEXT", "TXT", "*.txt;*.dat;*.asc;*.csv", kTextConversion),
      WorksheetDriver("Excel v2.1-5.0", "EXT;EXCEL", "XLS", "*.XLS"),
      WorksheetDriver("Lotus 123 v1.0-v2.x", "EXT;LOTUS", "WK1", "*.WKS;*.WK1;*.WK2"),
      WorksheetDriver("Lotus 123 v3.0-v5.0", "EXT;LOTUS3", "WK1", "*.WK3;*.WK4;*.WK5"),
      WorksheetDriver("Quattro PRO v1.0-v6.0", "EXT;QUATTRO", "WQ1", "*.WKQ;*.WQ?;*.WB?"),
      WorksheetDriver("Symphony v1.x", "EXT;SYMPHONY", "WR1", "*.WR?"),
  };
}

std::vector<DataTypeRow> ShippedDataTypes() {
  std::vector<DataTypeRow> rows;
  AddTypes(rows, "QUORVEL DATABASE", kEngineTypes, /*has_counter=*/true);
  AddTypes(rows, "ODBC", kEngineTypes);
  AddTypes(rows, "BTRIEVE", kEngineTypes);
  AddTypes(rows, "DBASE III", std::span(kXbaseTypes).first(std::size(kXbaseTypes) - 1));
  AddTypes(rows, "DBASE IV", std::span(kXbaseTypes).first(std::size(kXbaseTypes) - 1));
  AddTypes(rows, "FOXPRO 2.5", kXbaseTypes);
  AddTypes(rows, "PARADOX 3.X", std::span(kParadoxTypes).first(std::size(kParadoxTypes) - 2));
  AddTypes(rows, "PARADOX 4.X", kParadoxTypes);
  AddTypes(rows, "TEXT FILE", kTextTypes);
  AddTypes(rows, kWorksheetTypes, kCellTypes);
  return rows;
}

}  // namespace qv
