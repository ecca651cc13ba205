// The library's own lists that the user keeps in browse windows: the look-up lists that runs take
// names and addresses apart with, the user-defined functions, and which drivers are installed.
//
// Entries are read and written value by value, as the table stores them, so that the engine's own
// checks (a text too long for its column, a duplicate or an empty key) refuse what the table
// cannot keep. Every change is one transaction on the library's handle, all or nothing, and fails
// with the engine's Error; the installed drivers in memory follow a change of theirs.

#pragma once

#include <map>
#include <vector>

#include "main/library/library.h"
#include "platform/database/table_def.h"
#include "platform/system/error.h"
#include "platform/system/value.h"

namespace qv {

enum class LookupTable {
  kInstalledDrivers,
  kUserFunctions,
  kStates,
  kNamePrefixes,
  kNameSuffixes,
  kLastNamePrefixes,
};

// An entry's values, one for each of its list's columns.
using LookupEntry = std::vector<Value>;

// A value that its column cannot hold, as the engine refused it.
struct RefusedEntryValue : Error {
  RefusedEntryValue(const Error& error, int column) : Error(error), column(column) {}

  int column;
};

// The columns that the list shows, in order, as the open library's table has them. Throws the
// engine's Error when the library is closed or lacks the table.
std::vector<db::FieldDef> LookupColumns(const Library& library, LookupTable table);
// Every entry, in the list's order.
std::vector<LookupEntry> LookupEntries(const Library& library, LookupTable table);

// A driver is known by its name to its data types and to the file types, so of a driver only
// whether it is installed may change, and the drivers are neither added to nor deleted here.
bool MayChangeLookupColumn(LookupTable table, int column);
bool MayAddOrDeleteLookupEntries(LookupTable table);

// `values` by column; a column without one, or with a null, stays empty.
void AddLookupEntry(Library& library, LookupTable table, const std::map<int, Value>& values);
// `seen` is the entry as the user saw it. When no stored entry is that any more, these throw
// db::kDataChanged and write nothing.
void ChangeLookupEntry(Library& library, LookupTable table, const LookupEntry& seen,
                       const std::map<int, Value>& changes);
void DeleteLookupEntry(Library& library, LookupTable table, const LookupEntry& seen);

}  // namespace qv
