// The operators and functions of dBASE's language that indexes are commonly made with.

#pragma once

#include <span>
#include <string_view>

#include "platform/database/drivers/xbase/expression.h"
#include "platform/system/encoding.h"

namespace qv::db::xbase {

struct Call {
  std::span<const Datum> arguments;
  const Row& row;
  const CodePage& code_page;
};

struct Operation {
  std::string_view name;
  std::string_view takes;  // the letter of each argument's DataType
  char gives;
  Datum (*apply)(const Call&);
};

// The name is in upper case, and a function's may be cut to four letters. Null when there is none.
const Operation* FindOperation(std::string_view name, std::string_view takes);

}  // namespace qv::db::xbase
