// Turns a field's type, name and size into ones that another driver accepts.

#pragma once

#include <span>
#include <string>
#include <string_view>

#include "main/library/library.h"
#include "platform/database/table_def.h"

namespace qv {

// What a driver's conversion rule, such as "[1=7] [4] [11=0]", makes of a type.
struct TypeRule {
  db::FieldType type = db::FieldType::kNone;  // kNone when the rule does not mention it
  bool unsupported = false;                   // "=0": the driver has nothing like it
};
TypeRule ApplyTypeRule(std::string_view rule, db::FieldType type);

// An unsupported type becomes Text. Throws db::kNoCurrentRecord for a connect without a driver.
db::FieldType ConvertDataType(const Library& library, std::string_view connect, db::FieldType type);

// `other_names` are those of the table's other fields, from which the result differs.
std::string ConvertFieldName(std::string_view name, std::string_view connect,
                             std::span<const std::string> other_names);

// The size of a field of `type` in a table of `connect`: a Text field no wider than its kind's
// records hold, a worksheet's no wider than a cell, and any other its type's standard size.
int ConvertFieldSize(const Library& library, db::FieldType type, int size,
                     std::string_view connect);

}  // namespace qv
