#include "main/engine/field_transfer.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>

#include "main/common/connect.h"
#include "main/engine/value_formats.h"
#include "main/engine/value_type.h"
#include "platform/system/text.h"

namespace qv {
namespace {

using db::FieldType;

constexpr int kWriteStage = 5;

// A time of day alone is no date to put into a date format.
bool HasDay(DateTime date) { return date.DatePart() != DateTime(); }

// A number keeps its value without the blanks and zeros before it.
void DropPadding(std::string& number, size_t width) {
  number.resize(TrimRight(number).size());
  const size_t padding = std::min(number.find_first_not_of(" 0"), number.size());
  if (number.size() > width) number.erase(0, std::min(padding, number.size() - width));
}

}  // namespace

FieldTransfer::FieldTransfer(RunContext& run, FieldValues& values, const Relations& relations,
                             size_t field, bool disallow_nulls)
    : run_(run),
      values_(values),
      relations_(relations),
      position_(field),
      field_(run.fields.gFieldMap[field]),
      destination_(values.BindLink(field)),
      RelationIndex(relations.RelationIndex(field_)),
      condition_(values.CompileCondition(field_.options.condition_id, field)),
      to_text_file_(IsTextConnect(destination_.table->description().Connect)),
      disallow_nulls_(disallow_nulls),
      copied_unchanged_(db::IsLarge(field_.FieldType) && field_.IsPhysical()) {
  values.Prepare(field);
}

bool FieldTransfer::TakesPart() const {
  return relations_.IsActive(RelationIndex) &&
         destination_.table->record_state() != RecordState::kNothing;
}

void FieldTransfer::Compute() {
  if (!TakesPart()) return field_.CurrentValue.SetEmpty();
  field_.CurrentValue =
      copied_unchanged_ ? values_.Stored(position_) : values_.SourceFieldFormat(position_);
}

void FieldTransfer::ConvertAndStore() {
  if (!TakesPart() || !condition_.Holds()) return;

  Value& value = field_.CurrentValue;
  const FieldType type = field_.DestnFieldType;
  if (HoldsNumbers(type) || type == FieldType::kDate) ConvertToNumberOrDate(value);
  if (to_text_file_) {
    FormatDateForFile(value);
    RemoveLineBreaks(value);
  }
  if (type == FieldType::kText) FitText(value);
  if (disallow_nulls_) FillNull(value);
  run_.Step(
      "ImportExport", [&] { Store(value); }, kWriteStage);
}

void FieldTransfer::ConvertToNumberOrDate(Value& value) {
  const ValueType& from = values_.TypeOf(position_);
  const FieldType to = field_.DestnFieldType;
  if (ConvertForField(value, from, to)) return;

  const std::string before = value.ToText();
  if (to != FieldType::kDate && !from.IsDate()) {
    value.SetInteger(0);
    return Log("Not a number. Value will be set to zero", before, "0");
  }
  const bool goes_on = TellHost(InvalidData::Type::kInvalidDate, "Invalid date");
  if (!ConvertForField(value, from, to)) value.SetEmpty();
  Log("Invalid date", before, value.ToText());
  if (!goes_on) throw RunCancelled();
}

void FieldTransfer::FormatDateForFile(Value& value) const {
  const ValueType& from = values_.TypeOf(position_);
  if (!from.IsDate() && !value.IsDate()) return;
  if (HoldsNumbers(field_.DestnFieldType)) return;
  const std::optional<DateTime> date = from.ToDate(value);
  if (date && HasDay(*date)) {
    AppendDate(value.NewText(), *date, destination_.table->description().DateFormat);
  }
}

void FieldTransfer::RemoveLineBreaks(Value& value) {
  if (!value.IsText()) return;
  std::string& text = value.EditText();
  if (Contains(text, "\n") || Contains(text, "\r")) {
    const std::string before = text;
    std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
    Log("Line break removed", before, text);
  }
  text.resize(TrimRight(text).size());
}

void FieldTransfer::FitText(Value& value) {
  if (value.IsMissing() || value.IsBinary()) return;
  const size_t size = std::max(field_.DestnFieldSize, 0);
  std::string& text = value.EditText();
  if (size == 0 || text.size() <= size) return;
  if (values_.TypeOf(position_).IsNumber()) DropPadding(text, size);
  if (Length(text) <= size) return;

  const std::string before = text;
  const bool goes_on =
      TellHost(InvalidData::Type::kTooLong, fmt::format("{} to {} characters.", kTooLong, size));
  value.EditText().resize(Left(value.EditText(), size).size());
  Log(kTooLong, before, value.text());
  if (!goes_on) throw RunCancelled();
}

void FieldTransfer::FillNull(Value& value) const {
  if (!value.IsMissing() && !(value.IsText() && value.text().empty())) return;
  const FieldType type = field_.DestnFieldType;
  if (type == FieldType::kText || type == FieldType::kMemo) value.NewText() += ' ';
  if (HoldsNumbers(type)) value.SetInteger(0);
}

// A value of the host's that overflows too is an error like any other.
void FieldTransfer::Store(Value& value) {
  std::optional<Alteration> alteration;
  try {
    alteration = destination_.table->dvfvSet(destination_.position, value);
  } catch (const Error& error) {
    if (error.number() != kOverflow || !HoldsNumbers(field_.DestnFieldType)) {
      throw Error(error.number(),
                  fmt::format("{} (Field: {})", error.what(), field_.LinkedFieldAlias));
    }
    ReplaceOverflow(value);
    alteration = destination_.table->dvfvSet(destination_.position, value);
  }
  if (alteration) Log(Describe(alteration->kind), value.ToText(), alteration->stored);
}

void FieldTransfer::ReplaceOverflow(Value& value) {
  const Value before = value;
  const bool goes_on = TellHost(InvalidData::Type::kOverflow, "Numeric overflow");
  if (value == before) value.SetInteger(0);
  Log("Numeric overflow. Value will be set to zero", before.ToText(), value.ToText());
  if (!goes_on) throw RunCancelled();
}

bool FieldTransfer::TellHost(InvalidData::Type type, std::string_view message) {
  const InvalidData finding = {.type = type,
                               .message = message,
                               .table_alias = field_.TableAlias,
                               .field_alias = field_.FieldAlias};
  return run_.services.host.EventInvalidData(finding, Value(field_.CurrentValue)) == 0;
}

void FieldTransfer::Log(std::string_view what, std::string_view before, std::string_view after) {
  run_.log.LogException(what, {field_.FieldAlias, field_.LinkedFieldAlias, before, after});
}

}  // namespace qv
