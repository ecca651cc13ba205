/*
 * Turns stored selection terms and a stored sort text into the parts of a query. The terms are
 * read in their order and handed one by one to a builder, which finds the fields, checks the
 * comparison and parentheses, and extends two texts side by side: the statement with its bound
 * values, and a readable form. A damaged term throws, and the half-built clause goes with the
 * builder. Sort texts need no library: they are cut into keys, and each name is stripped and
 * quoted again.
 */
#include "main/tables/opening/condition_query.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "main/common/tokens.h"
#include "platform/database/errors.h"
#include "platform/system/error.h"
#include "platform/system/number.h"
#include "platform/system/text.h"

namespace qv {
namespace {

// The comparison goes into the statement as text, not as a parameter, so nothing outside this list
// may pass.
constexpr std::string_view kComparisons[] = {"=", "<>", "<", ">", "<=", ">="};

// One side of a comparison, in the same form whether it came from a stored row or from an unsaved
// header entry.
struct QueryField {
  bool IsText() const { return type == db::FieldType::kText || type == db::FieldType::kMemo; }

  std::string table_id;
  std::string name;
  db::FieldType type = db::FieldType::kText;
};

class ClauseBuilder {
 public:
  ClauseBuilder(const Library& library, const TableRow& table, const FieldHeader& unsaved_fields)
      : library_(library), table_(table), unsaved_fields_(unsaved_fields) {}

  void AddTerm(const ConditionRow& term);
  WhereClause Finish() { return std::move(clause_); }

 private:
  QueryField LeftField(const ConditionRow& term) const;
  QueryField RightField(const ConditionRow& term) const;
  QueryField StoredField(bool destination, int field_order) const;
  QueryField UnsavedField(std::string_view alias) const;

  void Add(std::string_view text);
  void AddParentheses(std::string_view parentheses, char kind);
  void AddField(const QueryField& field, bool upper_case);
  void AddLiteral(const QueryField& field, std::string text);
  [[noreturn]] void Refuse(std::string_view what) const;

  const Library& library_;
  const TableRow& table_;
  const FieldHeader& unsaved_fields_;
  // Each '?' in the SQL text has its parameter at the same place in the list, so both must be
  // added together. Finish moves the clause out, which ends the builder's use.
  WhereClause clause_;
};

void ClauseBuilder::AddTerm(const ConditionRow& term) {
  const std::string_view comparison = Trim(term.comparison);
  if (std::ranges::count(kComparisons, comparison) == 0) Refuse(comparison);
  const QueryField left = LeftField(term);
  // Case matters only for text. Without it both sides go to upper case; with it the left field
  // alone is wrapped in exact(), which the readable form leaves out.
  const bool ignore_case = left.IsText() && !term.case_sensitive;

  // The first term's conjunction is ignored, as nothing stands before it. Later, a blank one
  // counts as "and", and any text other than "and" becomes "or", so the stored text itself never
  // reaches the statement.
  if (!clause_.shown.empty()) {
    const std::string_view conjunction = Trim(term.conjunction);
    Add(conjunction.empty() || EqualsNoCase(conjunction, "and") ? " and " : " or ");
  }
  AddParentheses(term.left_paren, '(');
  const bool match_case = left.IsText() && term.case_sensitive;
  if (match_case) clause_.sql.text += "exact(";
  AddField(left, ignore_case);
  if (match_case) clause_.sql.text += ")";
  if (term.literal) {
    // Only "=" against a text literal with an asterisk becomes a pattern. With case ignored, "Sm*"
    // gives ucase(name) Like ? and is put in upper case before it is bound; with "<>" the asterisk
    // is an ordinary character.
    const bool pattern = left.IsText() && comparison == "=" && Contains(term.field_value, "*");
    Add(pattern ? " Like " : fmt::format("{} ", comparison));
    AddLiteral(left, ignore_case ? Upper(term.field_value) : term.field_value);
  } else {
    Add(fmt::format("{} ", comparison));
    AddField(RightField(term), ignore_case);
  }
  AddParentheses(term.right_paren, ')');
}

QueryField ClauseBuilder::LeftField(const ConditionRow& term) const {
  if (term.temp_field.empty()) return StoredField(term.destn_field1, term.field_order);
  QueryField field = UnsavedField(term.temp_field);
  if (!term.temp_field_name.empty()) field.name = Unbracketed(term.temp_field_name);
  return field;
}

QueryField ClauseBuilder::RightField(const ConditionRow& term) const {
  // A whole number is the order of a stored field, and anything else an alias: "12" looks up field
  // 12, "Total" an unsaved field.
  if (!ParseInteger(term.field_value)) return UnsavedField(term.field_value);
  return StoredField(term.destn_field2, IntVal(term.field_value));
}

QueryField ClauseBuilder::StoredField(bool destination, int field_order) const {
  const std::optional<FieldRow> row = library_.FindField(
      destination ? Side::kDestination : Side::kSource, table_.setup_id, field_order);
  if (!row) Refuse(fmt::format("field {}", field_order));
  return {row->table_id, std::string(Unbracketed(row->field_name)), row->field_type};
}

QueryField ClauseBuilder::UnsavedField(std::string_view alias) const {
  const auto field = std::ranges::find_if(unsaved_fields_, [&](const FieldHeaderEntry& entry) {
    return EqualsNoCase(entry.Alias, alias);
  });
  if (field == unsaved_fields_.end()) Refuse(alias);
  // Unsaved fields get this table's id, so AddField treats them as its own and leaves the
  // qualifier out of the SQL.
  return {table_.table_id, field->Name, field->Type};
}

void ClauseBuilder::Add(std::string_view text) {
  clause_.sql.text += text;
  clause_.shown += text;
}

void ClauseBuilder::AddParentheses(std::string_view parentheses, char kind) {
  for (const char c : parentheses) {
    // Spaces are skipped, so "( (" adds "((". Any other character is refused, since it would enter
    // the statement as text.
    if (c != kind && c != ' ') Refuse(parentheses);
    if (c == kind) Add({&kind, 1});
  }
}

// A field of another table keeps that table's name, so that the query fails and does not take a
// namesake for it.
void ClauseBuilder::AddField(const QueryField& field, bool upper_case) {
  const bool own = field.table_id == table_.table_id;
  // A table that is not found yields an empty row here, not an error.
  const TableRow table = own ? table_ : library_.FindTable(field.table_id).value_or(TableRow());
  const std::string qualifier = db::QuoteName(TableDescription(table).TableName) + ".";

  if (upper_case) Add("ucase(");
  clause_.shown += qualifier;
  if (!own) clause_.sql.text += qualifier;
  Add(db::QuoteName(field.name));
  if (upper_case) Add(")");
}

void ClauseBuilder::AddLiteral(const QueryField& field, std::string text) {
  text = LiteralText(Trim(text));
  Value value = text;
  if (field.type == db::FieldType::kYesNo) {
    // As a keyword, because databases differ in the number that they store for True.
    db::Coerce(text, {field.name, field.type}, value);
    clause_.sql.text += value == Value(true) ? "True" : "False";
    clause_.shown += text;
    return;
  }
  if (field.IsText()) {
    // Quotes inside the text are doubled for the reader only; the bound value keeps them single.
    clause_.shown += fmt::format("\"{}\"", ReplaceAll(text, "\"", "\"\""));
  } else if (field.type == db::FieldType::kDate) {
    value = value.ToDate();
    clause_.shown += fmt::format("#{}#", text);
  } else {
    // Whole numbers are bound as integers and the rest as reals: "12" stays 12, while "12.5" goes
    // through ToNumber.
    const std::optional<int64_t> whole = ParseInteger(text);
    value = whole ? Value(*whole) : Value(value.ToNumber());
    clause_.shown += text;
  }
  clause_.sql.text += '?';
  clause_.sql.parameters.push_back(std::move(value));
}

void ClauseBuilder::Refuse(std::string_view what) const {
  throw Error(db::kSyntaxError, fmt::format("The selection rule of '{}' is damaged at '{}'.",
                                            table_.table_alias, what));
}

// Takes the first key off a sort text. A comma between square brackets belongs to a name.
std::string_view PopSortKey(std::string_view& sort) {
  // From "[Last, First] desc, Age" this takes "[Last, First] desc" and leaves " Age". A bracket
  // that is never closed takes in the rest of the text.
  size_t end = 0;
  for (bool bracketed = false; end < sort.size() && (bracketed || sort[end] != ','); ++end) {
    if (sort[end] == '[' || sort[end] == ']') bracketed = sort[end] == '[';
  }
  const std::string_view key = sort.substr(0, end);
  // The last key has no comma after it, so the step past the comma is held to the text's length.
  sort.remove_prefix(std::min(end + 1, sort.size()));
  return Trim(key);
}

bool PopWord(std::string_view& key, std::string_view word) {
  // Callers pass the word with a leading space, so a field that is itself called "desc" is not
  // mistaken for a direction.
  if (!EqualsNoCase(Right(key, word.size()), word)) return false;
  key = TrimRight(key.substr(0, key.size() - word.size()));
  return true;
}

// There is only one table in the query, so its name before the field's says nothing.
std::string_view WithoutTableName(std::string_view key) {
  // For a bracketed name the search is for ".[", because a period may belong to the name:
  // "[Orders].[No. 1]" gives "[No. 1]", and "[No. 1]" alone stays whole.
  const size_t dot = key.ends_with(']') ? key.rfind(".[") : key.rfind('.');
  return dot == key.npos ? key : key.substr(dot + 1);
}

}  // namespace

WhereClause ConditionQueryList(const Library& library, const TableRow& table,
                               const FieldHeader& unsaved_fields) {
  // The empty clause selects every record.
  if (IsBlank(table.condition_id)) return {};
  ClauseBuilder builder(library, table, unsaved_fields);
  for (const ConditionRow& term :
       library.tblConditions.Where({{&ConditionRow::setup_id, table.setup_id},
                                    {&ConditionRow::condition_id, table.condition_id}},
                                   {&ConditionRow::condition_order})) {
    builder.AddTerm(term);
  }
  return builder.Finish();
}

std::string OrderByClause(std::string_view sort) {
  std::vector<std::string> keys;
  while (!IsBlank(sort)) {
    std::string_view key = PopSortKey(sort);
    // The direction comes off before the table name, since WithoutTableName looks at the key's
    // last character. After " asc" has been taken off, " desc" is not looked for.
    const bool descending = !PopWord(key, " asc") && PopWord(key, " desc");
    keys.push_back(db::QuoteName(Unbracketed(WithoutTableName(key))) + (descending ? " desc" : ""));
  }
  return Join(keys, ", ");
}

}  // namespace qv
