// The drivers of a new library, and the data types of each.

#include <span>
#include <string>
#include <utility>

#include "main/library/shipped_rows.h"
#include "platform/database/table_def.h"
#include "platform/database/table_kinds.h"

namespace qv {
namespace {

using enum db::FieldType;

// A new library's row of a kind.
DriverRow ShippedDriver(const db::TableKind& kind) {
  return {.driver_name = std::string(kind.driver_name),
          .driver_connect = std::string(kind.connect),
          .default_mask = std::string(kind.default_mask),
          .use_dir_for_db = kind.is_directory(),
          .installed = kind.installed,
          .inf_file_req = kind.needs_index_file,
          .compound_index = kind.compound_index,
          .index_mask = std::string(kind.index_mask),
          .table_extension = std::string(kind.table_extension),
          .data_type_conversion = std::string(kind.type_conversion)};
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
  return {.driver_name = std::move(name),
          .driver_connect = std::move(connect),
          .default_mask = std::move(mask),
          .use_dir_for_db = true,
          .installed = true,
          .table_extension = std::move(extension),
          .data_type_conversion = kWorksheetConversion};
}

std::vector<DriverRow> ShippedDrivers() {
  std::vector<DriverRow> rows;
  for (const db::TableKind& kind : db::TableKinds()) rows.push_back(ShippedDriver(kind));
  return rows;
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
