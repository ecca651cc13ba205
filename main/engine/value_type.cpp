#include "main/engine/value_type.h"

#include "main/engine/date_convert.h"
#include "main/engine/value_formats.h"
#include "platform/system/text.h"

namespace qv {
namespace {

bool MakeDate(Value& value, const ValueType& from) {
  if (value.IsDate()) return true;
  if (const std::optional<DateTime> date = from.ToDate(value)) {
    value.SetDate(*date);
    return true;
  }
  if (!IsBlankValue(value)) return false;
  value.SetNull();
  return true;
}

// A text that is to become a number, and may be a plain one: no date, and no Yes or No.
bool MayBePlainNumber(const ValueType& from, db::FieldType to) {
  return !from.IsDate() && to != db::FieldType::kYesNo && from.type() != db::FieldType::kYesNo;
}

// A plain number, which has no sign behind it, is no Yes or No, and is read the short way first.
bool MakeNumber(Value& value, const ValueType& from, db::FieldType to) {
  if (value.IsText() && MayBePlainNumber(from, to) && ReadShortNumber(value.text(), value)) {
    return true;
  }
  if (from.IsDate() || value.IsDate()) {
    const bool valid = MakeDate(value, from);
    if (!value.IsDate()) return valid;
    const CivilTime day = value.date().Civil();
    value.SetInteger(day.year * 10000 + day.month * 100 + day.day);
  }
  if (!value.IsText()) return true;
  if (to == db::FieldType::kYesNo || from.type() == db::FieldType::kYesNo) {
    if (const std::optional<bool> yes = TextToYesNo(value.text())) {
      value.SetInteger(*yes ? -1 : 0);
      return true;
    }
  }
  // A sign behind is no sign where the text ends with a digit, which most numbers do.
  const std::string& text = value.text();
  if (from.HasTrailingSign() && !(text.empty() || IsDigit(text.back()))) {
    MoveSignToFront(value.EditText());
  }
  if (TextToNumber(value)) return true;
  if (!IsBlank(value.text())) return false;
  // Blanks are how a text file spells a number that is missing.
  from.IsNumber() ? value.SetNull() : value.SetInteger(0);
  return true;
}

}  // namespace

ValueType::ValueType(db::FieldType type, const TableDescription& table)
    : type_(type), in_text_file_(table.kind().holds_lines) {
  if (!in_text_file_ || !IsDate()) return;
  date_format_ = table.DateFormat;
  date_delimiter_ = table.DateDelimiter;
  if (!date_format_.empty()) dates_.emplace(date_format_, date_delimiter_);
}

// A day alone, by far the commonest, is read by the format that was read once.
std::optional<DateTime> ValueType::ToDate(const Value& value) const {
  if (dates_ && value.IsText() && value.text().size() <= date_format_.size()) {
    return dates_->Read(value.text());
  }
  return ConvertToDate(value, date_format_, date_delimiter_);
}

std::optional<DateTime> ValueType::ToDay(std::string_view text) const {
  if (!dates_ || text.size() > date_format_.size()) return std::nullopt;
  return dates_->Read(text);
}

void ValueType::MakeComparable(Value& value) const {
  if (!IsNumber() && !IsDate()) {
    std::string& text = value.EditText();
    text.resize(TrimRight(text).size());
  } else if (IsBlankValue(value) || !ConvertForField(value, *this, type_)) {
    value.SetNull();
  }
}

bool ConvertForField(Value& value, const ValueType& from, db::FieldType to) {
  if (to == db::FieldType::kDate) return MakeDate(value, from);
  return !HoldsNumbers(to) || MakeNumber(value, from, to);
}

// The first steps of MakeDate and MakeNumber, where they succeed.
bool ConvertPlainForField(std::string_view text, const ValueType& from, db::FieldType to,
                          Value& converted) {
  if (to == db::FieldType::kDate) {
    const std::optional<DateTime> day = from.ToDay(text);
    if (day) converted.SetDate(*day);
    return day.has_value();
  }
  return HoldsNumbers(to) && MayBePlainNumber(from, to) && ReadShortNumber(text, converted);
}

}  // namespace qv
