// The library: the database that holds every setup, and the drivers and look-up lists.

#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "main/common/services.h"
#include "main/library/library_file.h"
#include "main/library/library_table.h"
#include "main/library/rows.h"
#include "platform/database/database.h"
#include "platform/system/path.h"

namespace qv {

class Library {
 public:
  explicit Library(Services& services);
  ~Library();

  Services& services() const { return services_; }

  // Opens the file in place of any that is open, and throws what the engine does. OpenSystemFiles
  // throws when a table is missing. CloseSystemFiles closes the library and the work database.
  void Open(const Path& file);
  void OpenSystemFiles();
  void CloseSystemFiles();
  // Puts what was committed to the library on the disk, or throws. A commit of the library does
  // not wait for the disk, so whoever is to say that a change was kept, or is to let go of what it
  // was made from, syncs first: closing alone tells nobody when the disk fails.
  void SyncSystemFiles();
  bool DbIsOpen() const { return gLibraryDb != nullptr; }

  // Closes the windows, repairs the file and opens it again. A question, when there is one, is
  // asked first and false is the answer to No or to a failure.
  bool RepairLibrary(const std::string& question);

  // Rewrite the file without its unused space, and copy it. Both throw, and change nothing, when
  // the file is in use elsewhere or anything else fails. Either way it is open again afterwards.
  void Compact();
  void BackUp(const Path& copy);

  // Reads the installed drivers into gDrivers.
  void LoadDrivers();
  // The driver's files were last looked for there; in the library and in gDrivers.
  void RememberDirectory(std::string_view driver_name, const std::string& directory);
  // The row for a table's connect string; for ODBC, whatever items follow the prefix.
  std::optional<DriverRow> DriverFor(std::string_view connect) const;

  // The one row; a library without it gets it with the first change.
  ParametersRow Parameters() const;
  void ChangeParameters(const std::function<void(ParametersRow&)>& change);

  // Each id is stored as issued before it is answered.
  std::string NewSetupId();
  std::string NewTableId();
  std::string NewConditionId();
  std::string NewReplaceId();

  // The look-ups that everybody needs. Rows of fields come in field order.
  std::optional<SetupRow> FindSetup(std::string_view setup_id) const;
  std::optional<TableRow> FindTable(std::string_view table_id) const;
  std::optional<FieldRow> FindField(Side side, std::string_view setup_id, int field_order) const;
  std::vector<TableRow> TablesOf(std::string_view setup_id) const;
  std::vector<FieldRow> FieldsOf(Side side, std::string_view setup_id) const;
  // In physical order, calculated fields last.
  std::vector<FieldRow> FieldsOf(const TableRow& table) const;
  LibraryTable<FieldRow>& Detail(Side side) {
    return side == Side::kSource ? tblSourceDetail : tblDestnDetail;
  }
  const LibraryTable<FieldRow>& Detail(Side side) const {
    return side == Side::kSource ? tblSourceDetail : tblDestnDetail;
  }

  // Deletes every row of a setup, in one transaction.
  void SetupDeleteRows(std::string_view setup_id);

  Path gLibraryFile;
  std::shared_ptr<db::Database> gLibraryDb;
  std::vector<DriverRow> gDrivers;

  LibraryTable<SetupRow> tblSetupHeader;
  LibraryTable<DriverRow> tblDrivers;
  LibraryTable<ParametersRow> tblParameters;
  LibraryTable<TableRow> tblTables;
  LibraryTable<FieldRow> tblSourceDetail;
  LibraryTable<FieldRow> tblDestnDetail;
  LibraryTable<RelationRow> tblRelationships;
  LibraryTable<ConditionRow> tblConditions;
  LibraryTable<ReplacementRow> tblReplacements;
  LibraryTable<DictExtrasRow> tblDictTableExtras;
  LibraryTable<DataTypeRow> tblDataTypes;
  LibraryTable<FunctionRow> tblFunctions;
  LibraryTable<TableRow> tblDeletedTables;
  LibraryTable<StateRow> tblState;
  LibraryTable<WordRow> tblPrefix;
  LibraryTable<WordRow> tblSuffix;
  LibraryTable<WordRow> tblLastNamePrefix;

 private:
  Services& services_;
};

}  // namespace qv
