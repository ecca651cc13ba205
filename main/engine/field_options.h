// The formatting options of one source field, applied to a value in their fixed order.

#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "main/engine/date_convert.h"
#include "main/engine/field_map.h"
#include "main/engine/run_context.h"
#include "main/engine/value_type.h"
#include "platform/system/date_time.h"
#include "platform/system/value.h"

namespace qv {

// Padding never cuts a value, and an option that means nothing to a number, a date or a null leaves
// it as it is.
class FieldOptions {
 public:
  // `stored` is the type of the values that the options are given.
  FieldOptions(RunContext& run, FieldMapEntry& field, ValueType stored);

  // Of the formatted values: text, once an option has taken them apart.
  const ValueType& type() const { return type_; }
  // What stands between the parts of the field's expression: those of an address are its lines.
  std::string_view separator() const;
  void ContinueCounterAfter(std::string highest) { IncrementValue = std::move(highest); }

  // `stored_in_destination` is what the linked field holds now; a default only fills a null.
  void SourceFieldFormat2(Value& value, const Value& stored_in_destination);
  // Zeros, rounding, case and blanks once more, for a value in which something was replaced.
  void Restyle(Value& value) const;
  // The range check and the host's function, which judge the finished value.
  void Review(Value& value);

 private:
  enum class Function {
    kNone,
    kDate,
    kTime,
    kStreet,
    kCity,
    kState,
    kZip,
    kPrefix,
    kFirstName,
    kMiddleName,
    kLastName,
    kSuffix,
    kHosts,
  };

  Function FindFunction() const;
  bool TakesValueApart() const;

  void TakeParts(Value& value);
  void TakeAddressPart(Value& value);
  void TakeNamePart(Value& value) const;
  void Increment(Value& value);
  void AdjustZeros(Value& value) const;
  void TakeSubstring(Value& value) const;
  void ConvertDate(Value& value);
  void Round(Value& value, int decimals) const;
  void Style(Value& value) const;
  void Justify(Value& value) const;

  Value RangeBound(const std::string& text) const;
  bool IsInRange(const Value& value);
  void RejectOutOfRange(const Value& value);
  void CallHostFunction(Value& value);

  RunContext& run_;
  FieldMapEntry& field_;
  const FieldRow& options_;
  const std::string SpecialFunction;  // in upper case
  const Function function_;
  const DateLayout source_dates_;
  const DateMask date_mask_;
  const ValueType type_;
  const bool takes_parts_;  // of an address or a name
  const bool converts_dates_;
  const Value FromRange;
  const Value ToRange;
  std::optional<int> RoundDecimals;
  std::string IncrementValue;  // the last value issued
  Value compared_;
};

}  // namespace qv
