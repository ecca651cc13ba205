/*
 * Keeps the terms of a table's selection rule in step with its fields while those are known only
 * by alias. RenameQueriedFields replaces old aliases by new ones, and ResolveQueriedFields later
 * swaps the aliases for field numbers. Both fetch the terms through TermsOf and write them back
 * inside one transaction.
 */
#include "main/library/query_terms.h"

#include <fmt/format.h>

#include <vector>

#include "main/library/library_writes.h"
#include "platform/system/number.h"
#include "platform/system/text.h"

namespace qv {
namespace {

std::vector<ConditionRow> TermsOf(const Library& library, const TableRow& table) {
  // A table without a condition has no terms, so a blank id is not looked up.
  if (IsBlank(table.condition_id)) return {};
  return library.tblConditions.Where({{&ConditionRow::setup_id, table.setup_id},
                                      {&ConditionRow::condition_id, table.condition_id}});
}

// A value that is not literal names a field: "7" is already a field number, while "CITY" is still
// an alias to be looked up.
bool ComparesWithAlias(const ConditionRow& term) {
  return !term.literal && !ParseInteger(term.field_value);
}

// False when the table has no field of an alias that the term names.
bool Resolve(ConditionRow& term, const TableRow& table, const std::map<std::string, int>& numbers) {
  // An empty temp_field marks a left side that already has its number, so a term resolved before
  // passes through unchanged. When false is returned the term may be half changed, and the caller
  // deletes it instead of saving it.
  if (!term.temp_field.empty()) {
    const auto field = numbers.find(Upper(term.temp_field));
    if (field == numbers.end()) return false;
    term.field_order = field->second;
    term.temp_field = term.temp_field_name = "";
  }
  if (ComparesWithAlias(term)) {
    const auto field = numbers.find(Upper(term.field_value));
    if (field == numbers.end()) return false;
    term.field_value = std::to_string(field->second);
  }
  if (IsBlank(term.table_id)) term.table_id = table.table_id;
  if (IsBlank(term.table_id2)) term.table_id2 = table.table_id;
  return true;
}

}  // namespace

void RenameQueriedFields(Library& library, const TableRow& table,
                         const std::map<std::string, std::string>& renames) {
  db::Transaction transaction(library.services().engine);
  for (ConditionRow& term : TermsOf(library, table)) {
    // Each side is looked up once, so two fields can swap aliases: with A to B and B to A, a term
    // on A becomes B and stays so.
    if (const auto left = renames.find(Upper(term.temp_field)); left != renames.end()) {
      term.temp_field = left->second;
      term.temp_field_name = fmt::format("[{}]", left->second);
    }
    const auto right = renames.find(Upper(term.field_value));
    // A literal that happens to spell an old alias is data and keeps its text.
    if (right != renames.end() && ComparesWithAlias(term)) term.field_value = right->second;
    Writable(library).tblConditions.Save(term);
  }
  transaction.Commit();
}

void ResolveQueriedFields(Library& library, const TableRow& table) {
  std::vector<ConditionRow> terms = TermsOf(library, table);
  if (terms.empty()) return;
  std::map<std::string, int> numbers;
  // A column that a source leaves out is there only to keep the others in their places.
  for (const FieldRow& field : library.FieldsOf(table)) {
    // Keys are in upper case to match the lookups in Resolve. Where two fields share an alias,
    // try_emplace keeps the first one's number.
    if (field.include) numbers.try_emplace(Upper(field.field_alias), field.field_order);
  }
  db::Transaction transaction(library.services().engine);
  for (ConditionRow& term : terms) {
    Resolve(term, table, numbers) ? Writable(library).tblConditions.Save(term)
                                  : Writable(library).tblConditions.Delete(term);
  }
  transaction.Commit();
}

}  // namespace qv
