/*
 * Keeps one library database open, answers look-ups in its tables and issues the ids of new rows.
 * Library owns the database pointer and the tables look at that same pointer, so Open and
 * CloseSystemFiles take effect for them all at once, and a look-up in a closed library throws.
 * Reads go straight to a table, while each new id passes through ChangeParameters, which holds a
 * transaction around the counter. Commits here do not wait for the disk, so SyncSystemFiles has to
 * follow where a change must be known to be kept.
 */
#include "main/library/library.h"

#include "main/library/library_writes.h"
#include "main/library/schema.h"
#include "platform/database/table_kinds.h"
#include "platform/system/number.h"

namespace qv {
namespace {

// The counter's next number that is not in use. Another program may have added rows to the library
// without counting them.
template <class Row>
std::string NextFreeId(int last, const LibraryTable<Row>& table, std::string Row::*id) {
  // With 7 as the last number and rows 8 and 9 already there, this answers "10". The counter
  // itself is not changed here; the caller stores the answer.
  std::string next;
  do {
    next = std::to_string(++last);
  } while (table.Find({{id, next}}));
  return next;
}

template <class Row>
std::string IssueId(Library& library, std::string ParametersRow::*counter,
                    const LibraryTable<Row>& table, std::string Row::*id) {
  // The callback has run by the time ChangeParameters returns, so issued is filled then. The
  // search for a free number happens inside it, after the lock is taken; searching beforehand
  // would let two programs find the same number.
  std::string issued;
  ChangeParameters(library, [&](ParametersRow& parameters) {
    issued = parameters.*counter = NextFreeId(IntVal(parameters.*counter), table, id);
  });
  return issued;
}

}  // namespace

LibraryTables::LibraryTables(db::Engine& engine, const std::shared_ptr<db::Database>& database)
    : tblSetupHeader(engine, database, schema::SetupHeader()),
      tblDrivers(engine, database, schema::Drivers()),
      tblParameters(engine, database, schema::Parameters()),
      tblTables(engine, database, schema::Tables()),
      tblSourceDetail(engine, database, schema::SourceDetail()),
      tblDestnDetail(engine, database, schema::DestnDetail()),
      tblRelationships(engine, database, schema::Relationships()),
      tblConditions(engine, database, schema::Conditions()),
      tblReplacements(engine, database, schema::Replacements()),
      tblDictTableExtras(engine, database, schema::DictTableExtras()),
      tblDataTypes(engine, database, schema::DataTypes()),
      tblFunctions(engine, database, schema::Functions()),
      tblDeletedTables(engine, database, schema::DeletedTables()),
      tblState(engine, database, schema::State()),
      tblPrefix(engine, database, schema::Prefix()),
      tblSuffix(engine, database, schema::Suffix()),
      tblLastNamePrefix(engine, database, schema::LastNamePrefix()) {}

// gLibraryDb is still null here. The tables are tied to the pointer and not to a database, so they
// need no rebuilding when Open fills it later.
Library::Library(Services& services) : tables_(services.engine, gLibraryDb), services_(services) {}

Library::~Library() { CloseSystemFiles(); }

void Library::Open(const Path& file) {
  // The name is remembered only after the engine has opened the file. When that throws, the former
  // library stays open and gLibraryFile still names it.
  gLibraryDb = services_.engine.OpenDatabase({.name = file.text()});
  gLibraryFile = file;
}

void Library::OpenSystemFiles() {
  if (!DbIsOpen()) Open(gLibraryFile);
  for (const std::string& table :
       {tblSetupHeader.name(), tblDrivers.name(), tblParameters.name(), tblTables.name(),
        tblSourceDetail.name(), tblDestnDetail.name(), tblRelationships.name(),
        tblConditions.name(), tblReplacements.name()}) {
    // The opened table is let go at once; the call is there for its error when a table is missing.
    // The look-up lists are not tried, as Where answers no rows for a table that is absent.
    gLibraryDb->OpenTable(table);
  }
}

// Closing copies the library's log back into its file and says nothing of a failure. That is
// harmless once SyncSystemFiles has succeeded: the log then holds every commit on the disk, and the
// next open copies it back again.
void Library::CloseSystemFiles() { gLibraryDb.reset(); }

void Library::SyncSystemFiles() {
  if (DbIsOpen()) gLibraryDb->Sync();
}

void Library::CopyLogBack() {
  if (DbIsOpen()) gLibraryDb->CopyLogBack();
}

void Library::LoadDrivers() {
  gDrivers = tblDrivers.All();
  // An older library may lack this column, and a missing column reads as a clear flag. Without
  // this test every driver would then be dropped from the list.
  if (gLibraryDb->Describe(tblDrivers.name()).FindField("Installed")) {
    std::erase_if(gDrivers, [](const DriverRow& driver) { return !driver.installed; });
  }
}

void Library::RememberDirectory(std::string_view driver_name, const std::string& directory) {
  const std::string name(driver_name);  // it may be the name of one of gDrivers
  const auto remember = [&](DriverRow& row) { row.default_directory = directory; };
  // The library is written first, so when that throws gDrivers still agrees with it. Change writes
  // only the columns that differ, here the directory.
  tables_.tblDrivers.Change({{&DriverRow::driver_name, name}}, remember);
  for (DriverRow& installed : gDrivers) {
    if (installed.driver_name == name) remember(installed);
  }
}

std::optional<DriverRow> Library::DriverFor(std::string_view connect) const {
  std::optional<DriverRow> driver = tblDrivers.Find({{&DriverRow::driver_connect, connect}});
  // A data source's connect string goes on with its items; its driver is known by the prefix.
  const db::TableKind& kind = db::KindOf(connect);
  // A string such as "ODBC;DSN=Sales" has no row of its own and goes on to the search by the
  // kind's connect text. For a kind that is no server the exact search is final, even when it
  // found nothing.
  if (driver || !kind.is_server()) return driver;
  return tblDrivers.Find({{&DriverRow::driver_connect, std::string(kind.connect)}});
}

ParametersRow Library::Parameters() const {
  return tblParameters.Find({}).value_or(ParametersRow());
}

void Library::ChangeParameters(const std::function<void(ParametersRow&)>& change) {
  db::Transaction transaction(services_.engine);
  // Writing first takes the lock, so two programs that share a library never issue the same id.
  if (gLibraryDb->Execute({"update qvParameters set SETUPID = SETUPID"}) == 0) {
    // No row was updated, so there is none yet. It has to be added before Change, which calls
    // nothing when no row matches and would leave the caller without an id.
    tables_.tblParameters.Add({.version = services_.settings.gVersion});
  }
  tables_.tblParameters.Change({}, change);
  transaction.Commit();
}

// This counter is a number while the other three are text, so it cannot go through IssueId. The id
// is answered as text and stored as the same number.
std::string Library::NewSetupId() {
  std::string issued;
  ChangeParameters([&](ParametersRow& parameters) {
    issued = NextFreeId(parameters.setup_id, tblSetupHeader, &SetupRow::setup_id);
    parameters.setup_id = IntVal(issued);
  });
  return issued;
}

// Tables, conditions and replacements each have a counter of their own, so an id is unique only
// among rows of its kind: table "12" and condition "12" may both exist.
std::string Library::NewTableId() {
  return IssueId(*this, &ParametersRow::table_id, tblTables, &TableRow::table_id);
}

std::string Library::NewConditionId() {
  return IssueId(*this, &ParametersRow::condition_id, tblConditions, &ConditionRow::condition_id);
}

std::string Library::NewReplaceId() {
  return IssueId(*this, &ParametersRow::replace_id, tblReplacements, &ReplacementRow::replace_id);
}

std::optional<SetupRow> Library::FindSetup(std::string_view setup_id) const {
  return tblSetupHeader.Find({{&SetupRow::setup_id, setup_id}});
}

std::optional<TableRow> Library::FindTable(std::string_view table_id) const {
  return tblTables.Find({{&TableRow::table_id, table_id}});
}

std::optional<FieldRow> Library::FindField(Side side, std::string_view setup_id,
                                           int field_order) const {
  return Detail(side).Find(
      {{&FieldRow::setup_id, setup_id}, {&FieldRow::field_order, field_order}});
}

std::vector<TableRow> Library::TablesOf(std::string_view setup_id) const {
  return tblTables.Where({{&TableRow::setup_id, setup_id}});
}

std::vector<FieldRow> Library::FieldsOf(Side side, std::string_view setup_id) const {
  return Detail(side).Where({{&FieldRow::setup_id, setup_id}});
}

// Where puts a clear flag before a set one, so sorting by calculated first leaves the calculated
// fields at the end, and the physical order decides within each group.
std::vector<FieldRow> Library::FieldsOf(const TableRow& table) const {
  return Detail(table.side())
      .Where({{&FieldRow::setup_id, table.setup_id}, {&FieldRow::table_id, table.table_id}},
             {&FieldRow::calculated, &FieldRow::physical_order});
}

void Library::SetupDeleteRows(std::string_view setup_id) {
  const Hourglass hourglass(services_.user);
  // Each DeleteWhere below has a transaction of its own inside this one. The outer one keeps a
  // failure halfway from leaving a setup without its header but with fields or conditions still
  // there.
  db::Transaction transaction(services_.engine);
  // The empty filter matches every row, so the extras are emptied as a whole, and only when the
  // dictionary itself is deleted.
  if (setup_id == kDictionaryId) tables_.tblDictTableExtras.DeleteWhere({});
  tables_.tblSetupHeader.DeleteWhere({{&SetupRow::setup_id, setup_id}});
  tables_.tblSourceDetail.DeleteWhere({{&FieldRow::setup_id, setup_id}});
  tables_.tblRelationships.DeleteWhere({{&RelationRow::setup_id, setup_id}});
  tables_.tblTables.DeleteWhere({{&TableRow::setup_id, setup_id}});
  tables_.tblReplacements.DeleteWhere({{&ReplacementRow::setup_id, setup_id}});
  tables_.tblDestnDetail.DeleteWhere({{&FieldRow::setup_id, setup_id}});
  tables_.tblConditions.DeleteWhere({{&ConditionRow::setup_id, setup_id}});
  transaction.Commit();
}

}  // namespace qv
