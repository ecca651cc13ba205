// What a field's values mean. A text file gives every value as text, whatever its field's type.

#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "main/common/conversions.h"
#include "main/tables/table/table_description.h"
#include "platform/database/table_def.h"
#include "platform/system/date_time.h"
#include "platform/system/value.h"

namespace qv {

// Yes/No and counters too.
constexpr bool HoldsNumbers(db::FieldType type) {
  return db::IsNumeric(type) || type == db::FieldType::kCounter;
}

class ValueType {
 public:
  ValueType() = default;
  explicit ValueType(db::FieldType type) : type_(type) {}
  // Of a field of that table.
  ValueType(db::FieldType type, const TableDescription& table);

  db::FieldType type() const { return type_; }
  bool IsNumber() const { return HoldsNumbers(type_); }
  bool IsDate() const { return type_ == db::FieldType::kDate; }
  // Whether a number's sign may stand behind it.
  bool HasTrailingSign() const { return in_text_file_ && IsNumber(); }

  // A Date field of a text file is read by that file's date format.
  std::optional<DateTime> ToDate(const Value& value) const;
  // The same for a day alone in that format, the commonest case, which needs nothing else; nothing
  // where the text is no such day or the type has no format.
  std::optional<DateTime> ToDay(std::string_view text) const;

  // Makes the value a number or a date where the type is one, or else a text without trailing
  // blanks, so that 9 is less than 10. What is no number or no date becomes null.
  void MakeComparable(Value& value) const;

 private:
  db::FieldType type_ = db::FieldType::kText;
  bool in_text_file_ = false;
  std::string date_format_;
  std::string date_delimiter_;
  std::optional<DateOrder> dates_;  // the format, read once
};

// Makes a value of type `from` the number or the date that a field of type `to` stores; a date is
// the number YYYYMMDD. What is no such thing stays, and gives false.
bool ConvertForField(Value& value, const ValueType& from, db::FieldType to);
// What ConvertForField makes of a text in its commonest cases, a short plain number or a day in its
// format, put into `converted`. It reads nothing but its arguments, so it may run on any thread.
// False, leaving `converted` unspecified, where ConvertForField has to be asked.
bool ConvertPlainForField(std::string_view text, const ValueType& from, db::FieldType to,
                          Value& converted);

}  // namespace qv
