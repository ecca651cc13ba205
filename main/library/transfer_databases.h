// The databases that runs and dialogs have opened. Each stays open and is used again.

#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "main/common/services.h"
#include "platform/database/database.h"

namespace qv {

class TransferDatabases {
 public:
  enum class Messages { kShow, kQuiet };

  explicit TransferDatabases(Services& services) : services_(services) {}

  // Null after a failure, of which the user has been told, and for text files and worksheets.
  std::shared_ptr<db::Database> OpenDatabase(std::string_view name, std::string_view connect,
                                             Messages messages = Messages::kShow);
  // Makes what was committed to each survive a crash, and puts its tables in order; throws the
  // first failure once every database has been tried.
  void SyncAll();
  void CloseAll() { gDatabases.clear(); }

 private:
  struct Entry {
    std::string name;
    std::string connect;
    std::shared_ptr<db::Database> database;
  };

  // An open data source whose connect string has all the items of this one.
  std::shared_ptr<db::Database> FindConnection(std::string_view name,
                                               std::string_view connect) const;

  Services& services_;
  std::vector<Entry> gDatabases;
};

}  // namespace qv
