// What a table is made of, in the same terms for every driver.

#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/system/value.h"

namespace qv::db {

// The numbers are stored in libraries and sent to host programs.
enum class FieldType {
  kNone = 0,
  kYesNo = 1,
  kByte = 2,
  kInteger = 3,
  kLong = 4,
  kCurrency = 5,
  kSingle = 6,
  kDouble = 7,
  kDate = 8,
  kText = 10,
  kLongBinary = 11,
  kMemo = 12,
  kCounter = 16,  // in a library's field rows only; in a table it is a kLong with kAutoIncrement
};

constexpr bool IsNumeric(FieldType type) {
  return type >= FieldType::kYesNo && type <= FieldType::kDouble;
}
constexpr bool IsLarge(FieldType type) {
  return type == FieldType::kLongBinary || type == FieldType::kMemo;
}

// A Long of this size holds 64 bits, as the integers of other programs' databases do.
inline constexpr int kWideLongSize = 8;

// The storage size of a type that has one (0 for the large types), else `size`.
int FieldTypeSize(FieldType type, int size);

// The attribute of a field that the table fills itself.
inline constexpr int kAutoIncrement = 16;

struct FieldDef {
  std::string name;
  FieldType type = FieldType::kText;
  int size = 0;  // characters for kText, where 0 is no limit; else bytes
  int attributes = 0;

  friend bool operator==(const FieldDef&, const FieldDef&) = default;
};

struct IndexField {
  std::string name;
  bool descending = false;

  friend bool operator==(const IndexField&, const IndexField&) = default;
};

// To and from an index expression such as "+[Name];-[Born]". Signs and brackets may be missing.
std::vector<IndexField> ParseIndexFields(std::string_view expression);
std::string IndexExpression(const std::vector<IndexField>& fields);

struct IndexDef {
  std::string name;
  std::vector<IndexField> fields;
  bool primary = false;  // unique, and no key is null
  bool unique = false;

  friend bool operator==(const IndexDef&, const IndexDef&) = default;
};

// Names are found without regard to case, and a field's with or without its square brackets.
struct TableDef {
  std::string name;
  std::vector<FieldDef> fields;
  std::vector<IndexDef> indexes;

  std::optional<int> FindField(std::string_view field) const;
  int FieldPosition(std::string_view field) const;  // throws kNameNotFound
  const IndexDef* FindIndex(std::string_view index) const;
  const IndexDef* PrimaryIndex() const;

  friend bool operator==(const TableDef&, const TableDef&) = default;
};

// Throws kInvalidName, kNoFields, kNameNotFound or kInvalidArgument for what no driver can create.
void CheckDefinition(const TableDef& def);

// Converts a value to what the field stores, or throws kOverflow, kTypeMismatch or kFieldTooSmall.
// An empty value, and a blank text for a field that is not Text or Memo, become null. A Double
// keeps a whole number that no double holds exactly as that whole number, for the driver to store.
void Coerce(const Value& value, const FieldDef& field, Value& stored);

// Whether Coerce keeps the number or date exactly as it is: a whole number in the range of its
// whole-number field, a finite double for a Double, a date for a Date. Asked for every value
// written, so kept beside Coerce and small.
inline bool StoresUnchanged(const Value& value, const FieldDef& field) {
  switch (value.kind()) {
    case Value::Kind::kInteger:
      switch (field.type) {
        case FieldType::kByte:
          return std::in_range<uint8_t>(value.integer());
        case FieldType::kInteger:
          return std::in_range<int16_t>(value.integer());
        case FieldType::kLong:
        case FieldType::kCounter:
          return field.size == kWideLongSize || std::in_range<int32_t>(value.integer());
        default:
          return false;
      }
    case Value::Kind::kReal:
      return field.type == FieldType::kDouble &&
             std::abs(value.real()) <= std::numeric_limits<double>::max();
    case Value::Kind::kDate:
      return field.type == FieldType::kDate;
    default:
      return false;
  }
}

}  // namespace qv::db
