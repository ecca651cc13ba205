/*
 * Loads one driver's rows of tblDataTypes at construction and splits them into a list of types and
 * a list of sizes, from which the later lookups are answered without going back to the library. A
 * choice made by name goes through FindType or FindSize. A field read from a table goes the other
 * way: Describe asks Closest for the row nearest to its stored type and size, and copies the
 * driver's names into the field. The pointers returned point into the two lists, so they last no
 * longer than the object's lists do.
 */
#include "main/tables/structure/driver_types.h"

#include <fmt/format.h>

#include <algorithm>

#include "main/library/shipped_rows.h"
#include "main/tables/opening/type_conversion.h"
#include "platform/database/table_kinds.h"
#include "platform/system/number.h"
#include "platform/system/text.h"

namespace qv {
namespace {

template <class Test>
const DataTypeRow* FindRow(const std::vector<DataTypeRow>& rows, Test test) {
  const auto found = std::ranges::find_if(rows, test);
  return found == rows.end() ? nullptr : &*found;
}

}  // namespace

DriverTypes::DriverTypes(const Library& library, const TableRow& table)
    : driver_(db::KindOf(table.database_connect).holds_cells ? std::string(kWorksheetTypes)
                                                             : Upper(table.connect_name)),
      conversion_(
          library.DriverFor(table.database_connect).value_or(DriverRow()).data_type_conversion),
      text_file_(db::KindOf(table.database_connect).holds_lines) {
  // The rows arrive by type name. Those of record type D become types, and whatever else the
  // driver has counts as a size.
  for (const DataTypeRow& row : library.tblDataTypes.Where({{&DataTypeRow::driver_name, driver_}},
                                                           {&DataTypeRow::data_type_name})) {
    (EqualsNoCase(row.rec_type, "D") ? types_ : sizes_).push_back(row);
  }
  // Sorted as numbers, since as text "10" would come before "9". FindRow returns the first match,
  // so a search by type alone in Closest gets the smallest size of that type. The sort is stable,
  // so equal sizes stay in name order.
  std::ranges::stable_sort(sizes_, {}, [](const auto& row) { return IntVal(row.field_size); });
}

std::vector<std::string> DriverTypes::TypeNames() const {
  std::vector<std::string> names;
  for (const DataTypeRow& type : types_) names.push_back(type.data_type_name);
  return names;
}

std::vector<std::string> DriverTypes::SizeNames(std::string_view type_name) const {
  std::vector<std::string> names;
  for (const DataTypeRow& size : sizes_) {
    if (EqualsNoCase(size.data_type_name, type_name)) names.push_back(size.field_size_name);
  }
  return names;
}

const DataTypeRow* DriverTypes::FindType(std::string_view type_name) const {
  return FindRow(types_, [&](auto& type) { return EqualsNoCase(type.data_type_name, type_name); });
}

const DataTypeRow* DriverTypes::FindSize(std::string_view type_name,
                                         std::string_view size_name) const {
  return FindRow(sizes_, [&](const DataTypeRow& size) {
    return EqualsNoCase(size.data_type_name, type_name) &&
           EqualsNoCase(size.field_size_name, size_name);
  });
}

// The number is written to size_text first and stays there if the search fails or the row found
// has no size name. In a text file every numeric type goes by the one name "Numeric", and its size
// stays a width in characters; row.type itself is not changed.
bool DriverTypes::Describe(StructureRow& row) const {
  row.size_text = std::to_string(row.size);
  if (text_file_ && db::IsNumeric(row.type)) {
    row.type_name = "Numeric";
    return true;
  }
  const DataTypeRow* type = Closest(row);
  if (!type) return false;
  row.type_name = type->data_type_name;
  if (!text_file_ && !type->field_size_name.empty()) row.size_text = type->field_size_name;
  return true;
}

// A table made elsewhere can hold a type that the driver does not offer for new ones.
const DataTypeRow* DriverTypes::Closest(const StructureRow& row) const {
  const db::FieldType stored =
      row.type == db::FieldType::kCounter ? db::FieldType::kLong : row.type;
  const TypeRule rule = ApplyTypeRule(conversion_, stored);
  // The field's own type is tried before the one the conversion rule gives, and for each of them
  // the sizes before the types. A kCounter field thus looks for a counter first, and then for
  // whatever the rule makes of kLong.
  for (const auto type : {row.type, rule.unsupported ? db::FieldType::kText : rule.type}) {
    const auto has_type = [&](const DataTypeRow& each) { return each.data_type == type; };
    if (const DataTypeRow* size = FindRow(sizes_, has_type)) return size;
    if (const DataTypeRow* found = FindRow(types_, has_type)) return found;
  }
  // As a last resort the type is ignored and the size alone decides: a field of size 8 takes the
  // first size row whose field_size reads as 8.
  return FindRow(sizes_, [&](auto& size) { return ParseInteger(size.field_size) == row.size; });
}

std::string DriverTypes::MissingTypeText(const StructureRow& row) const {
  return fmt::format(
      "Error in file QVDATATYPES.  Record is missing. for driver {}, field type {} and field size "
      "{}.",
      driver_, static_cast<int>(row.type), row.size);
}

}  // namespace qv
