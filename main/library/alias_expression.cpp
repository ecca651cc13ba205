/*
 * Translates a field's source between the form the user types and the form the library keeps.
 * EncodeExpression passes increment entries through, splits a calculated expression into items and
 * encodes each, and treats any other entry as one physical field; the first refusal ends the work.
 * ShowExpression goes back from the stored form, looking up each numbered reference, so a field
 * whose alias has changed is shown under its present one. The library is only read here, and the
 * caller has to store the result.
 */
#include "main/library/alias_expression.h"

#include <fmt/format.h>

#include <optional>
#include <vector>

#include "main/common/conversions.h"
#include "main/common/tokens.h"
#include "main/library/aliases.h"
#include "main/library/field_expression.h"
#include "platform/system/number.h"
#include "platform/system/text.h"

namespace qv {
namespace {

constexpr std::string_view kArrow = "->";
constexpr int kHighestCharacterCode = 255;

// A loose test on purpose: a quote or CHR( anywhere in the item is enough. An unfinished entry
// such as "abc without its closing quote is then reported as a broken literal and not as an
// unknown alias.
bool IsLiteral(std::string_view item) {
  return Contains(item, "\"") || ContainsNoCase(item, "CHR(");
}

bool IsCharacterCode(std::string_view item) {
  if (!StartsWithNoCase(item, "CHR(") || !item.ends_with(')')) return false;
  // The two tests above guarantee at least the five characters of CHR(), so the length cannot wrap
  // below zero. CHR(65) has seven characters and yields the two digits 65, while CHR() yields none
  // and is turned down.
  const std::string_view digits = item.substr(4, item.size() - 5);
  if (digits.empty() || digits.size() > 3) return false;
  for (const char c : digits) {
    if (!IsDigit(c)) return false;
  }
  // At most three digits get this far, so the number stays small: CHR(255) passes and CHR(256)
  // does not.
  return IntVal(digits) <= kHighestCharacterCode;
}

// The run reads a quoted text with each doubled quote as one, so a lone quote inside would be lost.
bool IsWholeLiteral(std::string_view item) {
  if (IsCharacterCode(item)) return true;
  // The length test is needed because a single quote character both starts and ends with a quote.
  // The empty text "" passes.
  if (item.size() < 2 || !item.starts_with('"') || !item.ends_with('"')) return false;
  const std::string_view inside = item.substr(1, item.size() - 2);
  // Each quote inside must be followed at once by its twin. In "say ""hi""" the inside is say
  // ""hi"", with pairs at positions 4 and 8, and it passes; "a"b" has a lone quote at position 1
  // and fails.
  for (size_t at = 0; at < inside.size(); ++at) {
    if (inside[at] != '"') continue;
    if (at + 1 == inside.size() || inside[at + 1] != '"') return false;
    // Steps over the twin. Without this the second quote of a pair would be tested as a first one
    // and a correct literal would be turned down.
    ++at;
  }
  return true;
}

Refusal BrokenLiteral(std::string_view item) {
  return {fmt::format("The literal {} is not complete.  Surround literal text with double quotes "
                      "and write each double quote within it twice (example: \"say \"\"hi\"\"\"), "
                      "or give a character code such as CHR(9).",
                      item),
          Icon::kExclamation};
}

Refusal TwoPlusSigns() {
  return {
      "Please specify a valid field expression.\r\rCheck and make sure you did not include two "
      "plus signs in a row.",
      Icon::kExclamation};
}

Refusal NoAliases() {
  return {
      "Please specify one or more valid table and field aliases.  (Example: MyTable->MyField) "
      "\r\rAlternately, you may specify a literal value such as \"MY DEFAULT VALUE\" surrounded "
      "by quotes.",
      Icon::kExclamation};
}

struct Reference {
  std::string table_alias;
  std::string field;
};

// Splits at the first arrow, so a second one would stay in the field part. Spaces around either
// part are dropped: Orders -> Total gives Orders and Total. Either part may come back empty, which
// the callers have to deal with.
std::optional<Reference> SplitReference(std::string_view item) {
  const size_t arrow = item.find(kArrow);
  if (arrow == std::string_view::npos) return std::nullopt;
  return Reference{std::string(Trim(item.substr(0, arrow))),
                   std::string(Trim(item.substr(arrow + kArrow.size())))};
}

// One item of a calculated field's expression, as it is stored.
std::variant<std::string, Refusal> EncodeItem(const Library& library, std::string_view setup_id,
                                              std::string_view item) {
  // Literals are handled before the search for an arrow, so that "a->b" in quotes remains a text
  // and is not taken for a reference.
  if (IsLiteral(item)) {
    if (!IsWholeLiteral(item)) return BrokenLiteral(item);
    return std::string(item);
  }
  if (item.empty()) return TwoPlusSigns();
  const std::optional<Reference> reference = SplitReference(item);
  if (reference && reference->field.empty()) {
    return Refusal{"Please specify a valid field expression.", Icon::kExclamation};
  }
  if (!reference) return NoAliases();
  const std::string table_id = TableAliasID(library, setup_id, reference->table_alias);
  if (table_id.empty()) {
    return Refusal{fmt::format("Table alias '{}' was not found. Please check your spelling.",
                               reference->table_alias)};
  }
  const std::optional<FieldRow> field =
      library.tblSourceDetail.Find({{&FieldRow::setup_id, setup_id},
                                    {&FieldRow::table_id, table_id},
                                    {&FieldRow::field_alias, reference->field}});
  if (!field) {
    return Refusal{fmt::format(
        "Field alias '{}' in field expression was not found. Please check your spelling.",
        reference->field)};
  }
  // Doubled braces in the format stand for single ones, so a field_order of 7 is stored as [{7}].
  // The number does not change when the field's alias does.
  return fmt::format("[{{{}}}]", field->field_order);
}

std::variant<StoredExpression, Refusal> EncodeCalculated(const Library& library,
                                                         std::string_view setup_id,
                                                         std::string_view shown) {
  // Looks for any source field of the setup. Without this test, a setup that has none would have
  // every reference reported as a spelling mistake.
  if (!library.tblSourceDetail.Find({{&FieldRow::setup_id, setup_id}})) {
    return Refusal{fmt::format("Setup id not found: {}", setup_id), Icon::kNone,
                   library.services().settings.gAppName};
  }
  std::vector<std::string> items;
  for (const std::string_view item : SplitExpression(shown)) {
    std::variant<std::string, Refusal> encoded = EncodeItem(library, setup_id, item);
    if (auto* refusal = std::get_if<Refusal>(&encoded)) return std::move(*refusal);
    items.push_back(std::get<std::string>(std::move(encoded)));
  }
  // The items are joined with a bare plus sign: if Qty has field_order 3, Orders->Qty+"x" becomes
  // [{3}]+"x". The table_id stays empty, since each reference finds its own table through the
  // field it names.
  return StoredExpression{.field_name = Join(items, "+")};
}

std::variant<StoredExpression, Refusal> EncodePhysical(const Library& library,
                                                       std::string_view setup_id,
                                                       std::string_view shown) {
  // Tested before the arrow, so that an entry in brackets gets the message about mixing names and
  // aliases and not the one about a missing table alias.
  if (Contains(shown, "[")) {
    return Refusal{
        "You may not mix physical field names with field aliases.  Please use aliases only "
        "(surrounded by brackets) when referring to more than one field."};
  }
  const std::optional<Reference> reference = SplitReference(Trim(shown));
  if (!reference) {
    return Refusal{
        "Please precede all field names in field expression with a table alias.  (ie:  "
        "MyTable->MyField)"};
  }
  const std::string table_id = TableAliasID(library, setup_id, reference->table_alias);
  if (table_id.empty()) {
    return Refusal{fmt::format(
        "Table alias '{}' in field expression was not found.  Please re-check spelling.",
        reference->table_alias)};
  }
  // The library holds physical names in brackets, so the typed name is wrapped before it is looked
  // up.
  const std::string field_name = fmt::format("[{}]", reference->field);
  if (!library.tblSourceDetail.Find({{&FieldRow::setup_id, setup_id},
                                     {&FieldRow::table_id, table_id},
                                     {&FieldRow::field_name, field_name}})) {
    return Refusal{fmt::format(
        "Field name '{}' in field expression was not found. Please check your spelling.",
        reference->field)};
  }
  // The alias itself is not stored: Orders->Total becomes [TOTAL] together with the id of the
  // table that Orders names. Both parts must be saved, because the name alone does not say which
  // table it belongs to.
  return StoredExpression{.field_name = Upper(field_name), .table_id = table_id};
}

std::string ShownAlias(std::string_view alias) { return CapitalizeWords(Lower(alias)); }

std::string ShownTableAlias(const Library& library, std::string_view table_id) {
  const std::optional<TableRow> table = library.FindTable(table_id);
  return table ? ShownAlias(table->table_alias) : std::string();
}

}  // namespace

std::variant<StoredExpression, Refusal> EncodeExpression(const Library& library,
                                                         std::string_view setup_id,
                                                         std::string_view shown, bool calculated) {
  if (StartsWithNoCase(shown, "{INCREMENT(") || StartsWithNoCase(shown, "{INCREMENTNEXT(")) {
    return StoredExpression{.field_name = std::string(shown)};
  }
  return calculated ? EncodeCalculated(library, setup_id, shown)
                    : EncodePhysical(library, setup_id, shown);
}

std::string ShowExpression(const Library& library, const FieldRow& field) {
  if (StartsWithNoCase(field.field_name, "{INCREMENT(")) return field.field_name;
  // The stored text counts as well as the flag: a field not marked as calculated but holding a [{
  // reference still goes through the item loop below.
  if (!field.calculated && !Contains(field.field_name, "[{")) {
    // Without this, a field that has no source yet would be shown as a table alias with an arrow
    // and nothing after it.
    if (field.field_name.empty()) return {};
    return fmt::format("{}{}{}", ShownTableAlias(library, field.table_id), kArrow,
                       ShownAlias(Unbracketed(field.field_name)));
  }
  std::string shown;
  for (const std::string_view item : SplitExpression(field.field_name)) {
    const std::optional<FieldRow> referenced =
        item.starts_with("[{")
            ? library.FindField(Side::kSource, field.setup_id, IntVal(item.substr(2)))
            : std::nullopt;
    // The separator depends on the item that follows it: [{3}]+"x"+[{4}] is shown as
    // Orders->Qty+"x" + Orders->Price. A reference whose field is no longer found falls to the
    // other branch and appears as stored, so it is not silently lost.
    if (referenced) {
      if (!shown.empty()) shown += " + ";
      shown += fmt::format("{}{}{}", ShownTableAlias(library, referenced->table_id), kArrow,
                           ShownAlias(referenced->field_alias));
    } else {
      if (!shown.empty()) shown += "+";
      shown += item;
    }
  }
  return shown;
}

}  // namespace qv
