// Steps of a Script that choose a table through the File Selection and Lists dialogs:
//
//   PickFile(script, "Text File", home / "PEOPLE.CSV");
//   PickTable(script, home / "SHOP.MDB", "ORDERS");
//   PickFile(script, "dBase III", home / "NEW.DBF").Box("Create it", Answer::kYes);
//
// The questions that a choice raises are the caller's to add, after the step that raises them.

#pragma once

#include <string>

#include "tests/support/qt/script.h"

namespace qv::test {

// Chooses the driver's file type, unless its name is empty, types the path and presses OK.
Script& PickFile(Script& script, std::string driver_name, std::string path);
// In the list of a database's tables: types the name where it can be typed, or else chooses it.
Script& PickListedTable(Script& script, std::string table);
// Both, for a database of our own format that exists.
Script& PickTable(Script& script, std::string database, std::string table);

}  // namespace qv::test
