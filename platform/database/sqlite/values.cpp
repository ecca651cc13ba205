/*
 * Carries values from SQLite into the program and back. ReadValue goes by the storage class that
 * SQLite reports and lets the field's type refine only integers and texts, asking StoredDate
 * whether a text is a date. Answer goes the other way and sends a date out as ISO text.
 */
#include "platform/database/sqlite/values.h"

#include <string>

#include "platform/system/text.h"

namespace qv::db {
namespace {

// The bytes must be asked for before their number.
std::string_view Bytes(sqlite3_value* stored, const void* bytes) {
  return {static_cast<const char*>(bytes), static_cast<size_t>(sqlite3_value_bytes(stored))};
}

}  // namespace

std::optional<DateTime> StoredDate(std::string_view text) {
  static constexpr std::string_view kForm = "0000-00-00 00:00:00.000";
  // Extra digits are cut only when they are all zeros: a fraction of .123000 becomes .123, while
  // .123400 stays too long and is refused below.
  if (text.size() > kForm.size() && text.find_first_not_of('0', kForm.size()) == text.npos) {
    text = text.substr(0, kForm.size());
  }
  const size_t size = text.size();
  // A date alone, then with minutes, with seconds, and with one to three decimals. A length of 20
  // would end in a bare point.
  if (size != 10 && size != 16 && size != 19 && (size < 21 || size > kForm.size())) return {};
  for (size_t i = 0; i < size; ++i) {
    const bool fits = kForm[i] == '0' ? IsDigit(text[i]) : text[i] == kForm[i];
    if (!fits && !(kForm[i] == ' ' && text[i] == 'T')) return {};
  }
  const auto number = [&](size_t first, size_t digits) {
    int sum = 0;
    // Digits past the end count as zeros, so a date alone means midnight and .5 reads as 5, 0, 0,
    // which is 500 milliseconds.
    for (size_t i = first; i < first + digits; ++i) sum = sum * 10 + (i < size ? text[i] - '0' : 0);
    return sum;
  };
  return DateTime::FromCivil({number(0, 4), number(5, 2), number(8, 2), number(11, 2),
                              number(14, 2), number(17, 2), number(20, 3)});
}

void ReadValue(sqlite3_value* stored, FieldType type, Value& value) {
  switch (sqlite3_value_type(stored)) {
    case SQLITE_INTEGER: {
      const int64_t number = sqlite3_value_int64(stored);
      return value.SetInteger(type == FieldType::kYesNo && number == 1 ? -1 : number);
    }
    case SQLITE_FLOAT:
      return value.SetReal(sqlite3_value_double(stored));
    case SQLITE_TEXT: {
      // The argument is evaluated before Bytes runs, which keeps the order that Bytes needs.
      const std::string_view text = Bytes(stored, sqlite3_value_text(stored));
      const auto date = type == FieldType::kDate ? StoredDate(text) : std::nullopt;
      return date ? value.SetDate(*date) : value.SetText(text);
    }
    case SQLITE_BLOB:
      return value.SetBinary(Bytes(stored, sqlite3_value_blob(stored)));
    default:
      return value.SetNull();
  }
}

void Answer(sqlite3_context* context, const Value& value) {
  const std::string& bytes = value.text();
  switch (value.kind()) {
    case Value::Kind::kInteger:
      return sqlite3_result_int64(context, value.integer());
    case Value::Kind::kReal:
      return sqlite3_result_double(context, value.real());
    case Value::Kind::kDate:
      return Answer(context, IsoText(value.date()));
    case Value::Kind::kText:
      // SQLite copies the bytes before this returns, so they need not outlive the call.
      return sqlite3_result_text64(context, bytes.data(), bytes.size(), SQLITE_TRANSIENT,
                                   SQLITE_UTF8);
    case Value::Kind::kBinary:
      return sqlite3_result_blob64(context, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
    default:
      return sqlite3_result_null(context);
  }
}

}  // namespace qv::db
