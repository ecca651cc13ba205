/*
 * Converts loosely typed values into what a typed field stores, and finds, parses and checks the
 * names in a table's definition. Coerce settles null first, then switches on the field's type to a
 * helper that converts the value and checks its range or length. The finders return the first
 * match, and CheckDefinition relies on that to detect duplicates. ParseIndexFields and
 * IndexExpression are each other's reverse, with the list of IndexField between them.
 */
#include "platform/database/table_def.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "platform/database/errors.h"
#include "platform/system/encoding.h"
#include "platform/system/error.h"
#include "platform/system/number.h"
#include "platform/system/text.h"

namespace qv::db {
namespace {

// The largest signed 64-bit integer divided by 10,000, the range of an amount counted in
// ten-thousandths.
constexpr double kLargestCurrency = 922'337'203'685'477.5807;
constexpr int kCurrencyDecimals = 4;

// Strips one pair at most and returns a view into the caller's text. The size check keeps a lone
// "[" from counting as both ends.
std::string_view WithoutBrackets(std::string_view name) {
  const bool bracketed = name.size() >= 2 && name.front() == '[' && name.back() == ']';
  return bracketed ? name.substr(1, name.size() - 2) : name;
}

// The end of the first item of an index expression. A ";" within brackets is part of a name.
size_t ItemEnd(std::string_view expression) {
  // npos is the largest size_t, so an absent "[" never compares as less than `end`. In "[a;b];c"
  // the first ";" is at 2 and "[" at 0, so the search resumes at the "]" and gives 5. Without a
  // closing "]" the result is npos, and the rest is one item.
  const size_t end = expression.find(';');
  const size_t open = expression.find('[');
  return open < end ? expression.find(';', expression.find(']', open)) : end;
}

[[noreturn]] void ThrowOverflow(const FieldDef& field) {
  throw Error(kOverflow, fmt::format("Overflow in field '{}'.", field.name));
}

// The words are tried before the number, so text that is none of them, such as "2", is still
// judged by whether its number is zero.
bool ToYesNo(const Value& value) {
  if (value.IsText()) {
    const auto spells = [&](std::string_view word) {
      return EqualsNoCase(Trim(value.text()), word);
    };
    if (std::ranges::any_of(std::array{"True", "Yes", "On", "T", "Y"}, spells)) return true;
    if (std::ranges::any_of(std::array{"False", "No", "Off", "F", "N"}, spells)) return false;
  }
  return value.ToNumber() != 0;
}

// The value is first taken as 64 bits and then compared with the field's own width: 256 or -1
// overflows a Byte instead of wrapping round.
template <class Integer>
int64_t ToRange(const Value& value, const FieldDef& field) {
  const int64_t number = value.ToInteger();
  if (!std::in_range<Integer>(number)) ThrowOverflow(field);
  return number;
}

double ToMagnitude(const Value& value, double largest, const FieldDef& field) {
  const double number = value.ToNumber();
  // Written as a negated "<=" because every comparison with a NaN is false: a NaN throws here,
  // where "number > largest" would let it through.
  if (!(std::abs(number) <= largest)) ThrowOverflow(field);
  return number;
}

double ToCurrency(const Value& value, const FieldDef& field) {
  const double number = ToMagnitude(value, kLargestCurrency, field);
  // A number that already has four decimals or fewer comes back unchanged: 1.25 gives 12500 and
  // 1.25 again. 1.23456 gives 1.2346, which differs, so it is rounded by way of its decimal text
  // instead.
  if (std::nearbyint(number * 1e4) / 1e4 == number) return number;
  return ParseNumber(FixedText(number, kCurrencyDecimals)).value_or(number);
}

// A whole number that no double holds exactly stays whole: a format that keeps decimal digits then
// keeps all of them, and one that keeps a double takes the nearest, as every database does.
void StoreDouble(const Value& value, const FieldDef& field, Value& stored) {
  const double number = ToMagnitude(value, std::numeric_limits<double>::max(), field);
  // 9007199254740993 has 9007199254740992 as its nearest double, so it is stored as an integer.
  // The comparison needs a long double that holds the integer exactly, or the loss wouldn't show.
  const bool loses_digits =
      value.kind() == Value::Kind::kInteger && static_cast<long double>(value.integer()) != number;
  loses_digits ? stored.SetInteger(value.integer()) : stored.SetReal(number);
}

void StoreText(const Value& value, const FieldDef& field, Value& stored) {
  // Binary data is accepted as text only when its bytes are valid UTF-8.
  if (value.IsBinary() && !IsUtf8(value.text())) {
    throw Error(kTypeMismatch, fmt::format("Field '{}' cannot hold binary data.", field.name));
  }
  if (value.IsText() || value.IsBinary()) {
    stored.SetText(value.text());
  } else {
    stored.SetText(value.ToText());
  }
  const auto limit = static_cast<size_t>(field.size);
  // UTF-8 text never has more characters than bytes, so the characters are counted only when the
  // bytes exceed the limit. "Café" has 5 bytes but 4 characters and fits a size of 4. `stored`
  // already holds the text when this throws.
  if (field.type == FieldType::kText && field.size > 0 && stored.text().size() > limit &&
      Length(stored.text()) > limit) {
    throw Error(kFieldTooSmall,
                fmt::format("Field '{}' is too small to accept the amount of data.", field.name));
  }
}

bool StoresAsNull(const Value& value, FieldType type) {
  if (value.IsMissing()) return true;
  if (!value.IsText() || type == FieldType::kText || type == FieldType::kMemo) return false;
  // Spaces are data to a binary field, so only empty text is null there; for a number or a date,
  // blank text is null too.
  return type == FieldType::kLongBinary ? value.text().empty() : IsBlank(value.text());
}

}  // namespace

int FieldTypeSize(FieldType type, int size) {
  switch (type) {
    case FieldType::kYesNo:
    case FieldType::kByte:
      return 1;
    case FieldType::kInteger:
      return 2;
    case FieldType::kLong:
    case FieldType::kCounter:
      // Any size other than kWideLongSize counts as 4, so a Long whose size was left at 0 gets its
      // usual width.
      return size == kWideLongSize ? size : 4;
    case FieldType::kSingle:
      return 4;
    case FieldType::kCurrency:
    case FieldType::kDouble:
    case FieldType::kDate:
      return 8;
    case FieldType::kLongBinary:
    case FieldType::kMemo:
      return 0;
    default:
      return size;
  }
}

std::vector<IndexField> ParseIndexFields(std::string_view expression) {
  std::vector<IndexField> fields;
  while (!expression.empty()) {
    // The last item has no ";" and ItemEnd returns npos. Unclamped, `end + 1` would wrap to 0,
    // nothing would be removed and the loop would never end.
    const size_t end = std::min(ItemEnd(expression), expression.size());
    std::string_view item = Trim(expression.substr(0, end));
    expression.remove_prefix(std::min(end + 1, expression.size()));

    const bool descending = item.starts_with('-');
    if (descending || item.starts_with('+')) item = TrimLeft(item.substr(1));
    // Empty items, as in "+[Name];;", are skipped without an error.
    if (!item.empty()) fields.push_back({std::string(WithoutBrackets(item)), descending});
  }
  return fields;
}

// Sign and brackets are always written, so "Name; -Born" parsed and written again is
// "+[Name];-[Born]".
std::string IndexExpression(const std::vector<IndexField>& fields) {
  std::vector<std::string> items;
  for (const IndexField& field : fields) {
    items.push_back(fmt::format("{}[{}]", field.descending ? '-' : '+', field.name));
  }
  return Join(items, ";");
}

std::optional<int> TableDef::FindField(std::string_view field) const {
  // The name is tried as given first, so a field whose own name has brackets is found ahead of one
  // without them.
  for (const std::string_view wanted : {field, WithoutBrackets(field)}) {
    const auto found = std::ranges::find_if(
        fields, [&](const FieldDef& each) { return EqualsNoCase(each.name, wanted); });
    if (found != fields.end()) return static_cast<int>(found - fields.begin());
  }
  return std::nullopt;
}

int TableDef::FieldPosition(std::string_view field) const {
  if (const std::optional<int> position = FindField(field)) return *position;
  throw Error(kNameNotFound, fmt::format("There is no field '{}' in '{}'.", field, name));
}

// The pointer leads into `indexes` and is good only until that vector changes.
const IndexDef* TableDef::FindIndex(std::string_view index) const {
  const auto found = std::ranges::find_if(
      indexes, [&](const IndexDef& each) { return EqualsNoCase(each.name, index); });
  return found == indexes.end() ? nullptr : &*found;
}

const IndexDef* TableDef::PrimaryIndex() const {
  const auto found = std::ranges::find_if(indexes, &IndexDef::primary);
  return found == indexes.end() ? nullptr : &*found;
}

void CheckDefinition(const TableDef& def) {
  const auto check_name = [](const std::string& name) {
    // Taken as unsigned, the bytes of non-ASCII characters are above 127; as a signed char they
    // would be negative and pass for control characters.
    const auto is_control = [](unsigned char c) { return c < ' '; };
    if (IsBlank(name) || std::ranges::any_of(name, is_control)) {
      throw Error(kInvalidName, fmt::format("'{}' isn't a valid name.", name));
    }
  };
  check_name(def.name);
  if (def.fields.empty()) throw Error(kNoFields, fmt::format("'{}' has no fields.", def.name));
  for (const FieldDef& field : def.fields) {
    check_name(field.name);
    // The search returns the first match, so a field that doesn't find itself repeats an earlier
    // name: "NAME" after "Name" finds the first.
    if (&def.fields[def.FieldPosition(field.name)] != &field) {
      throw Error(kInvalidName, fmt::format("Field '{}' is defined more than once.", field.name));
    }
  }
  for (const IndexDef& index : def.indexes) {
    check_name(index.name);
    const bool second_primary = index.primary && def.PrimaryIndex() != &index;
    if (index.fields.empty() || def.FindIndex(index.name) != &index || second_primary) {
      throw Error(kInvalidArgument, fmt::format("Index '{}' isn't valid.", index.name));
    }
    // Called for its exception alone, when an index names a field that the table lacks.
    for (const IndexField& field : index.fields) def.FieldPosition(field.name);
  }
}

void Coerce(const Value& value, const FieldDef& field, Value& stored) {
  if (StoresAsNull(value, field.type)) return stored.SetNull();
  switch (field.type) {
    case FieldType::kYesNo:
      return stored.SetInteger(ToYesNo(value) ? -1 : 0);
    case FieldType::kByte:
      return stored.SetInteger(ToRange<uint8_t>(value, field));
    case FieldType::kInteger:
      return stored.SetInteger(ToRange<int16_t>(value, field));
    case FieldType::kLong:
    case FieldType::kCounter:
      // A wide Long takes the whole 64-bit range, so it has no narrower range to check.
      return stored.SetInteger(field.size == kWideLongSize ? value.ToInteger()
                                                           : ToRange<int32_t>(value, field));
    case FieldType::kCurrency:
      return stored.SetReal(ToCurrency(value, field));
    case FieldType::kSingle:
      // The magnitude is checked before the cast, as converting a double beyond a float's range is
      // undefined.
      return stored.SetReal(
          Widen(static_cast<float>(ToMagnitude(value, std::numeric_limits<float>::max(), field))));
    case FieldType::kDouble:
      return StoreDouble(value, field, stored);
    case FieldType::kDate:
      return stored.SetDate(value.ToDate());
    case FieldType::kText:
    case FieldType::kMemo:
      return StoreText(value, field, stored);
    case FieldType::kLongBinary:
      if (value.IsText() || value.IsBinary()) return stored.SetBinary(value.text());
      return stored.SetBinary(value.ToText());
    case FieldType::kNone:
      stored = value;
  }
}

}  // namespace qv::db
