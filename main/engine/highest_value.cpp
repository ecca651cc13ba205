/*
 * Finds the number that a counter field continues from by reading the whole destination once.
 * HighestValue chooses what to read: the run's own open table, a second opening of a text file, or
 * nothing at all. HighestIn then walks the records and keeps the highest value that IsHigher
 * finds.
 */
#include "main/engine/highest_value.h"

#include <algorithm>
#include <memory>

#include "main/engine/value_formats.h"
#include "main/engine/value_type.h"
#include "platform/system/text.h"

namespace qv {
namespace {

bool IsDigits(const Value& value) {
  return value.IsText() && std::ranges::all_of(value.text(), IsDigit);
}

// A counter that has grown from "99" to "100" is higher, although it sorts lower as a text.
bool IsHigher(const Value& a, const Value& b) {
  // Digits are compared as text, so their length is not bound by a number type. "0100" strips to
  // three digits and beats "99"; at equal length, text order is number order.
  if (IsDigits(a) && IsDigits(b)) {
    const size_t digits_a = qvRemoveLeadingZeros(a.text()).size();
    const size_t digits_b = qvRemoveLeadingZeros(b.text()).size();
    if (digits_a != digits_b) return digits_a > digits_b;
    return qvRemoveLeadingZeros(a.text()) > qvRemoveLeadingZeros(b.text());
  }
  return Compare(a, b) > 0;
}

std::string HighestIn(RunContext& run, TransferTable& table, const FieldMapEntry& field) {
  const int position = table.FieldPosition(field.DestnFieldName);
  const ValueType type(field.DestnFieldType, table.description());
  Value highest;
  Value value;
  for (bool found = table.dvMoveFirst(); found; found = table.dvMoveNext()) {
    value = table.dvFv(position);
    // Done on the copy, so that values compare by the field's destination type and not as the
    // table stores them.
    type.MakeComparable(value);
    if (!IsBlankValue(value) && IsHigher(value, highest)) highest = value;
    run.services.YieldWhenDue();
    run.StopIfCancelled();
  }
  // A table with no usable value, or a highest number below zero, starts the counter from "0".
  return highest.IsMissing() || (highest.IsNumber() && highest.ToNumber() < 0) ? "0"
                                                                               : highest.ToText();
}

}  // namespace

std::string HighestValue(RunContext& run, const FieldMapEntry& field) {
  TransferTable& destination = run.Table(field.LinkedTableId);
  const TableDescription& table = destination.description();
  if (destination.kind().in_engine) return HighestIn(run, destination, field);

  // A worksheet is always written anew, and a text file that is being written cannot be read.
  if (!destination.kind().holds_lines) return "0";
  const std::unique_ptr<TransferTable> file =
      run.tables.OpenForReading(table, destination.fields());
  // Without the file the highest value is unknown, and counting from "0" could repeat IDs.
  if (!file) throw RunCancelled();
  return HighestIn(run, *file, field);
}

}  // namespace qv
