/*
 * Works out field values from the records of their source tables and supplies the operands that
 * conditions compare. Preparing a field turns its expression into parts (literals, columns, other
 * fields), resolves the fields it refers to on the way, and then compiles its replacement rules,
 * whose conditions may pull in further fields. Reading a field joins the parts, formats, replaces
 * and reviews the result, and caches it for the current record. The `inputs` lists tell which
 * cached values lapse when a look-up table moves or a replacement alters a field.
 */
#include "main/engine/field_values.h"

#include <algorithm>
#include <utility>

#include "main/common/tokens.h"
#include "main/engine/given_value.h"
#include "main/library/field_expression.h"
#include "main/library/replacement_rules.h"
#include "platform/system/guards.h"

namespace qv {
namespace {

constexpr std::string_view kIfBlank = "{IFBLANK}";

// A physical field's name is taken whole, without parsing, so one that looks like an expression
// still yields a single column.
std::vector<ExpressionPart> PartsOf(const FieldMapEntry& field) {
  if (!field.IsPhysical()) return ParseExpression(field.FieldName);
  return {{ExpressionPart::Kind::kField, std::string(Unbracketed(field.FieldName))}};
}

// A source that no relation positions, such as a table of constants, gives its first record.
bool StandsOnFirstRecord(const TableDescription& table) {
  return !table.IsDestination && !table.PrimarySource && !table.IsHostSupplied();
}

// A single term, true when the operand is missing or nothing but blanks.
Condition IsBlankCondition(std::function<const Value&()> read) {
  // `term` and `read` end with this call, so the condition must not refer to either once its
  // constructor has returned.
  const ConditionRow term = {.comparison = "=", .literal = true};
  return Condition({&term, 1}, [&](const FieldReference&) { return Operand{read, ValueType()}; });
}

}  // namespace

FieldValues::FieldValues(RunContext& run)
    : run_(run),
      replacement_rows_(ReplacementsOf(run.library, run.setup.setup_id)),
      fields_(run.fields.gFieldMap.size()) {
  // These pointers need a gFieldMap that is not resized later. `fields_` must keep its size too,
  // because Resolve and AddReplacements hold references into it while they recurse.
  for (size_t i = 0; i < fields_.size(); ++i) fields_[i].entry = &run.fields.gFieldMap[i];
}

// A replacement's condition may name any field, its own too, so those come when all are resolved.
void FieldValues::Prepare(size_t field) {
  Resolve(field);
  while (!awaiting_replacements_.empty()) {
    // Taken off the list before its rules are compiled: a condition in them can call Prepare
    // again, and that inner call works off the same list.
    const size_t next = awaiting_replacements_.back();
    awaiting_replacements_.pop_back();
    AddReplacements(next);
  }
}

void FieldValues::Resolve(size_t field) {
  Field& plan = fields_[field];
  if (plan.state == Field::State::kPrepared) return;
  // A field met while still resolving leads back to itself, as when field 1 is built from field 2
  // and field 2 from field 1.
  if (plan.state == Field::State::kResolving) RefuseCorruptedSetup(run_.services);
  plan.state = Field::State::kResolving;

  FieldMapEntry& entry = *plan.entry;
  const bool must_format = entry.options.must_format || !entry.IsPhysical();
  // The field itself comes first: Replace takes front() as its own position, and LookUpMoved
  // reaches its own columns through this entry.
  plan.inputs = {field};
  plan.awaits_given_value = HasGivenValue(entry.options);
  if (!plan.awaits_given_value) ResolveParts(field);
  // The options receive the type of the joined parts, and the field then takes on the type they
  // produce, which is what fields built on it will see.
  if (must_format) plan.type = plan.options.emplace(run_, entry, plan.type).type();
  plan.is_plain = !must_format;
  plan.state = Field::State::kPrepared;
  awaiting_replacements_.push_back(field);
}

// A field that only stands for another has that one's type, so a date stays a date.
void FieldValues::ResolveParts(size_t field) {
  Field& plan = fields_[field];
  for (const ExpressionPart& written : PartsOf(*plan.entry)) {
    Part& part = plan.parts.emplace_back();
    if (written.kind == ExpressionPart::Kind::kLiteral) {
      part.literal = written.text;
    } else if (written.kind == ExpressionPart::Kind::kField) {
      part.column = FindColumn(plan.entry->TableId, written.text, "dvFv");
      plan.type = ValueType(plan.entry->FieldType, part.column.table->description());
    } else {
      part.reference = FieldPosition(run_.services, written.field_order, fields_.size());
      Resolve(*part.reference);
      const Field& input = fields_[*part.reference];
      plan.type = input.type;
      // The referenced field is fully resolved by now, so its list includes indirect inputs. With
      // 3 built on 2 and 2 on 1, field 3 ends with {3, 2, 1}.
      for (const size_t indirect : input.inputs) {
        if (std::ranges::count(plan.inputs, indirect) == 0) plan.inputs.push_back(indirect);
      }
    }
  }
  // Several parts are joined as text, so the type left by the last of them must not stand.
  if (plan.parts.size() > 1) plan.type = ValueType();
}

void FieldValues::AddReplacements(size_t field) {
  Field& plan = fields_[field];
  if (db::IsLarge(plan.entry->FieldType)) return;
  for (const ReplacementRow& row : replacement_rows_) {
    // Orders count from 1 and positions from 0: a row with order 3 concerns position 2. Order 0
    // makes the row apply to the fields of its whole table.
    const bool concerns_it = row.field_order != 0 ? std::cmp_equal(row.field_order, field + 1)
                                                  : row.table_id == plan.entry->TableId;
    if (!concerns_it) continue;
    plan.is_plain = false;
    plan.replacements.Add(row, CompileCondition(row.condition_id, field));
  }
}

Column FieldValues::FindColumn(std::string_view table_id, std::string_view name,
                               std::string_view routine) {
  TransferTable& table = run_.Table(table_id);
  try {
    if (StandsOnFirstRecord(table.description())) table.dvMoveFirst();
    return {&table, table.FieldPosition(name)};
  } catch (const Error& error) {
    FailRun(run_.services, routine, error);
  }
}

Column FieldValues::BindLink(size_t field) {
  Field& plan = fields_[field];
  plan.destination = FindColumn(plan.entry->LinkedTableId, plan.entry->DestnFieldName, "dvFvSet");
  return plan.destination;
}

Condition FieldValues::CompileCondition(std::string_view condition_id,
                                        std::optional<size_t> field) {
  // The destination is looked up by position at each reading, so it may be bound after the
  // condition is compiled.
  if (field && condition_id == kIfBlank) {
    return IsBlankCondition(
        [this, field]() -> const Value& { return InDestination(fields_[*field].destination); });
  }
  try {
    return Condition(FillConditionsArray(run_.library, run_.setup.setup_id, condition_id),
                     [this](const FieldReference& reference) { return FindOperand(reference); });
  } catch (const Error& error) {
    FailRun(run_.services, error.number() == kEvaluatorError ? "Awk1" : "Condition", error);
  }
}

// On the left of a term a physical field is taken as it is stored.
Operand FieldValues::FindOperand(const FieldReference& reference) {
  if (reference.side == Side::kDestination) {
    const std::vector<DestnFieldEntry>& fields = run_.fields.gDestnFields;
    const DestnFieldEntry& entry =
        fields[FieldPosition(run_.services, reference.field_order, fields.size())];
    const Column column = FindColumn(entry.TableId, entry.FieldName, "dvFv");
    return {[this, column]() -> const Value& { return InDestination(column); },
            ValueType(entry.FieldType)};
  }
  // Order 0 bypasses the field map: the column is named directly and belongs to the setup's source
  // table.
  if (reference.field_order == 0) {
    const Column column = FindColumn(run_.setup.source_table_id, reference.temp_field_name, "dvFv");
    return {[column]() -> const Value& { return column.Read(); },
            ValueType(column.table->fields()[column.position].Type, column.table->description())};
  }

  const size_t field = FieldPosition(run_.services, reference.field_order, fields_.size());
  // Checked before Prepare, which would already look for columns in that table.
  if (run_.tables.qvOpenTable(fields_[field].entry->TableId) == nullptr) {
    run_.services.user.ShowMessage("Procedure: qvcondition.  Source file not found.",
                                   Icon::kExclamation, "Error");
    throw RunCancelled();
  }
  Prepare(field);
  const Field& plan = fields_[field];
  // A field that is not physical has no single stored value, so its formatted one serves on either
  // side. The stored branch below cannot use plan.type, which the options may have changed.
  if (reference.is_compared_to || !plan.entry->IsPhysical()) {
    return {[this, field]() -> const Value& { return SourceFieldFormat(field); }, plan.type};
  }
  return {[this, field]() -> const Value& { return Stored(field); },
          ValueType(plan.entry->FieldType, plan.parts.front().column.table->description())};
}

void FieldValues::ContinueCounterAfter(size_t field, std::string highest) {
  if (auto& options = fields_[field].options) options->ContinueCounterAfter(std::move(highest));
}

void FieldValues::LookUpMoved(const TransferTable& table, bool positioned) {
  for (Field& field : fields_) {
    for (const size_t input : field.inputs) {
      for (Part& part : fields_[input].parts) {
        if (part.column.table != &table) continue;
        // The flag goes on the input's part, but the cache is cleared on the field that depends on
        // it, however indirectly. Clearing to 0 forces a new computation only while `record_` is
        // not 0.
        part.hidden = !positioned;
        field.computed_for = 0;
      }
    }
  }
}

const Value& FieldValues::Read(const Part& part) {
  if (part.reference) return SourceFieldFormat(*part.reference);
  return part.column.table != nullptr ? Stored(part) : part.literal;
}

const Value& FieldValues::Formatted(Field& field) {
  if (field.computed_for == record_) return field.CachedValue;
  // Marked before the work starts, so a replacement condition that names this very field gets the
  // value as formatted so far instead of recursing. A failed step is likewise not repeated for the
  // same record.
  field.computed_for = record_;

  const ScopedValue computing(field.is_computing, true);
  const bool computed = run_.Step("SourceFieldFormat", [&] {
    Value& value = field.CachedValue;
    Join(field);
    if (field.options) field.options->SourceFieldFormat2(value, InDestination(field.destination));
    if (!field.replacements.empty()) Replace(field);
    if (field.options) field.options->Review(value);
  });
  // A failed step may leave a half-finished value, which must not be passed on.
  if (!computed) field.CachedValue.SetEmpty();
  return field.CachedValue;
}

// A single part keeps its kind: it does not pass through text.
void FieldValues::Join(Field& field) {
  // Fetched at the first reading and kept as a literal part, so later records reuse it.
  if (field.awaits_given_value) {
    field.parts.push_back({.literal = FetchGivenValue(run_.services, field.entry->options)});
    field.awaits_given_value = false;
  }
  if (field.parts.size() == 1) {
    field.CachedValue = Read(field.parts.front());
    return;
  }
  const std::string_view separator = field.options ? field.options->separator() : "";
  std::string& text = field.CachedValue.NewText();
  for (const Part& part : field.parts) {
    // Empty parts at the start get no separator, but later ones do: "", "A", "", "B" joined with
    // ", " give "A, , B".
    if (!text.empty()) text += separator;
    Read(part).AppendTo(text);
  }
}

// What is searched is the formatted value.
void FieldValues::Replace(Field& field) {
  if (!field.replacements.ReplacementCheck(field.CachedValue, field.type)) return;
  if (field.options) field.options->Restyle(field.CachedValue);

  // A rule's condition may have worked out other fields from the value as it was.
  const size_t changed = field.inputs.front();
  for (Field& other : fields_) {
    // Fields still being computed, this one among them, keep their mark, since it is what stops
    // them from being entered a second time.
    if (!other.is_computing && std::ranges::count(other.inputs, changed) > 0) {
      other.computed_for = 0;
    }
  }
}

// A destination has a record only while one is being added or edited.
const Value& FieldValues::InDestination(const Column& column) const {
  // The table is null for a field whose link has not been bound.
  if (column.table == nullptr || column.table->record_state() == RecordState::kNothing) {
    return no_value_;
  }
  return column.Read();
}

}  // namespace qv
