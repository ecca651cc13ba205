// The files that lie beside a table's own: its memos and its indexes.

#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/system/file.h"

namespace qv::db {

// The table's name, as its file spells it.
std::string TableNameOf(const std::string& table_file);

// The file of the table's name with another extension. One that is not there yet gets it in the
// case of the table's own.
std::string Companion(const std::string& table_file, std::string_view extension);

// An index is not kept up record by record. Before the first write it is set aside under another
// name, where no program takes it for valid, and it comes back rebuilt when the writing is over. A
// killed run so leaves an index that is missing, never one that is wrong, until the next write.
std::string SetAsideName(const std::string& index_file);
void SetIndexAside(const std::string& index_file);
// Where the index is now, if anywhere.
std::optional<std::string> FindIndexFile(const std::string& index_file);
// Puts the index in place once `write` has filled the empty file.
void PublishIndex(const std::string& index_file, const std::function<void(File&)>& write);

}  // namespace qv::db
