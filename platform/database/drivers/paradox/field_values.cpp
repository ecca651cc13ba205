#include "platform/database/drivers/paradox/field_values.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>

#include "platform/database/drivers/directory/day_numbers.h"
#include "platform/database/drivers/directory/failures.h"
#include "platform/database/drivers/directory/key_index.h"
#include "platform/system/number.h"

namespace qv::db::paradox {
namespace {

template <class Integer>
Integer LoadSortable(std::string_view bytes) {
  return SwapBytes(static_cast<Integer>(LoadLe<Integer>(bytes, 0) ^ 0x80));
}

double LoadNumber(std::string_view bytes) {
  const double number = FromSortableNumber(bytes);
  Expect(std::isfinite(number), "It is no number.");
  return number;
}

DateTime LoadTimestamp(std::string_view bytes) {
  const double milliseconds = LoadNumber(bytes);
  Expect(std::abs(milliseconds) < 0x1p53, "It is no date.");
  const int64_t whole = std::llround(milliseconds);
  return FromDayNumber(whole / kMillisecondsPerDay, Calendar::kFromYearOne,
                       whole % kMillisecondsPerDay);
}

// A byte with the sign and the count of decimals, then 32 digits, inverted in a negative number.
// What follows the last digit that was given may be anything.
double LoadDecimal(std::string_view bytes) {
  const auto lead = LoadLe<uint8_t>(bytes, 0);
  const bool negative = (lead & 0x80) == 0;
  std::string digits = negative ? "-" : "";
  bool ended = false;
  for (size_t i = 2; i < 2 * bytes.size(); ++i) {
    const int nibble = LoadLe<uint8_t>(bytes, i / 2) >> (i % 2 == 0 ? 4 : 0) & 0xF;
    const int digit = negative ? 0xF - nibble : nibble;
    ended |= digit > 9;
    digits += static_cast<char>('0' + (ended ? 0 : digit));
  }
  return Val(fmt::format("{}e-{}", digits, lead & 0x3F));
}

}  // namespace

void DecodeValue(const Field& field, const CodePage& code_page, std::string_view bytes,
                 Value& value) {
  const bool first_byte_tells = field.type == Type::kAlpha || field.type == Type::kDecimal;
  if (first_byte_tells ? bytes.front() == '\0' : bytes.find_first_not_of('\0') == bytes.npos) {
    return value.SetNull();
  }
  switch (field.type) {
    case Type::kAlpha:
      return code_page.AppendDecoded(value.NewText(), UpToZero(bytes));
    case Type::kShort:
      return value.SetInteger(LoadSortable<int16_t>(bytes));
    case Type::kLong:
    case Type::kCounter:
      return value.SetInteger(LoadSortable<int32_t>(bytes));
    case Type::kLogical:
      return value.SetInteger(LoadSortable<int8_t>(bytes) != 0 ? -1 : 0);
    case Type::kMoney:
    case Type::kNumber:
      return value.SetReal(LoadNumber(bytes));
    case Type::kDecimal:
      return value.SetReal(LoadDecimal(bytes));
    case Type::kDate:
      return value.SetDate(FromDayNumber(LoadSortable<int32_t>(bytes), Calendar::kFromYearOne));
    case Type::kTime:
      return value.SetDate(FromDayNumber(0, Calendar::kSerial, LoadSortable<int32_t>(bytes)));
    case Type::kTimestamp:
      return value.SetDate(LoadTimestamp(bytes));
    default:
      return value.SetBinary(bytes);
  }
}

void CheckStorable(const Field& field, const Value& value) {
  if (field.type == Type::kAlpha && value.text().find('\0') != std::string::npos) {
    throw Error(kTypeMismatch, fmt::format("Field '{}' can't hold a zero byte.", field.name));
  }
  // The least short number has the bytes of null.
  if (field.type == Type::kShort && value.integer() == std::numeric_limits<int16_t>::min()) {
    throw Error(kOverflow,
                fmt::format("Overflow: {} does not fit field '{}'.", value.integer(), field.name));
  }
}

std::string EncodeValue(const Field& field, const CodePage& code_page, const Value& value) {
  std::string bytes;
  if (value.IsMissing()) return std::string(field.size, '\0');
  if (field.type == Type::kAlpha) {
    code_page.AppendEncoded(bytes, value.text());
    bytes.resize(field.size);
  } else if (field.type == Type::kShort) {
    AppendSortable<int16_t>(bytes, static_cast<int16_t>(value.integer()));
  } else if (field.type == Type::kDate) {
    AppendSortable<int32_t>(bytes, DayNumber(value.date(), Calendar::kFromYearOne));
  } else {
    bytes = SortableNumber(value.ToNumber());
  }
  return bytes;
}

}  // namespace qv::db::paradox
