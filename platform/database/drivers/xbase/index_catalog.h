// Which indexes a DBF table has: those of the index files that have its name, and of those that its
// INF file lists.
//
// The formats know no keys that must be unique, and only short names. For an index that was made
// here, the INF file keeps what its tag cannot: "TAG=primary,Full Name" under [Index Definitions].

#pragma once

#include <string>
#include <vector>

#include "platform/database/drivers/xbase/dbf_layout.h"
#include "platform/database/drivers/xbase/index_file.h"
#include "platform/database/table_def.h"

namespace qv::db::xbase {

struct ListedIndex {
  IndexDef def;  // its fields are those that the tag's expression names
  size_t file = 0;
  size_t tag = 0;
};

struct IndexCatalog {
  // Every file that a write must bring up to date. An NDX or IDX file that has the table's name is
  // among them, but its index is listed only when the INF file says so.
  std::vector<IndexFile> files;
  std::vector<ListedIndex> listed;
};

IndexCatalog ReadCatalog(const std::string& table_file, const DbfLayout& layout);

// The files that a catalog is read from, whether or not they exist.
std::vector<std::string> CatalogFiles(const std::string& table_file);

// Writes the INF file, where the catalog needs one.
void RegisterCatalog(const std::string& table_file, const IndexCatalog& catalog, Dialect dialect);

}  // namespace qv::db::xbase
