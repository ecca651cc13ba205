// The expressions by which an index makes its keys and chooses its records.

#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/database/drivers/xbase/dbf_layout.h"

namespace qv::db::xbase {

enum class DataType : char { kText = 'C', kNumber = 'N', kDate = 'D', kLogical = 'L' };

// A text is in the table's code page. A date is its Julian day, or 0; true is 1.
struct Datum {
  std::string text;
  double number = 0;
};

struct Row {
  std::string_view bytes;
  uint32_t number = 0;  // from 1
};

struct Expression {
  DataType type = DataType::kText;
  std::function<Datum(const Row&)> evaluate;
};

// None for an expression that uses what is not known here, such as a function of a user's program.
std::optional<Expression> Compile(std::string_view text, const DbfLayout& layout);

// The fields that an expression names, each once, whether or not it can be compiled.
std::vector<std::string> FieldsNamedIn(std::string_view text, const DbfLayout& layout);

}  // namespace qv::db::xbase
