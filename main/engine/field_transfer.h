// Carrying one source field into its destination field. Whatever has to be changed on the way is
// told to the host and written to the log.

#pragma once

#include <string>
#include <string_view>

#include "main/common/host_events.h"
#include "main/engine/condition.h"
#include "main/engine/field_values.h"
#include "main/engine/relations.h"
#include "main/engine/run_context.h"
#include "main/tables/table/transfer_table.h"
#include "platform/system/date_time.h"
#include "platform/system/value.h"

namespace qv {

class FieldTransfer {
 public:
  // For a field that is linked and not excluded.
  FieldTransfer(RunContext& run, FieldValues& values, const Relations& relations, size_t field,
                bool disallow_nulls);

  void Compute();
  // Copies the computed value to the field's CurrentValue, where it can be seen and changed.
  Value& MakeCurrent();
  void ConvertAndStore();

 private:
  bool TakesPart() const;

  bool FitsAsItIs(const Value& value) const;
  void ConvertAhead();
  const Value* ConvertedAhead() const;
  void ConvertCurrent();
  enum class Converted { kNotYet, kAhead };
  void Convert(Value& value, Converted converted = Converted::kNotYet);
  void ConvertToNumberOrDate(Value& value);
  bool LosesFraction(const Value& value) const;
  void RoundToWhole(Value& value);
  void FormatDateForFile(Value& value);
  void RemoveLineBreaks(Value& value);
  void FitText(Value& value);
  void FillNull(Value& value) const;
  void Store();
  void Assign();
  void ReplaceOverflow(Value& value);

  // False when the host wants the run to stop.
  bool TellHost(InvalidData::Type type, std::string_view message);
  void Log(std::string_view what, std::string_view before, std::string_view after);

  RunContext& run_;
  FieldValues& values_;
  const Relations& relations_;
  const size_t position_;
  FieldMapEntry& field_;
  const Column destination_;
  const size_t RelationIndex;
  Condition condition_;
  const bool to_text_file_;
  const DateMask file_dates_;  // the destination's, where it is a text file
  const bool file_dates_show_time_;
  const bool takes_whole_numbers_;
  const bool disallow_nulls_;
  const bool copied_unchanged_;  // a memo or a binary value is not formatted
  bool from_date_ = false;
  // The source column whose reader converts this field's values ahead, to this type.
  std::optional<Column> ahead_;
  db::FieldType ahead_to_ = db::FieldType::kText;
  const Value* value_ = &field_.CurrentValue;  // the one to be stored
  bool written_number_ = false;  // it is a number's text, as the destination file writes it
  const Value* computed_ = &field_.CurrentValue;  // the one before its conversion
};

}  // namespace qv
