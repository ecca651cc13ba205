// Taking a postal address apart around its state.

#pragma once

#include <string>
#include <string_view>

#include "main/engine/lookup_lists.h"

namespace qv {

// Where no state is found there is only a street, the first line.
struct Address {
  std::string street;
  std::string city;
  std::string state;  // as written
  std::string state_code;
  std::string zip;
};

// Throws for more than 6 lines, or more than 11 words on a line.
Address ParseAddress(std::string_view text, const LookupLists& lists);

}  // namespace qv
