#include "main/engine/field_transfer.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "main/engine/value_formats.h"
#include "main/engine/value_type.h"
#include "platform/system/byte_set.h"
#include "platform/system/text.h"

namespace qv {
namespace {

using db::FieldType;

constexpr int kWriteStage = 5;

// A time of day alone is no date to put into a date format.
bool HasDay(DateTime date) { return date.DatePart() != DateTime(); }

constexpr ByteSet kLineBreaks("\r\n");

bool HasLineBreak(std::string_view text) { return kLineBreaks.AnyIn(text); }

// A date that a text file takes as its format writes it, with nothing to log: a day, with a time of
// day only where the format shows one, in a text that has no line break to remove nor blank to cut.
// Any other date is left as it is, for the record loop to format and log.
void WriteDateAsFileDoes(const DateMask& mask, bool shows_time, Value& value) {
  const DateTime date = value.date();
  if (!HasDay(date) || (date.HasTime() && !shows_time)) return;
  std::string& text = value.NewText();
  mask.AppendTo(text, date);
  if (text.empty() || HasLineBreak(text) || TrimRight(text).size() != text.size()) {
    value.SetDate(date);
  }
}

// A number that a text file takes as its field formats it, with nothing to round or report, is
// written as that file has it. Any other number is left as it is, for the record loop.
void WriteNumberAsFileDoes(const TransferTable::NumberWriter& write, std::string& spare,
                           Value& value) {
  if (write(value, spare)) value.NewText().swap(spare);
}

bool TakesWholeNumbers(const Column& column) {
  const TableDescription& table = column.table->description();
  const FieldHeaderEntry& field = column.table->fields()[column.position];
  if (column.table->kind().holds_lines) {
    return field.IsNumber() && field.Decimals == 0 && table.ImpliedDecimals == 0;
  }
  return column.table->kind().in_engine && field.Type >= FieldType::kByte &&
         field.Type <= FieldType::kLong;
}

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
      to_text_file_(destination_.table->kind().holds_lines),
      file_dates_(to_text_file_ ? destination_.table->description().DateFormat : ""),
      file_dates_show_time_(ContainsNoCase(destination_.table->description().DateFormat, "hh")),
      takes_whole_numbers_(TakesWholeNumbers(destination_)),
      disallow_nulls_(disallow_nulls),
      copied_unchanged_(db::IsLarge(field_.FieldType) && field_.IsPhysical()) {
  values.Prepare(field);
  from_date_ = values.TypeOf(field).IsDate();
  ConvertAhead();
}

// A number or a date of a text file is read by the thread that reads the file, where it can, ahead
// of its record, and one that goes into a text file is also written there as that file has it. The
// record loop takes what came out; what did not convert there is converted, reported and logged
// here, as any other value.
void FieldTransfer::ConvertAhead() {
  const FieldType to = field_.DestnFieldType;
  if (copied_unchanged_ || (!HoldsNumbers(to) && to != FieldType::kDate)) return;
  const std::optional<Column> column = values_.PlainColumn(position_);
  if (!column) return;
  const bool writes_date = to == FieldType::kDate && to_text_file_;
  const TransferTable::NumberWriter write_number =
      HoldsNumbers(to) ? destination_.table->WritesNumbersAhead(destination_.position) : nullptr;
  const auto convert = [from = values_.TypeOf(position_), to, writes_date, mask = file_dates_,
                        shows_time = file_dates_show_time_, write_number,
                        spare = std::string()](const Value& value, Value& into) mutable {
    if (!value.IsText() || !ConvertPlainForField(value.text(), from, to, into)) return false;
    if (writes_date) WriteDateAsFileDoes(mask, shows_time, into);
    if (write_number) WriteNumberAsFileDoes(write_number, spare, into);
    return true;
  };
  if (!column->table->ConvertAhead(column->position, convert)) return;
  ahead_ = column;
  ahead_to_ = to;
}

// Only while the value to convert is still the source's own: a host may have changed it, or a
// look-up table that is not positioned hidden it.
const Value* FieldTransfer::ConvertedAhead() const {
  if (!ahead_ || field_.DestnFieldType != ahead_to_) return nullptr;
  return ahead_->table->dvFvAhead(ahead_->position, *value_);
}

bool FieldTransfer::TakesPart() const {
  return relations_.IsActive(RelationIndex) &&
         destination_.table->record_state() != RecordState::kNothing;
}

void FieldTransfer::Compute() {
  if (TakesPart()) {
    value_ = copied_unchanged_ ? &values_.Stored(position_) : &values_.SourceFieldFormat(position_);
  } else {
    field_.CurrentValue.SetEmpty();
    value_ = &field_.CurrentValue;
  }
  computed_ = value_;
}

Value& FieldTransfer::MakeCurrent() {
  if (value_ != &field_.CurrentValue) field_.CurrentValue = *value_;
  value_ = &field_.CurrentValue;
  return field_.CurrentValue;
}

void FieldTransfer::ConvertAndStore() {
  if (!TakesPart() || !condition_.Holds()) return;
  written_number_ = false;
  if (!FitsAsItIs(*value_)) ConvertCurrent();
  run_.Step(
      "ImportExport", [this] { Store(); }, kWriteStage);
}

// Most values do, and are then stored without being copied.
bool FieldTransfer::FitsAsItIs(const Value& value) const {
  if (value.IsDate()) return field_.DestnFieldType == FieldType::kDate && !to_text_file_;
  if (from_date_) return false;
  if (value.IsNumber()) return HoldsNumbers(field_.DestnFieldType) && !LosesFraction(value);
  if (!value.IsText() || field_.DestnFieldType != FieldType::kText) return false;
  const std::string& text = value.text();
  return !text.empty() && std::ssize(text) <= field_.DestnFieldSize &&
         !(to_text_file_ && HasLineBreak(text));
}

void FieldTransfer::ConvertCurrent() {
  if (const Value* ahead = ConvertedAhead()) {
    // A date or a number already written as the file has it is stored from where it lies.
    if (ahead->IsText()) {
      value_ = ahead;
      written_number_ = HoldsNumbers(field_.DestnFieldType);
      return;
    }
    field_.CurrentValue.CopyFrom(*ahead);  // a number or a date
    value_ = &field_.CurrentValue;
    return Convert(field_.CurrentValue, Converted::kAhead);
  }
  Convert(MakeCurrent());
}

void FieldTransfer::Convert(Value& value, Converted converted) {
  const FieldType type = field_.DestnFieldType;
  const bool to_number_or_date = HoldsNumbers(type) || type == FieldType::kDate;
  if (to_number_or_date && converted == Converted::kNotYet) ConvertToNumberOrDate(value);
  if (LosesFraction(value)) RoundToWhole(value);
  if (to_text_file_) {
    FormatDateForFile(value);
    RemoveLineBreaks(value);
  }
  if (type == FieldType::kText) FitText(value);
  if (disallow_nulls_) FillNull(value);
}

void FieldTransfer::ConvertToNumberOrDate(Value& value) {
  const ValueType& from = values_.TypeOf(position_);
  const FieldType to = field_.DestnFieldType;
  if (ConvertForField(value, from, to)) return;

  const std::string before = value.ToText();
  if (to != FieldType::kDate && !from_date_) {
    value.SetInteger(0);
    return Log("Not a number. Value will be set to zero", before, "0");
  }
  const bool goes_on = TellHost(InvalidData::Type::kInvalidDate, "Invalid date");
  if (!ConvertForField(value, from, to)) value.SetEmpty();
  Log("Invalid date", before, value.ToText());
  if (!goes_on) throw RunCancelled();
}

bool FieldTransfer::LosesFraction(const Value& value) const {
  return takes_whole_numbers_ && value.kind() == Value::Kind::kReal &&
         value.real() != std::trunc(value.real());
}

// As the destination would: a file rounds a half away from zero, and a table to the even number.
void FieldTransfer::RoundToWhole(Value& value) {
  const std::string before = value.ToText();
  value.SetReal(to_text_file_ ? std::round(value.real()) : std::nearbyint(value.real()));
  Log("Field has no decimals. Value will be rounded", before, value.ToText());
}

void FieldTransfer::FormatDateForFile(Value& value) {
  if (!from_date_ && !value.IsDate()) return;
  if (HoldsNumbers(field_.DestnFieldType)) return;
  const std::optional<DateTime> date =
      value.IsDate() ? value.date() : values_.TypeOf(position_).ToDate(value);
  if (!date) return;
  const bool has_day = HasDay(*date);
  std::string& text = value.NewText();
  if (has_day) {
    file_dates_.AppendTo(text, *date);
  } else {
    AppendDate(text, *date, "");
  }
  if (has_day && date->HasTime() && !file_dates_show_time_) {
    Log("Date format has no time of day", DateText(*date), value.text());
  }
}

void FieldTransfer::RemoveLineBreaks(Value& value) {
  if (!value.IsText()) return;
  std::string& text = value.EditText();
  if (HasLineBreak(text)) {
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

void FieldTransfer::Store() {
  try {
    return Assign();
  } catch (const Error& error) {
    if (error.number() != kOverflow || !HoldsNumbers(field_.DestnFieldType)) {
      throw Error(error.number(),
                  fmt::format("{} (Field: {})", error.what(), field_.LinkedFieldAlias));
    }
  }
  // A value of the host's that overflows too is an error like any other.
  ReplaceOverflow(MakeCurrent());
  Assign();
}

// The value stays where it is until the record is written, unless a host changes it on the way:
// only then must the table take a copy. A number written ahead is the source's own, which a host
// would have made current, and so never comes with one.
void FieldTransfer::Assign() {
  TransferTable& table = *destination_.table;
  if (written_number_) return table.dvfvLendWrittenNumber(destination_.position, value_->text());
  const std::optional<Alteration> alteration = run_.services.host.HasHost()
                                                   ? table.dvfvSet(destination_.position, *value_)
                                                   : table.dvfvLend(destination_.position, *value_);
  if (alteration) Log(Describe(alteration->kind), value_->ToText(), alteration->stored);
}

// The log shows the value as it came, which a conversion to a number may have made infinite.
void FieldTransfer::ReplaceOverflow(Value& value) {
  const Value before = value;
  const std::string original = (computed_->IsText() ? *computed_ : before).ToText();
  const bool goes_on = TellHost(InvalidData::Type::kOverflow, "Numeric overflow");
  if (value == before) value.SetInteger(0);
  Log("Numeric overflow. Value will be set to zero", original, value.ToText());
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
