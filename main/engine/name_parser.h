// Taking a person's name apart.

#pragma once

#include <string>
#include <string_view>

#include "main/engine/lookup_lists.h"

namespace qv {

// A part that the name lacks is empty.
struct PersonName {
  std::string prefix;  // as written
  std::string first;
  std::string middle;
  std::string last;
  std::string suffix;  // as listed
};

PersonName ParseName(std::string_view text, const LookupLists& lists);

}  // namespace qv
