// Changes to the options of the data dictionary and its tables. Each is all or nothing, and its
// failure is the engine's Error.

#pragma once

#include <string>
#include <string_view>

#include "main/library/library.h"

namespace qv {

// The options that the Dictionary Options dialog shows, added or written over the stored ones. The
// default index and the deletion after a transfer, which it does not show, stay as they were.
void StoreDictOptions(Library& library, std::string_view table_id, DictExtrasRow options);

// The options of a table that the dictionary no longer holds.
void RemoveDictOptions(Library& library, const DictExtrasRow& options);

// What the dictionary sets for the whole application: the word for a setup, and the title window.
struct DictionaryGlobals {
  std::string setup_alias;
  std::string app_title;
  std::string main_title;
  std::string sub_title;
  bool disable_title = false;
};

// Both into the one row of parameters. The word for a setup is stored as given.
void StoreGlobals(Library& library, const DictionaryGlobals& globals);
// The icon of the application; empty for the program's own.
void StoreAppIcon(Library& library, std::string_view path);

}  // namespace qv
