/*
 * Applies the options of one source field to its value, record by record. The constructor settles
 * what stays the same for the run: the function, the date layouts, the range and the rounding.
 * SourceFieldFormat2 then changes the value in a fixed order of steps, Review checks its range and
 * calls the host's function, and Restyle repeats only the zeros and the styling. The counter in
 * IncrementValue carries over from one record to the next, so one object must serve the field
 * throughout.
 */
#include "main/engine/field_options.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "main/common/conversions.h"
#include "main/common/tokens.h"
#include "main/engine/address_parser.h"
#include "main/engine/name_parser.h"
#include "main/engine/value_formats.h"
#include "platform/system/number.h"
#include "platform/system/text.h"

namespace qv {
namespace {

constexpr int kMostDecimals = 30;

// Subtracted as signed numbers, so a text longer than the width gives 0 and not a huge unsigned
// count.
size_t Shortfall(std::string_view text, int width) {
  return std::max<ptrdiff_t>(width - static_cast<ptrdiff_t>(Length(text)), 0);
}

void DropLeadingBlanks(std::string& text) { text.erase(0, text.size() - TrimLeft(text).size()); }
void DropTrailingBlanks(std::string& text) { text.resize(TrimRight(text).size()); }

}  // namespace

// Members are initialised in the order of their declaration, and several need earlier ones:
// FindFunction reads SpecialFunction, TakesValueApart reads function_ and source_dates_, and
// RangeBound reads type_. Declaring them in another order would read members not yet set. A value
// that is taken apart no longer has the stored type, so its range is compared by a default
// ValueType.
FieldOptions::FieldOptions(RunContext& run, FieldMapEntry& field, ValueType stored)
    : run_(run),
      field_(field),
      options_(field.options),
      SpecialFunction(Upper(Trim(options_.special_function))),
      function_(FindFunction()),
      source_dates_{Upper(options_.source_date_order), options_.source_date_delim,
                    options_.source_4_digit_year},
      date_mask_(DateLayout{Upper(options_.destn_date_order), options_.destn_date_delim,
                            options_.destn_4_digit_year}
                     .Mask()),
      type_(TakesValueApart() ? ValueType() : std::move(stored)),
      takes_parts_((function_ >= Function::kStreet && function_ <= Function::kSuffix) ||
                   options_.last_first_name || options_.last_last_name),
      converts_dates_(source_dates_.HasOrder()),
      FromRange(RangeBound(options_.from_range)),
      ToRange(RangeBound(options_.to_range)),
      IncrementValue(options_.increment.empty() && options_.increment_next ? "0"
                                                                           : options_.increment) {
  if (!IsBlank(options_.round)) {
    // "0" rounds to whole numbers, "-2" is taken as 0 and "45" as 30. A blank option leaves
    // RoundDecimals unset, and nothing is rounded.
    RoundDecimals = std::clamp(IntVal(options_.round), 0, kMostDecimals);
  }
}

FieldOptions::Function FieldOptions::FindFunction() const {
  static constexpr std::pair<std::string_view, Function> kBuiltIn[] = {
      {"", Function::kNone},
      {"DATE()", Function::kDate},
      {"TIME()", Function::kTime},
      {"PARSESTREET()", Function::kStreet},
      {"PARSECITY()", Function::kCity},
      {"PARSESTATE()", Function::kState},
      {"PARSEZIP()", Function::kZip},
      {"PARSEPREFIX()", Function::kPrefix},
      {"PARSEFIRSTNAME()", Function::kFirstName},
      {"PARSEMIDDLENAME()", Function::kMiddleName},
      {"PARSELASTNAME()", Function::kLastName},
      {"PARSESUFFIX()", Function::kSuffix},
  };
  // The names must match exactly. SpecialFunction is already trimmed and in upper case, so "
  // date() " finds "DATE()".
  for (const auto& [name, function] : kBuiltIn) {
    if (name == SpecialFunction) return function;
  }
  const std::optional<FunctionRow> listed =
      run_.library.tblFunctions.Find({{&FunctionRow::function_name, SpecialFunction}});
  // A name that the library lists as built in, but that is not in the table above, does nothing.
  // Any other name, listed or not, goes to the host.
  return listed && listed->builtin ? Function::kNone : Function::kHosts;
}

// The tests on function_ here and below are ranges. They need the address functions to stand
// together in the enumeration, from street to zip, with the name functions right after them.
bool FieldOptions::TakesValueApart() const {
  return options_.start_pos > 0 || source_dates_.HasOrder() || options_.last_first_name ||
         options_.last_last_name ||
         (function_ >= Function::kStreet && function_ <= Function::kSuffix);
}

std::string_view FieldOptions::separator() const {
  return function_ >= Function::kCity && function_ <= Function::kZip ? "\r\n" : "";
}

// Runs once for each record of every field with options, most of which have one or two: a step is
// only called for when its option is set.
void FieldOptions::SourceFieldFormat2(Value& value, const Value& stored_in_destination) {
  // The current date or time replaces whatever the record held.
  if (function_ == Function::kDate) value.SetDate(DateTime::Now().DatePart());
  if (function_ == Function::kTime) value.SetDate(DateTime::Now().TimePart());
  if (takes_parts_ && !value.IsMissing()) TakeParts(value);
  // The counter comes before the default, so a blank value that has received a number is no longer
  // blank and gets no default.
  if (!IncrementValue.empty()) Increment(value);
  if (options_.add_leading_zeros || options_.remove_leading_zeros) AdjustZeros(value);
  // The default also needs an empty destination, so it does not replace what is stored there. It
  // still passes through the steps below, like a value that was read.
  if (!options_.default_value.empty() && field_.IsLinked() && !IsBlank(options_.default_value) &&
      IsBlankValue(value) && stored_in_destination.IsMissing()) {
    value.SetText(options_.default_value);
  }
  // Cutting comes before the conversion, so a date can be taken out of a longer text and then
  // read.
  if (options_.start_pos > 0) TakeSubstring(value);
  if (converts_dates_) ConvertDate(value);
  Style(value);
}

void FieldOptions::TakeParts(Value& value) {
  TakeAddressPart(value);
  // The name is rearranged before TakeNamePart parses it, so the part is taken from the new order.
  // Since function_ holds a single function, at most one of the address and name steps acts.
  if (options_.last_first_name) value = LastFirst(value.ToText());
  if (options_.last_last_name) value = RemoveStr(FirstLast(value.ToText()), ",");
  TakeNamePart(value);
}

// Leaves out the steps that would not bear repeating: a second TakeSubstring, for one, would cut a
// text that is already cut.
void FieldOptions::Restyle(Value& value) const {
  AdjustZeros(value);
  Style(value);
}

// The range is checked on the value as it was before the host's function, and what the host puts
// in its place is not checked again here. The function is called even for a record just marked as
// skipped.
void FieldOptions::Review(Value& value) {
  if (!IsInRange(value)) RejectOutOfRange(value);
  if (function_ == Function::kHosts) CallHostFunction(value);
}

void FieldOptions::TakeAddressPart(Value& value) {
  if (function_ < Function::kStreet || function_ > Function::kZip) return;
  Address address;
  run_.Step("ParseAddress", [&] { address = ParseAddress(value.ToText(), run_.lookups); });
  if (function_ == Function::kStreet) value = address.street;
  if (function_ == Function::kCity) value = address.city;
  if (function_ == Function::kZip) value = address.zip;
  if (function_ == Function::kState) {
    // A destination of exactly two characters gets the code, and one of any other size gets the
    // state as it was written.
    value = field_.DestnFieldSize == 2 ? address.state_code : address.state;
  }
}

void FieldOptions::TakeNamePart(Value& value) const {
  if (function_ < Function::kPrefix || function_ > Function::kSuffix) return;
  const PersonName name = ParseName(value.ToText(), run_.lookups);
  if (function_ == Function::kPrefix) value = name.prefix;
  if (function_ == Function::kFirstName) value = name.first;
  if (function_ == Function::kMiddleName) value = name.middle;
  if (function_ == Function::kLastName) value = name.last;
  if (function_ == Function::kSuffix) value = name.suffix;
}

void FieldOptions::Increment(Value& value) {
  // Only a blank value uses up a number, so records that bring their own value leave no gaps.
  if (IncrementValue.empty() || !IsBlankValue(value)) return;
  // The counter advances before it is used, so IncrementValue holds the number given last, and the
  // starting text counts as already taken.
  AdvanceCounter(IncrementValue);
  value.SetText(IncrementValue);
}

void FieldOptions::AdjustZeros(Value& value) const {
  if (options_.add_leading_zeros && value.IsText()) {
    std::string& text = value.EditText();
    // The zeros go behind a minus sign: "-12" for a destination of 6 becomes "-00012".
    text.insert(text.starts_with('-') ? 1 : 0, Shortfall(text, field_.DestnFieldSize), '0');
  } else if (options_.add_leading_zeros && value.IsNumber()) {
    // A number is padded to the size of the source field, whereas text above is padded to that of
    // the destination.
    value = PadNumber(value, field_.FieldSize);
  }
  if (options_.remove_leading_zeros && value.IsText()) {
    std::string& text = value.EditText();
    // Only the length of the result is used, to erase as much from the front in place: "0042"
    // leaves 2 characters, so 2 go.
    text.erase(0, text.size() - qvRemoveLeadingZeros(text).size());
  }
}

// Without an end position, the rest of the value is taken.
void FieldOptions::TakeSubstring(Value& value) const {
  // A missing value stays missing. Padding would turn it into blanks.
  if (options_.start_pos <= 0 || value.IsMissing()) return;
  std::string& text = value.EditText();
  // Positions count from 1 and include both ends. From 3 to 5, "ABCDEFG" gives "CDE", and "ABCD"
  // is padded first and gives "CD ", so the result keeps its width of 3. The end is cut first,
  // because erasing the front would shift its position.
  if (options_.end_pos > 0) {
    text.append(Shortfall(text, options_.end_pos), ' ');
    text.resize(Left(text, options_.end_pos).size());
  }
  text.erase(0, Left(text, options_.start_pos - 1).size());
}

void FieldOptions::ConvertDate(Value& value) {
  // Blank values are not errors and pass unchanged. The padding below matters to a layout without
  // a delimiter, which takes only texts of full length: 10599 must become "010599" to be read.
  if (!source_dates_.HasOrder() || IsBlankValue(value)) return;

  // A date that was kept as a number has lost the zeros that it began with.
  if (value.IsNumber()) value = PadNumber(value, source_dates_.four_digit_year ? 8 : 6);
  const std::optional<DateTime> date =
      value.IsDate() ? value.date() : DateConvert(value.text(), source_dates_);
  // A date field receives the date itself, and any other destination receives text in its own
  // layout.
  if (date && field_.DestnFieldType == db::FieldType::kDate) return value.SetDate(*date);
  if (date) return date_mask_.AppendTo(value.NewText(), *date);

  // Logged before the question, so the entry is there even if the run is cancelled, and while the
  // value still holds the text that failed.
  run_.log.LogException("Invalid date", {field_.FieldAlias, field_.LinkedFieldAlias, value.text()});
  const Box question = {.text = "Date was not in expected format!  Cancel conversion?",
                        .icon = Icon::kExclamation,
                        .title = "Error",
                        .buttons = Buttons::kYesNo,
                        .unattended = Answer::kYes};
  // An unattended run takes the answer yes and ends here. After a no, the field is emptied and the
  // record goes on.
  if (run_.services.user.Ask(question) == Answer::kYes) {
    throw RunCancelled{run_.Label("DateConvert") + " Date was not in expected format!"};
  }
  value.SetEmpty();
}

void FieldOptions::Round(Value& value, int decimals) const {
  // The sign has to move before the text is read as a number: "12.50-" becomes "-12.50".
  if (value.IsText() && type_.HasTrailingSign()) MoveSignToFront(value.EditText());
  if (value.IsText()) TextToNumber(value);
  // Rounding goes through text and back: 2.346 with 2 decimals is written as "2.35" and read
  // again. Values of other kinds are left as they are.
  if (value.kind() == Value::Kind::kReal) value.SetReal(Val(FixedText(value.real(), decimals)));
}

void FieldOptions::Style(Value& value) const {
  // Rounding comes first, because it can turn text into a number, and the steps for text then no
  // longer apply.
  if (RoundDecimals) Round(value, *RoundDecimals);
  if (value.IsText()) {
    std::string& text = value.EditText();
    // The order settles conflicts: with both cases set, lower case wins, and CapitalizeName works
    // on what they leave.
    if (options_.upper_case) MakeUpper(text);
    if (options_.lower_case) MakeLower(text);
    if (options_.proper_name) text = CapitalizeName(text);
    if (options_.ltrim) DropLeadingBlanks(text);
    if (options_.rtrim) DropTrailingBlanks(text);
  }
  // Comes after the trimming, which would take away the blanks that are added here.
  if (options_.right_justify || options_.left_justify) Justify(value);
}

void FieldOptions::Justify(Value& value) const {
  // Dates and missing values have nothing to align.
  if (!value.IsText() && !value.IsNumber()) return;

  // Blanks beyond what the destination holds would only push the value out of it.
  int width = field_.FieldSize;
  if (field_.DestnFieldType == db::FieldType::kText && field_.DestnFieldSize > 0) {
    width = std::min(width, field_.DestnFieldSize);
  }
  std::string& text = value.EditText();
  // Blanks at both ends go first, so the text can move to either side. In a width of 6, " 42 "
  // becomes "    42" on the right and "42    " on the left. If both options are set, left wins,
  // and a text wider than the field is not cut.
  DropLeadingBlanks(text);
  DropTrailingBlanks(text);
  text.insert(options_.left_justify ? text.size() : 0, Shortfall(text, width), ' ');
}

// A bound is written the same whatever format the field's file has. Null for none.
Value FieldOptions::RangeBound(const std::string& text) const {
  // Null stands for an open end, which IsInRange tests for each side by itself.
  if (text.empty()) return Value::Null();
  Value bound = text;
  ValueType(type_.type()).MakeComparable(bound);
  return bound;
}

bool FieldOptions::IsInRange(const Value& value) {
  if (FromRange.IsNull() && ToRange.IsNull()) return true;
  // The conversion works on a copy, so the value to be written keeps its own kind and form.
  compared_ = value;
  type_.MakeComparable(compared_);
  // A missing value passes any range.
  if (compared_.IsMissing()) return true;
  // Both bounds belong to the range: from 10 to 20 accepts 10 and 20 and rejects 21.
  return (FromRange.IsNull() || Compare(compared_, FromRange, Case::kMatch) >= 0) &&
         (ToRange.IsNull() || Compare(compared_, ToRange, Case::kMatch) <= 0);
}

void FieldOptions::RejectOutOfRange(const Value& value) {
  // Logging, skipping and stopping are separate options. With only the first, the record is still
  // transferred.
  if (options_.range_log) run_.log.LogOutOfRange(field_.FieldAlias, value);
  if (options_.range_skip) run_.record.skipped = true;

  // "A" asks the user and "E" ends the run. With anything else the transfer goes on without a
  // word.
  const bool asks = EqualsNoCase(options_.range_continue, "A");
  if (!asks && !EqualsNoCase(options_.range_continue, "E")) return;
  const std::string finding =
      fmt::format("Field '{}' containing '{} does not fall into valid range.", field_.FieldAlias,
                  value.ToText());
  // A refusal falls through to the throw, and so ends the run just as "E" does.
  if (asks &&
      run_.services.user.Confirm(finding + " Continue with transfer?", "Question", Icon::kStop)) {
    return;
  }
  throw RunCancelled{fmt::format("Record {}: {}", run_.services.run.gRecordNo, finding)};
}

void FieldOptions::CallHostFunction(Value& value) {
  const std::string_view text = SpecialFunction;
  // "CALC(A,(B))" gives the name "CALC" and the arguments "A,(B)", since the last closing
  // parenthesis ends them. Without parentheses the whole text is the name and the arguments are
  // empty. The limits keep substr from throwing then. SpecialFunction is in upper case, so the
  // host receives both that way.
  const size_t open = std::min(text.find('('), text.size());
  const std::string_view rest = text.substr(std::min(open + 1, text.size()));
  const FunctionCall call = {.name = text.substr(0, open),
                             .arguments = rest.substr(0, rest.rfind(')')),
                             .table_alias = field_.TableAlias,
                             .field_alias = field_.FieldAlias};
  // The host works on the field's CurrentValue, so the value is put there before the event and
  // fetched back after it. An answer of false cancels the run.
  field_.CurrentValue = value;
  if (!run_.services.host.EventEvalFunction(call, value)) throw RunCancelled();
  value = field_.CurrentValue;
}

}  // namespace qv
