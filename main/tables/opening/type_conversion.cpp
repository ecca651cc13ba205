/*
 * Fits the type, name and size of a field to the kind of table that a connect string stands for.
 * Types follow the conversion rule in the driver's row, names the field-name style and length
 * limit of the table kind, and sizes its width limits and the rows of tblDataTypes. The three
 * conversions are separate and keep no state, so a caller passes the names already used and, for a
 * size, the type it wants measured.
 */
#include "main/tables/opening/type_conversion.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>

#include "main/library/shipped_rows.h"
#include "platform/database/errors.h"
#include "platform/database/table_kinds.h"
#include "platform/system/error.h"
#include "platform/system/number.h"
#include "platform/system/text.h"

namespace qv {
namespace {

// From this many other names on, a name is no longer compared with them and may repeat one.
constexpr size_t kMostComparedFields = 255;
constexpr int kWidestCell = 255;
constexpr int kDefaultTextSize = 30;

// A # becomes two characters, so the result can be longer than the name; the caller cuts it
// afterwards.
std::string XbaseName(std::string_view name) {
  std::string valid;
  while (!name.empty()) {
    const char32_t c = PopCharacter(name);
    if (IsAsciiLetter(c) || IsDigit(c) || c == '\t' || c == '\b') {
      valid += static_cast<char>(c);
    } else {
      valid += c == '#' ? "NO" : "_";
    }
  }
  if (valid.starts_with('_')) valid[0] = 'Z';
  return valid;
}

// Each clash lengthens the name as it then stands: NAME, NAME2, NAME23.
std::string MakeUnique(std::string name, size_t longest, std::span<const std::string> others) {
  // A blank name counts as taken, so it always gets a number.
  const auto is_taken = [&] {
    return IsBlank(name) || std::ranges::any_of(others, [&](const std::string& other) {
             return EqualsNoCase(TrimRight(other), TrimRight(name));
           });
  };
  for (int counter = 2; is_taken(); ++counter) {
    const std::string digits = std::to_string(counter);
    // At least two characters give way even to a single digit: at a limit of 10, ABCDEFGHIJ
    // becomes ABCDEFGH2.
    const size_t room = std::max<size_t>(digits.size(), 2);
    const size_t length = Length(name);
    name = std::string(Left(name, length + room > longest ? length - room : length)) + digits;
  }
  return name;
}

// A size listed for any type of this kind is kept. Otherwise the first row for the type decides,
// and without one, or with a blank size there, the size stays.
int StandardSize(const Library& library, db::FieldType type, int size, const db::TableKind& kind) {
  const auto rows = library.tblDataTypes.Where({{&DataTypeRow::driver_name, DataTypesName(kind)}});
  const auto has_size = [&](const DataTypeRow& row) {
    return ParseInteger(row.field_size) == size;
  };
  if (std::ranges::any_of(rows, has_size)) return size;
  const auto row = std::ranges::find(rows, type, &DataTypeRow::data_type);
  return row == rows.end() || IsBlank(row->field_size) ? size : IntVal(row->field_size);
}

}  // namespace

// For type 4, "[4]" keeps it, "[4=7]" turns it into 7 and "[4=0]" marks it unsupported. SAME
// anywhere in the rule outweighs such items.
TypeRule ApplyTypeRule(std::string_view rule, db::FieldType type) {
  const int number = static_cast<int>(type);
  if (ContainsNoCase(rule, "SAME") || Contains(rule, fmt::format("[{}]", number))) return {type};
  const std::string item = fmt::format("[{}=", number);
  const size_t at = rule.find(item);
  if (at == rule.npos) return {};
  const int converted = IntVal(rule.substr(at + item.size()));
  return {static_cast<db::FieldType>(converted), converted == 0};
}

db::FieldType ConvertDataType(const Library& library, std::string_view connect,
                              db::FieldType type) {
  const std::optional<DriverRow> driver = library.DriverFor(connect);
  if (!driver) throw Error(db::kNoCurrentRecord, "No current record.");
  // Done before the rule is applied, so the rule for a long decides what a counter becomes.
  if (type == db::FieldType::kCounter && !db::KindOf(connect).has_counter)
    type = db::FieldType::kLong;
  const TypeRule rule = ApplyTypeRule(driver->data_type_conversion, type);
  return rule.unsupported ? db::FieldType::kText : rule.type;
}

std::string ConvertFieldName(std::string_view name, std::string_view connect,
                             std::span<const std::string> other_names) {
  std::string valid(name);
  std::erase_if(valid, [](char c) { return c == '[' || c == ']'; });
  const db::TableKind& kind = db::KindOf(connect);
  const size_t longest = kind.longest_field_name();
  switch (kind.field_names) {
    case db::FieldNames::kXbase:
      valid = XbaseName(valid);
      break;
    case db::FieldNames::kParadox:
      std::ranges::replace_if(
          valid, [](char c) { return c == '(' || c == ')'; }, '_');
      break;
    case db::FieldNames::kText:
      std::ranges::replace(valid, ',', '_');
      break;
    case db::FieldNames::kAny:
      break;
  }
  valid.resize(Left(valid, longest).size());
  if (other_names.size() < kMostComparedFields) valid = MakeUnique(valid, longest, other_names);
  return std::string(TrimLeft(valid));
}

int ConvertFieldSize(const Library& library, db::FieldType type, int size,
                     std::string_view connect) {
  const db::TableKind& kind = db::KindOf(connect);
  if (kind.holds_cells) size = std::min(size, kWidestCell);
  if (type != db::FieldType::kText) return StandardSize(library, type, size, kind);
  if (kind.bounded_text) size = std::min(size, kind.widest_text);
  return size == 0 ? kDefaultTextSize : size;
}

}  // namespace qv
