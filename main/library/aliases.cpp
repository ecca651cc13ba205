/*
 * Tests aliases against those in the library, makes up free ones, and translates comparison
 * operators to words and back. Field aliases are compared with a set of the table's other aliases
 * gathered once per call, while each candidate for a table alias is looked up through
 * TableAliasID. UniqueTableAlias asks the user when a name is taken, whereas GetTableAlias settles
 * it without asking. None of these functions stores or reserves the alias it returns, so the
 * caller must save it before asking for the next one.
 */
#include "main/library/aliases.h"

#include <fmt/format.h>

#include <set>

#include "platform/system/text.h"

namespace qv {
namespace {

// Only a made-up alias is cut to this length; a free one is returned whole. With -2 added the
// result has at most 40 characters, with -10 at most 41.
constexpr size_t kLongestAliasStem = 38;

constexpr struct {
  std::string_view symbol;
  std::string_view words;
} kOperators[] = {
    {"=", "equal to"},  {"<>", "not equal to"},          {">", "greater than"},
    {"<", "less than"}, {"<=", "less than or equal to"}, {">=", "greater than or equal to"},
};

// The field is recognised by its field_order and left out, so its own stored alias does not count
// as taken. Aliases are collected in upper case, and callers must look them up in upper case too.
std::set<std::string> OtherAliases(const Library& library, Side side, const FieldRow& field) {
  std::set<std::string> aliases;
  for (const FieldRow& other : library.Detail(side).Where(
           {{&FieldRow::setup_id, field.setup_id}, {&FieldRow::table_id, field.table_id}})) {
    if (other.field_order != field.field_order) aliases.insert(Upper(other.field_alias));
  }
  return aliases;
}

}  // namespace

bool IsFieldAliasFree(const Library& library, Side side, const FieldRow& field) {
  return !OtherAliases(library, side, field).contains(Upper(field.field_alias));
}

std::string UniqueFieldAlias(const Library& library, Side side, const FieldRow& field) {
  const std::set<std::string> taken = OtherAliases(library, side, field);
  if (!taken.contains(Upper(field.field_alias))) return field.field_alias;
  // If TOTAL and TOTAL-2() are taken, TOTAL-2 is skipped because of the calculated field and the
  // answer is TOTAL-3. The set is finite, so the loop comes to an end.
  for (int number = 2;; ++number) {
    std::string alias = fmt::format("{}-{}", Left(field.field_alias, kLongestAliasStem), number);
    // "()" marks the alias of a calculated field.
    if (!taken.contains(Upper(alias)) && !taken.contains(Upper(alias) + "()")) return alias;
  }
}

std::optional<std::string> UniqueTableAlias(const Library& library,
                                            const TableAliasRequest& request) {
  const bool in_dictionary = request.setup_id == kDictionaryId;
  const auto is_taken = [&](const std::string& alias) {
    // A dictionary table that keeps its alias must pass here, as the lookup below would find the
    // table's own row and call the alias taken.
    if (!request.check && (!in_dictionary || EqualsNoCase(alias, request.default_alias))) {
      return false;
    }
    // The other table is not in the library yet, so the lookup cannot find its alias and it is
    // compared separately.
    return (!request.other_alias.empty() && EqualsNoCase(alias, request.other_alias)) ||
           !TableAliasID(library, request.setup_id, alias).empty();
  };

  User& user = library.services().user;
  std::string alias =
      in_dictionary && request.wanted.empty() ? request.default_alias : request.wanted;
  // In the first round of a checked request the prompt itself explains the clash and proposes the
  // default alias with -2. Otherwise a message comes first and the box offers the rejected alias
  // for editing.
  for (bool first = true; is_taken(alias); first = false) {
    std::string prompt = "Enter table alias:";
    std::string proposal = alias;
    if (first && request.check) {
      prompt = fmt::format(
          "The table name '{}' already exists in this {}.  Please specify a unique table alias:",
          Upper(alias), library.services().settings.gSetupAlias);
      proposal = request.default_alias + "-2";
    } else {
      user.ShowMessage(fmt::format("{}{} already exists.  Please specify a unique table alias.",
                                   alias, request.check ? "\r" : ""));
    }
    // Cancelling the box and leaving it blank both end in an empty alias, which means giving up.
    alias = Trim(user.InputBox(prompt, "", proposal).value_or(""));
    if (alias.empty()) return std::nullopt;
  }
  return alias;
}

std::string GetTableAlias(const Library& library, std::string_view setup_id,
                          std::string_view table_id, std::string alias) {
  for (int counter = 2;; ++counter) {
    const std::string owner = TableAliasID(library, setup_id, alias);
    // The table's own id counts as free, so calling this for a stored table leaves its alias as it
    // is.
    if (owner.empty() || owner == table_id) return alias;
    alias += std::to_string(counter);
  }
}

std::string TableAliasID(const Library& library, std::string_view setup_id,
                         std::string_view alias) {
  const std::optional<TableRow> table =
      library.tblTables.Find({{&TableRow::setup_id, setup_id}, {&TableRow::table_alias, alias}});
  return table ? table->table_id : "";
}

std::string_view OperatorText(std::string_view symbol) {
  for (const auto& entry : kOperators) {
    if (entry.symbol == symbol) return entry.words;
  }
  return "";
}

std::string_view OperatorSymbol(User& user, std::string_view words) {
  for (const auto& entry : kOperators) {
    if (EqualsNoCase(entry.words, words)) return entry.symbol;
  }
  user.Ask({.text = "unrecognized operator"});
  return "";
}

}  // namespace qv
