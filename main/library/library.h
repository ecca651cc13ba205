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

// Every table of the library. Only main/library writes them (library_writes.h); the folders above
// read them through Library, and change them through the operations of main/library.
struct LibraryTables {
  LibraryTables(const LibraryTables&) = delete;
  LibraryTables& operator=(const LibraryTables&) = delete;

  LibraryTable<FieldRow>& Detail(Side side) {
    return side == Side::kSource ? tblSourceDetail : tblDestnDetail;
  }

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
  friend class Library;

  // `database` is the owner's pointer, which is null while the library is closed.
  LibraryTables(db::Engine& engine, const std::shared_ptr<db::Database>& database);
};

class Library {
  // First, since the read-only views below refer to them. library_writes.h hands them to the
  // operations of this folder, and to no other.
  std::shared_ptr<db::Database> gLibraryDb;
  LibraryTables tables_;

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
  // Leaves every commit in the library's file itself, also those that a killed program left in its
  // log, for work on the file alone (a copy, a compaction); throws where that failed.
  void CopyLogBack();
  bool DbIsOpen() const { return gLibraryDb != nullptr; }

  // Closes the windows, repairs the file and opens it again. A question, when there is one, is
  // asked first and false is the answer to No or to a failure.
  bool RepairLibrary(const std::string& question);

  // Rewrite the file without its unused space, and copy it. Both throw, and change nothing, when
  // the file is in use elsewhere or anything else fails. Either way it is open again afterwards.
  void Compact();
  void BackUp(const Path& copy);
  // A new library file with this one's structure, parameters, drivers and look-up lists
  // (CreateLibraryLike).
  void CreateLike(const Path& file, std::string_view locale);

  // Throws the engine's Error when the open library lacks the table or it cannot be opened.
  void RequireTable(std::string_view name) const;

  // Reads the installed drivers into gDrivers.
  void LoadDrivers();
  // The driver's files were last looked for there; in the library and in gDrivers.
  void RememberDirectory(std::string_view driver_name, const std::string& directory);
  // The row for a table's connect string; for ODBC, whatever items follow the prefix.
  std::optional<DriverRow> DriverFor(std::string_view connect) const;

  // The one row; a library without it gets it with the first change (library_writes.h).
  ParametersRow Parameters() const;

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
  const LibraryTable<FieldRow>& Detail(Side side) const {
    return side == Side::kSource ? tblSourceDetail : tblDestnDetail;
  }

  // Deletes every row of a setup, in one transaction.
  void SetupDeleteRows(std::string_view setup_id);

  Path gLibraryFile;
  std::vector<DriverRow> gDrivers;

  // The tables, to read: a view cannot write, so the compiler keeps the folders above from it.
  const LibraryTable<SetupRow>& tblSetupHeader = tables_.tblSetupHeader;
  const LibraryTable<DriverRow>& tblDrivers = tables_.tblDrivers;
  const LibraryTable<ParametersRow>& tblParameters = tables_.tblParameters;
  const LibraryTable<TableRow>& tblTables = tables_.tblTables;
  const LibraryTable<FieldRow>& tblSourceDetail = tables_.tblSourceDetail;
  const LibraryTable<FieldRow>& tblDestnDetail = tables_.tblDestnDetail;
  const LibraryTable<RelationRow>& tblRelationships = tables_.tblRelationships;
  const LibraryTable<ConditionRow>& tblConditions = tables_.tblConditions;
  const LibraryTable<ReplacementRow>& tblReplacements = tables_.tblReplacements;
  const LibraryTable<DictExtrasRow>& tblDictTableExtras = tables_.tblDictTableExtras;
  const LibraryTable<DataTypeRow>& tblDataTypes = tables_.tblDataTypes;
  const LibraryTable<FunctionRow>& tblFunctions = tables_.tblFunctions;
  const LibraryTable<TableRow>& tblDeletedTables = tables_.tblDeletedTables;
  const LibraryTable<StateRow>& tblState = tables_.tblState;
  const LibraryTable<WordRow>& tblPrefix = tables_.tblPrefix;
  const LibraryTable<WordRow>& tblSuffix = tables_.tblSuffix;
  const LibraryTable<WordRow>& tblLastNamePrefix = tables_.tblLastNamePrefix;

 private:
  friend class LibraryWrites;

  void ChangeParameters(const std::function<void(ParametersRow&)>& change);

  Services& services_;
};

}  // namespace qv
