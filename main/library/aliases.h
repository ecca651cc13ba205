// The names by which the user knows a setup's tables, fields and comparisons.

#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "main/common/user.h"
#include "main/library/library.h"

namespace qv {

// Whether no other field of the table has the field's alias.
bool IsFieldAliasFree(const Library& library, Side side, const FieldRow& field);
// The field's alias when it is free, else one made from it: NAME-2, NAME-3 and so on.
std::string UniqueFieldAlias(const Library& library, Side side, const FieldRow& field);

struct TableAliasRequest {
  std::string setup_id;
  std::string wanted;
  std::string default_alias;  // the table's name, or the alias it has now
  std::string other_alias;    // of a table that is about to be added as well
  bool check = true;          // without it, only a dictionary table's changed alias is checked
};

// Asks the user for another alias for as long as it is taken. None when the user gives up.
std::optional<std::string> UniqueTableAlias(const Library& library,
                                            const TableAliasRequest& request);

// The alias, lengthened until no other table of the setup has it: SALES, SALES2, SALES23.
std::string GetTableAlias(const Library& library, std::string_view setup_id,
                          std::string_view table_id, std::string alias);

// Empty when the setup has no table of that alias.
std::string TableAliasID(const Library& library, std::string_view setup_id, std::string_view alias);

// "<=" and "less than or equal to". Both answer empty text for anything else, and OperatorSymbol
// tells the user.
std::string_view OperatorText(std::string_view symbol);
std::string_view OperatorSymbol(User& user, std::string_view words);

}  // namespace qv
