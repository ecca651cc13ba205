// A field's source as the user writes it, each reference to another field as Table->Field, and as
// the library stores it, each reference as [{field_order}] (see field_expression.h).

#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "main/common/user.h"
#include "main/library/library.h"

namespace qv {

// What the user is told when an entry is refused.
struct Refusal {
  std::string message;
  Icon icon = Icon::kStop;
  std::string title = "Notice";
};

struct StoredExpression {
  std::string field_name;
  std::string table_id;  // of a physical field, the table that its alias names
};

// A reference names a source field by its table's alias and its own, so that two tables' fields of
// one alias are told apart. A literal is stored exactly as typed, and must be whole: a quoted text
// (a quote within it written twice) or CHR(n).
std::variant<StoredExpression, Refusal> EncodeExpression(const Library& library,
                                                         std::string_view setup_id,
                                                         std::string_view shown, bool calculated);

// The field's source as the value box shows it. Aliases appear with each word capitalised.
std::string ShowExpression(const Library& library, const FieldRow& field);

}  // namespace qv
