// The rules of the File Selection dialog: from the name that a user gives to the table it means.

#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "main/common/table_choice.h"
#include "main/library/rows.h"
#include "main/tables/opening/open_tables.h"
#include "platform/system/path.h"

namespace qv {

// The steps are taken in the order in which they stand here. Each tells the user itself why it will
// not go on, and may then be taken again with another name.
class TablePicker {
 public:
  enum class Verdict {
    kAccepted,
    kNeedsTable,  // the file is a database; TakeTable completes the choice
    kRefused,     // the user may name another file
    kCancelled,
  };

  TablePicker(OpenTables& tables, TableChoice current, TablePrompt prompt);

  const TableChoice& current() const { return current_; }
  const TablePrompt& prompt() const { return prompt_; }
  const TableChoice& choice() const { return choice_; }

  // The full path with its extension, or the bare name of a configured ODBC data source.
  std::optional<Path> FileNamed(const Path& directory, std::string_view name,
                                const DriverRow& type) const;
  // The driver that the file calls for, which need not be the type that the user has selected.
  std::optional<DriverRow> DriverOf(const Path& file, const DriverRow& selected) const;
  Verdict TakeFile(const Path& file, const DriverRow& driver);
  bool TakeTable(std::string_view name);

 private:
  Verdict TakeDatabase(const Path& file);
  Verdict TakeTableFile(const Path& file);
  bool SuitsSource(const TableLocation& table) const;
  bool IsReadable(const Path& file) const;
  bool HostAsksForDatabaseOnly() const;
  bool Verify(std::string_view name, bool create);

  OpenTables& tables_;
  User& user_;
  const TableChoice current_;
  const TablePrompt prompt_;
  DriverRow driver_;
  TableChoice choice_;
};

// A table that is in no setup, as the browse window wants it. A text file has the layout of its
// TEXT.INI section, or else the one it seems to have; none, after a message, when it has neither.
std::optional<TableRow> RowForBrowsing(User& user, const TableChoice& table);

}  // namespace qv
