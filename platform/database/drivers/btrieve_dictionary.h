// The data-definition services for Btrieve. A Btrieve database is a directory whose FILE.DDF, a
// file in the engine's own format, holds its tables.

#pragma once

#include <memory>
#include <string_view>

#include "platform/database/database.h"
#include "platform/database/engine.h"
#include "platform/system/path.h"

namespace qv::db {

inline constexpr char kBtrieveConnect[] = "BTRIEVE;";
inline constexpr char kBtrieveDictionaryFile[] = "FILE.DDF";

using DataDictionary = std::shared_ptr<Database>;

// Each answers 0, or the number of the engine's error.
int DDLOpenDataDictionary(Engine& engine, const Path& directory, DataDictionary& dictionary);
int DDLDropTable(const DataDictionary& dictionary, std::string_view table);
int DDLCloseDataDictionary(DataDictionary& dictionary);

// Makes an empty FILE.DDF in the directory. Throws kDatabaseExists when there is one.
void CreateDataDictionary(Engine& engine, const Path& directory);

// The driver's entry. A dictionary that the real record manager wrote is kUnexpectedFormat.
std::unique_ptr<Database> OpenBtrieveDatabase(const OpenRequest& request);

}  // namespace qv::db
