/*
 * Carries values between the program and an ODBC statement. On the way in, Bind has Encode turn a
 * value into bytes, which stay in the statement's parameters until the driver reads them at
 * execution. On the way out, Fetch steps to a row and Get collects a column's bytes in pieces,
 * then parses them by the type of the field. Fields maps the SQL types of a result to field types,
 * which a caller can pass to Get.
 */
#include "platform/database/drivers/odbc/odbc_statement.h"

#include <algorithm>
#include <array>
#include <optional>
#include <tuple>

#include "platform/database/sqlite/values.h"
#include "platform/system/encoding.h"
#include "platform/system/number.h"
#include "platform/system/text.h"

namespace qv::db {
namespace {

// A double keeps any decimal of up to 15 significant digits.
constexpr size_t kExactDoubleDigits = 15;
constexpr SQLULEN kLongestSizedText = 65535;
// As in "2024-01-31 12:34:56.789". Bind states it as the size of a date, and Get cuts longer texts
// to it.
constexpr size_t kTimestampSize = 23;  // with milliseconds

FieldDef FieldOf(const std::string& name, SQLSMALLINT type, SQLULEN size,
                 const std::string& type_name) {
  const auto field = [&](FieldType own, int own_size = 0) {
    return FieldDef{name, own, FieldTypeSize(own, own_size)};
  };
  // The type's name goes before its code, so such a column is a text whatever code and size the
  // driver reports.
  if (EqualsNoCase(type_name, "text")) return field(FieldType::kText);
  switch (type) {
    case SQL_BIT:
      return field(FieldType::kYesNo);
    case SQL_TINYINT:
    case SQL_SMALLINT:
      return field(FieldType::kInteger);
    case SQL_INTEGER:
      return field(FieldType::kLong);
    case SQL_BIGINT:
      return field(FieldType::kLong, kWideLongSize);
    case SQL_REAL:
      return field(FieldType::kSingle);
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_NUMERIC:
    case SQL_DECIMAL:
      return field(FieldType::kDouble);
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIMESTAMP:
      return field(FieldType::kDate);
    case SQL_LONGVARCHAR:
    case SQL_WLONGVARCHAR:
      return field(FieldType::kMemo);
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
      return field(FieldType::kLongBinary);
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR:
      // A size above the limit is not kept but becomes 0, which also keeps the cast to int in
      // range.
      return field(FieldType::kText, size <= kLongestSizedText ? static_cast<int>(size) : 0);
    default:
      return field(FieldType::kText);
  }
}

// A decimal with more digits than a double holds stays text.
Value NumberOf(const std::string& text) {
  // Whole numbers are tried first, so that a large 64-bit integer does not lose digits in a
  // double.
  if (const std::optional<int64_t> whole = ParseInteger(text)) return *whole;
  const std::optional<double> number = ParseNumber(text);
  if (!number) return text;
  // Trailing zeros do not count as digits: "12.50" is judged as "12.5".
  const std::string_view digits = std::string_view(text).substr(0, text.find_last_not_of('0') + 1);
  // One more character is allowed for the decimal point. "0.1" passes by its length, while
  // "1234567890.123456789" has 20 characters and stays text unless the double prints as the same
  // digits.
  const bool is_exact = digits.size() <= kExactDoubleDigits + 1 || ContainsNoCase(text, "e") ||
                        NumberText(*number) == digits;
  return is_exact ? Value(*number) : Value(text);
}

// How a parameter travels: as what C type, for what SQL type.
struct Form {
  SQLSMALLINT c_type, sql_type;
};

// Numbers go as their shortest text, so that a decimal column gets 0.1 and not 0.10000000000000001.
Form Encode(const Value& value, FieldType type, bool wide, std::string& bytes) {
  bytes.clear();
  // The field's type decides before the value's kind, so a number such as -1 travels as the bit 1.
  if (type == FieldType::kYesNo) {
    bytes += static_cast<char>(value.ToNumber() != 0);
    return {SQL_C_BIT, SQL_BIT};
  }
  if (type == FieldType::kLongBinary || value.IsBinary()) {
    bytes = value.text();
    return {SQL_C_BINARY, SQL_LONGVARBINARY};
  }
  if (value.IsDate()) {
    const CivilTime t = value.date().Civil();
    SQL_TIMESTAMP_STRUCT stamp{};
    std::tie(stamp.year, stamp.month, stamp.day) = std::tie(t.year, t.month, t.day);
    std::tie(stamp.hour, stamp.minute, stamp.second) = std::tie(t.hour, t.minute, t.second);
    // ODBC counts the fraction in nanoseconds: 250 milliseconds become 250,000,000.
    stamp.fraction = t.millisecond * 1'000'000;
    bytes.assign(reinterpret_cast<const char*>(&stamp), sizeof stamp);
    return {SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP};
  }
  // ASCII text needs no UTF-16, so it takes the narrow way below even on a wide connection.
  if (value.IsText() && wide && !IsAscii(value.text())) {
    bytes = EncodeUtf16Le(value.text());
    return {SQL_C_WCHAR, SQL_WVARCHAR};
  }
  value.AppendTo(bytes);
  if (value.kind() == Value::Kind::kInteger) return {SQL_C_CHAR, SQL_BIGINT};
  // Without a known field the number is declared as a double. For a known field it goes as text,
  // which the server converts to the column's type.
  if (value.IsNumber() && type == FieldType::kNone) return {SQL_C_CHAR, SQL_DOUBLE};
  return {SQL_C_CHAR, wide ? SQLSMALLINT{SQL_WVARCHAR} : SQLSMALLINT{SQL_VARCHAR}};
}

}  // namespace

OdbcStatement::OdbcStatement(OdbcConnection& connection)
    : connection_(connection), handle_(SQL_HANDLE_STMT, connection.handle()) {}

OdbcStatement::OdbcStatement(OdbcConnection& connection, const std::string& text)
    : OdbcStatement(connection) {
  Check(SQLPrepare(handle(), OdbcText(text), SQL_NTS));
  // Sized once and not again, because the driver is given the addresses of these elements in Bind
  // and reads them only at execution.
  parameters_.resize(std::ranges::count(text, '?'));  // one in a quoted name does no harm
}

void OdbcStatement::Bind(int parameter, const Value& value, FieldType type) {
  Parameter& bound = parameters_.at(parameter);
  const Form form = Encode(value, type, connection_.is_wide(), bound.bytes);
  bound.size = value.IsMissing() ? SQL_NULL_DATA : std::ssize(bound.bytes);
  // A size of at least 1 is stated even for an empty text, since drivers may refuse a size of 0.
  const SQLULEN size = value.IsDate() ? kTimestampSize : std::max<size_t>(bound.bytes.size(), 1);
  Check(SQLBindParameter(handle(), parameter + 1, SQL_PARAM_INPUT, form.c_type, form.sql_type, size,
                         value.IsDate() ? 3 : 0, bound.bytes.data(), std::ssize(bound.bytes),
                         &bound.size));
}

// Without arguments, the values from earlier calls of Bind are used. After a SELECT the count is
// up to the driver.
int64_t OdbcStatement::Execute(std::span<const Value> parameters) {
  for (int i = 0; i < std::ssize(parameters); ++i) Bind(i, parameters[i]);
  const SQLRETURN result = SQLExecute(handle());
  // ODBC answers this for an update or delete that found no record.
  if (result == SQL_NO_DATA) return 0;
  Check(result);
  SQLLEN touched = 0;
  Check(SQLRowCount(handle(), &touched));
  return touched;
}

std::vector<FieldDef> OdbcStatement::Fields() {
  SQLSMALLINT count = 0;
  Check(SQLNumResultCols(handle(), &count));
  std::vector<FieldDef> fields;
  for (int column = 1; column <= count; ++column) {
    std::array<char, 512> name{}, type_name{};
    SQLSMALLINT type = 0, unused = 0;
    SQLULEN size = 0;
    // The buffers start as zeros and their last byte is withheld, so the names end in a zero.
    Check(SQLDescribeCol(handle(), column, reinterpret_cast<SQLCHAR*>(name.data()), name.size() - 1,
                         &unused, &type, &size, &unused, &unused));
    // The result is not checked: where the driver gives no type name, it stays empty and FieldOf
    // goes by the code.
    SQLColAttribute(handle(), column, SQL_DESC_TYPE_NAME, type_name.data(), type_name.size() - 1,
                    &unused, nullptr);
    fields.push_back(FieldOf(DecodeText(name.data()), type, size, type_name.data()));
  }
  return fields;
}

bool OdbcStatement::Fetch() {
  const SQLRETURN result = SQLFetch(handle());
  // This relies on Check letting SQL_NO_DATA pass, as the end of the rows is no failure.
  Check(result);
  return result != SQL_NO_DATA;
}

Value OdbcStatement::Get(int column, FieldType type) {
  const bool is_text = type == FieldType::kText || type == FieldType::kMemo;
  const auto form = static_cast<SQLSMALLINT>(type == FieldType::kLongBinary     ? SQL_C_BINARY
                                             : is_text && connection_.is_wide() ? SQL_C_WCHAR
                                                                                : SQL_C_CHAR);
  std::string bytes;
  if (!GetBytes(column, form, bytes)) return Value::Null();
  if (form == SQL_C_BINARY) return Value::Binary(bytes);
  if (is_text) return form == SQL_C_WCHAR ? DecodeUtf16Le(bytes) : DecodeText(bytes);
  // Other yes/no texts, such as "0", go on to NumberOf.
  if (type == FieldType::kYesNo && bytes == "1") return true;
  if (type != FieldType::kDate) return NumberOf(bytes);
  // A server's microseconds are finer than a date of ours.
  const std::optional<DateTime> date = StoredDate(bytes.substr(0, kTimestampSize));
  return date ? Value(*date) : Value(bytes);
}

// False for null. A long value comes in pieces, each of which ends in a zero unless it is binary.
bool OdbcStatement::GetBytes(int column, SQLSMALLINT form, std::string& bytes) {
  std::array<char, 1024> piece{};
  // The part of a piece that holds content: 1024 bytes for binary, 1022 for UTF-16 and 1023 for
  // other text.
  const SQLLEN room = std::ssize(piece) - (form == SQL_C_BINARY ? 0 : form == SQL_C_WCHAR ? 2 : 1);
  while (true) {
    SQLLEN left = 0;
    const SQLRETURN result =
        SQLGetData(handle(), column + 1, form, piece.data(), piece.size(), &left);
    if (result == SQL_NO_DATA) return true;
    Check(result);
    if (left == SQL_NULL_DATA) return false;
    // ODBC states what was left before this call. A UTF-16 value of 3000 bytes gives 3000, 1978
    // and 956; the first two exceed 1022, so the third piece is the last. An unknown total means
    // that another call must follow.
    const bool is_last = left != SQL_NO_TOTAL && left <= room;
    bytes.append(piece.data(), is_last ? left : room);
    if (is_last) return true;
  }
}

}  // namespace qv::db
