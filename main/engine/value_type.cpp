#include "main/engine/value_type.h"

#include "main/common/connect.h"
#include "main/engine/date_convert.h"
#include "main/engine/value_formats.h"
#include "platform/system/text.h"

namespace qv {

ValueType::ValueType(db::FieldType type, const TableDescription& table)
    : type_(type), in_text_file_(IsTextConnect(table.Connect)) {
  if (!in_text_file_ || !IsDate()) return;
  date_format_ = table.DateFormat;
  date_delimiter_ = table.DateDelimiter;
}

std::optional<DateTime> ValueType::ToDate(const Value& value) const {
  return ConvertToDate(value, date_format_, date_delimiter_);
}

void ValueType::MakeComparable(Value& value) const {
  if (IsDate()) {
    const std::optional<DateTime> date = ToDate(value);
    return date ? value.SetDate(*date) : value.SetNull();
  }
  if (!IsNumber()) {
    std::string& text = value.EditText();
    return text.resize(TrimRight(text).size());
  }
  if (!value.IsText()) return;
  if (type_ == db::FieldType::kYesNo) {
    if (const std::optional<bool> yes = TextToYesNo(value.text())) return value.SetInteger(-*yes);
  }
  if (HasTrailingSign()) MoveSignToFront(value.EditText());
  if (!TextToNumber(value)) value.SetNull();
}

}  // namespace qv
