// The tables and fields of one side of a setup, as its outline lists them.

#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "main/library/library.h"

namespace qv {

struct OutlineField {
  std::string text;
  int field_order = 0;
};

struct OutlineTable {
  std::string text;
  std::string table_id;
  bool expanded = false;
  std::vector<OutlineField> fields;
};

// Tables by alias, each with its included fields, by alias too when the setup asks for it. The
// field rows of a table that has no row of its own are deleted on the way.
std::vector<OutlineTable> OutlineLines(Library& library, std::string_view setup_id, Side side);

}  // namespace qv
