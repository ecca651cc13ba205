// Steps of a Script that choose a table through the File Selection and Lists dialogs:
//
//   PickFile(script, "Text File", home / "PEOPLE.CSV");
//   PickTable(script, home / "SHOP.MDB", "ORDERS");
//   PickFile(script, "dBase III", home / "NEW.DBF").Box("Create it", Answer::kYes);
//
// The questions that a choice raises are the caller's to add, after the step that raises them.
// KeyFile and KeyTable make the same choices by keys alone, as a user without a mouse does.

#pragma once

#include <string>
#include <string_view>

#include <QWidget>

#include "tests/support/qt/script.h"

namespace qv::test {

// Chooses the driver's file type, unless its name is empty, types the path and presses OK.
Script& PickFile(Script& script, std::string driver_name, std::string path);
// In the list of a database's tables: types the name where it can be typed, or else chooses it.
Script& PickListedTable(Script& script, std::string table);
// Both, for a database of our own format that exists.
Script& PickTable(Script& script, std::string database, std::string table);

Script& KeyFile(Script& script, std::string driver_name, std::string path);
Script& KeyListedTable(Script& script, std::string table);
Script& KeyTable(Script& script, std::string database, std::string table);

// Keys typed where the focus is, as the user types them.
void Keys(QWidget& window, std::string_view text);
// Presses Tab until the control has the focus. Throws when the tab order never reaches it.
void TabTo(QWidget& window, std::string_view name);

}  // namespace qv::test
