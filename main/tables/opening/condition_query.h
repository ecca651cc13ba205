// A table's selection rule and sort order as parts of a query. Names are quoted and literals are
// bound, so that nothing stored in a library can change the statement.

#pragma once

#include <string>
#include <string_view>

#include "main/library/library.h"
#include "main/tables/table/table_description.h"
#include "platform/database/database.h"

namespace qv {

struct WhereClause {
  db::Sql sql;        // what follows "where"; empty when every record is selected
  std::string shown;  // the same with its literals written out, for people and hosts to read
};

// For the table's condition_id. A rule made in the Table Structure dialog names fields that have no
// rows yet: `unsaved_fields` has them. Throws db::kSyntaxError for a rule that is damaged.
WhereClause ConditionQueryList(const Library& library, const TableRow& table,
                               const FieldHeader& unsaved_fields = {});

// From "Name, [Born on] desc" to what follows "order by".
std::string OrderByClause(std::string_view sort);

}  // namespace qv
