// The lists of the library that names and addresses are taken apart with.

#pragma once

#include <string>
#include <vector>

#include "main/library/library.h"

namespace qv {

struct LookupLists {
  std::vector<StateRow> gStateList;
  std::vector<std::string> gNamePrefixes;  // without "."
  std::vector<std::string> gNameSuffixes;
  std::vector<std::string> gLastNamePrefixes;  // in upper case
};

// Reads all four. A list may be empty, and then nothing is found in it.
LookupLists RuntimeSetup(const Library& library);

}  // namespace qv
