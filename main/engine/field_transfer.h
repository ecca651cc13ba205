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
#include "main/tables/transfer_table.h"
#include "platform/system/value.h"

namespace qv {

class FieldTransfer {
 public:
  // For a field that is linked and not excluded.
  FieldTransfer(RunContext& run, FieldValues& values, const Relations& relations, size_t field,
                bool disallow_nulls);

  // Between the two a host may change the field's CurrentValue.
  void Compute();
  void ConvertAndStore();

 private:
  bool TakesPart() const;

  void ConvertToNumberOrDate(Value& value);
  void FormatDateForFile(Value& value) const;
  void RemoveLineBreaks(Value& value);
  void FitText(Value& value);
  void FillNull(Value& value) const;
  void Store(Value& value);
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
  const bool disallow_nulls_;
  const bool copied_unchanged_;  // a memo or a binary value is not formatted
};

}  // namespace qv
