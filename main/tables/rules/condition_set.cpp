/*
 * Loads the stored terms of one condition set into a list of editable rules, and turns that list
 * back into terms when it is saved. The constructor describes the rows in their stored order; the
 * editing calls then change only the list, and each ends by mending the conjunctions. Save hands
 * the terms to the library without running Check. Reading a term can also add to the field list a
 * field that the caller did not give.
 */
#include "main/tables/rules/condition_set.h"

#include <fmt/format.h>

#include <algorithm>
#include <iterator>
#include <utility>

#include "main/library/aliases.h"
#include "main/library/condition_sets.h"
#include "platform/system/number.h"
#include "platform/system/text.h"

namespace qv {

ConditionSet::ConditionSet(Library& library, std::string setup_id, std::string condition_id,
                           ComboFields fields)
    : library_(library),
      setup_id_(std::move(setup_id)),
      given_id_(std::move(condition_id)),
      gComboFields(std::move(fields)) {
  if (IsBlank(given_id_)) return;
  for (const ConditionRow& term : library.tblConditions.Where(
           {{&ConditionRow::setup_id, setup_id_}, {&ConditionRow::condition_id, given_id_}},
           {&ConditionRow::condition_order})) {
    gConditions.push_back(Describe(term));
  }
  // An id under which no term is found leaves stored_id_ empty, yet Save still passes that id on.
  if (!gConditions.empty()) stored_id_ = given_id_;
  MendConjunctions();
}

// The right side of a comparison is stored in one of three forms: literal text, the number of a
// field, or the alias of a field without a number. With literal off, "12" is read as field 12 and
// "Total" as an alias.
ConditionListRow ConditionSet::Describe(const ConditionRow& term) {
  ConditionListRow rule = {.Conjunction = std::string(Trim(term.conjunction)),
                           .LeftParen = std::string(Trim(term.left_paren)),
                           .field = term.temp_field.empty()
                                        ? StoredField(term.destn_field1, term.field_order)
                                        : UnsavedField(term.temp_field),
                           .Operator = std::string(OperatorText(Trim(term.comparison))),
                           .RightParen = std::string(Trim(term.right_paren)),
                           .CaseSensitive = term.case_sensitive};
  if (term.literal) {
    rule.CompareValue = term.field_value;
  } else if (ParseInteger(term.field_value)) {
    rule.compared = StoredField(term.destn_field2, IntVal(term.field_value));
  } else {
    rule.compared = UnsavedField(term.field_value);
  }
  return rule;
}

// A field that is gone keeps its number, so that saving the set does not change what it means.
ComboField ConditionSet::StoredField(bool is_destination, int field_order) {
  const Side side = is_destination ? Side::kDestination : Side::kSource;
  // Unsaved fields share the number 0, so it must match none of them here; UnsavedField finds them
  // by alias.
  const auto listed = std::ranges::find_if(gComboFields, [&](const ComboField& field) {
    return field_order != 0 && field.side == side && field.row.field_order == field_order;
  });
  if (listed != gComboFields.end()) return *listed;

  const std::optional<FieldRow> row = library_.FindField(side, setup_id_, field_order);
  const std::optional<TableRow> table = row ? library_.FindTable(row->table_id) : std::nullopt;
  if (!table) {
    return {
        .TableAlias = "?", .side = side, .row = {.field_order = field_order, .field_alias = "?"}};
  }
  const ComboField field = {
      .text = row->field_alias, .TableAlias = table->table_alias, .side = side, .row = *row};
  IncludeField(gComboFields, field);
  return field;
}

// A listed field with the same alias wins, even one that has a number by now; TermOf then writes
// that number in place of the alias.
ComboField ConditionSet::UnsavedField(const std::string& alias) const {
  const auto listed = std::ranges::find_if(gComboFields, [&](const ComboField& field) {
    return EqualsNoCase(field.row.field_alias, alias);
  });
  if (listed != gComboFields.end()) return *listed;
  return {.TableAlias = "?", .row = {.field_alias = alias}};
}

std::vector<std::string> ConditionSet::Lines() const {
  std::vector<std::string> lines;
  std::ranges::transform(gConditions, std::back_inserter(lines), &ConditionListRow::Line);
  return lines;
}

// The position may equal the size, which appends. A rule put at 0 loses its conjunction, and the
// former first rule, whose own was blank, gets "and".
void ConditionSet::Insert(size_t position, ConditionListRow rule) {
  gConditions.insert(gConditions.begin() + static_cast<ptrdiff_t>(position), std::move(rule));
  MendConjunctions();
}

void ConditionSet::Replace(size_t position, ConditionListRow rule) {
  gConditions.at(position) = std::move(rule);
  MendConjunctions();
}

void ConditionSet::Remove(size_t position) {
  gConditions.erase(gConditions.begin() + static_cast<ptrdiff_t>(position));
  MendConjunctions();
}

// The blanks are filled before the first is cleared; the other way round, the first rule would get
// an "and".
void ConditionSet::MendConjunctions() {
  for (ConditionListRow& rule : gConditions) {
    if (rule.Conjunction.empty()) rule.Conjunction = "and";
  }
  if (!gConditions.empty()) gConditions.front().Conjunction.clear();
}

// Keeps a running balance, so that order counts as well as totals. With ")" in the first rule and
// "(" in the second the balance ends at 0, but it fell to -1, so one left parenthesis is reported
// as lacking.
std::optional<std::string> ConditionSet::Check() const {
  ptrdiff_t open = 0;
  ptrdiff_t never_opened = 0;
  for (const ConditionListRow& rule : gConditions) {
    open += std::ranges::count(rule.LeftParen, '(') - std::ranges::count(rule.RightParen, ')');
    never_opened = std::max(never_opened, -open);
  }
  if (open == 0 && never_opened == 0) return std::nullopt;
  const bool left = never_opened > 0;
  return fmt::format("You are lacking {} balancing {} parenthesis.  Please correct.",
                     left ? never_opened : open, left ? "left" : "right");
}

ConditionRow ConditionSet::TermOf(const ConditionListRow& rule) const {
  const FieldRow& left = rule.field.row;
  ConditionRow term = {
      .setup_id = setup_id_,
      .conjunction = rule.Conjunction,
      .left_paren = rule.LeftParen,
      .right_paren = rule.RightParen,
      .table_id = left.table_id,
      .field_order = left.field_order,
      .comparison = std::string(OperatorSymbol(library_.services().user, rule.Operator)),
      .field_value = rule.CompareValue,
      .literal = rule.Literal(),
      .destn_field1 = rule.field.side == Side::kDestination,
      .case_sensitive = rule.CaseSensitive};
  // Save builds its terms before it stores them, so leaving here keeps the library as it was.
  if (term.comparison.empty()) throw Abandoned();
  if (left.field_order == 0) {
    term.temp_field = left.field_alias;
    term.temp_field_name = left.field_name;
  }
  if (rule.compared) {
    const FieldRow& right = rule.compared->row;
    term.table_id2 = right.table_id;
    term.destn_field2 = rule.compared->side == Side::kDestination;
    term.field_value =
        right.field_order == 0 ? right.field_alias : std::to_string(right.field_order);
  }
  return term;
}

void ConditionSet::Save() {
  std::vector<ConditionRow> terms;
  for (const ConditionListRow& rule : gConditions) terms.push_back(TermOf(rule));

  const bool empty = terms.empty();
  const std::string id = StoreConditionSet(library_, setup_id_, given_id_, std::move(terms));
  stored_id_ = empty ? "" : id;
}

}  // namespace qv
