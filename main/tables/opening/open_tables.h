// The tables that a run has open, the databases behind them, and what a host has overridden.

#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "main/common/services.h"
#include "main/common/table_choice.h"
#include "main/library/library.h"
#include "main/library/transfer_databases.h"
#include "main/tables/table/table_description.h"
#include "main/tables/table/transfer_table.h"

namespace qv {

// What a host has said about one table. An empty text leaves the library's in force.
struct TablePromptEntry {
  std::string TableAlias;
  std::string TableName;
  std::string RealName;
  std::string Connect;  // a driver's name
  std::string DatabaseName;
  bool PromptDatabase = false;
  bool PromptTable = false;
  std::string TextLine;
  bool TextLineAfter = false;
};

// What a host has said about the run.
struct HostOverrides {
  std::optional<std::string> query;  // an empty one switches the table's selection rule off
  std::string sort;
  std::optional<bool> record_delete;
  std::optional<bool> structure_change;  // a verification may drop fields that are gone
};

enum class OpenAs {
  kTable,
  kPrimarySource,  // while the relations are opened: its fields are known, its query has not run
  kSourceQuery,    // the primary source again, the same object, now with its query and its sort
};

class OpenTables {
 public:
  explicit OpenTables(Library& library);

  Library& library() const { return library_; }
  Services& services() const { return library_.services(); }
  TransferDatabases& databases() { return databases_; }
  // Of an engine table. After telling the user of a failure it throws Abandoned.
  std::shared_ptr<db::Database> DatabaseOf(const TableLocation& table);

  // Opens the library's table of that id, or answers the one that is open. During a run a
  // destination is opened for writing, and made when it is missing. Null after a failure, of which
  // the user has been told. The pointer is good until dvCloseFiles.
  TransferTable* qvOpenTable(std::string_view table_id, OpenAs role = OpenAs::kTable);

  // For dialogs: a table that need not be in the library, read with the given fields. Without any,
  // it has the library's, or else its own. No file is made or changed, no selection rule applies,
  // and the table is the caller's alone. Null after a failure, of which the user has been told.
  std::unique_ptr<TransferTable> OpenForReading(const TableDescription& table,
                                                FieldHeader fields = {});

  // In the order of their opening; a closed one stays until dvCloseFiles.
  const std::vector<std::unique_ptr<TransferTable>>& tables() const { return gTableDef; }
  TransferTable* FindOpen(std::string_view table_id) const;

  // False when a destination cannot be durable before it is closed; a source's deletes must then
  // wait until it is.
  bool MakeDestinationsDurable();
  // The file of a destination that another program has deleted or replaced since it was opened.
  std::optional<std::string> MovedDestination() const;
  // See TransferTable::WriteOut and KeepWrittenOut.
  bool WriteOutDestinations();
  void KeepWrittenOut();

  // Closes every open use of the table; true when there was one. Throws what Close does.
  bool dvCloseTable(const TableLocation& table);
  // Closes and forgets all tables and databases, so commit first. When all is done, it throws the
  // first failure.
  void dvCloseFiles();
  // For a window that keeps a table of its own open. Both of the above call `let_go` first, for as
  // long as the answer is kept, so that the window is never in the way of a run or a change.
  [[nodiscard]] std::shared_ptr<void> WhenClosing(std::function<void()> let_go);

  // The host's entry for an alias, in any case; the second makes it when there is none.
  TablePromptEntry* FindPrompt(std::string_view table_alias);
  TablePromptEntry& PromptFor(std::string_view table_alias);
  // The library's row with the host's word in force. Throws Abandoned, after a message, when there
  // is no such table or driver.
  TableRow OverriddenRow(std::string_view table_id, OpenAs role = OpenAs::kTable);
  // A run calls this at its start and at its end.
  void ForgetOverrides();

  std::vector<TablePromptEntry> gTablePrompts;
  HostOverrides overrides;

 private:
  TransferTable* Open(std::string_view table_id, OpenAs role);
  std::string ConnectOfDriver(const std::string& name) const;
  void AnnounceClosing() const;

  Library& library_;
  TransferDatabases databases_;
  std::vector<std::unique_ptr<TransferTable>> gTableDef;
  std::vector<std::weak_ptr<std::function<void()>>> closing_listeners_;
};

}  // namespace qv
