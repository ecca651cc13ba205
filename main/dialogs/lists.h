// The Lists dialog, which picks one entry of a list. Each choice is none when cancelled.

#pragma once

#include <optional>
#include <string>
#include <vector>

#include "main/common/table_choice.h"
#include "main/dialogs/desk.h"

namespace qv {

class OpenTables;

struct DictionaryChoice {
  TableChoice table;
  std::string alias;
  std::string dict_table_id;
};

// The dictionary's tables that allow the direction. A single one is taken without asking.
std::optional<DictionaryChoice> ChooseDictionaryTable(Desk& desk, OpenTables& tables,
                                                      bool importing);

// Inserting, changing and deleting the dictionary's tables.
void MaintainDataDictionary(Desk& desk, OpenTables& tables);

// Lines that end in "..." name tables and cannot be chosen. Answers the position of a line.
std::optional<size_t> ChooseField(Desk& desk, const std::vector<std::string>& lines);

// A host program's own list.
std::optional<size_t> ChooseFromList(Desk& desk, const std::string& prompt,
                                     const std::string& title,
                                     const std::vector<std::string>& entries);

}  // namespace qv
