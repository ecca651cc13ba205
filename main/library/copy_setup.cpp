/*
 * Copies a complete setup, inside the open library or from another library file, and gives setups
 * their names. CopySetup first reads all the source's rows into memory, then, in one transaction,
 * deletes the setups that the copy replaces and has a CopyWriter write the rows under new ids. The
 * writer's id maps are shared by all its tables, which keeps references between rows intact, so
 * one writer serves exactly one copy. CopyDictionaryFrom is the same copy with the dictionary's
 * fixed id and name on both sides.
 */
#include "main/library/copy_setup.h"

#include <functional>
#include <map>
#include <vector>

#include "main/library/library_writes.h"
#include "platform/system/file.h"
#include "platform/system/guards.h"
#include "platform/system/number.h"
#include "platform/system/text.h"

namespace qv {
namespace {

// All that makes up one setup.
struct SetupRows {
  std::vector<FieldRow> source_fields;
  std::vector<FieldRow> destination_fields;
  std::vector<TableRow> tables;
  std::vector<ConditionRow> conditions;
  std::vector<ReplacementRow> replacements;
  std::optional<SetupRow> header;
  std::vector<RelationRow> relations;
  std::vector<DictExtrasRow> options;
  ParametersRow counters;  // of the library that they come from
};

SetupRows ReadSetup(const Library& library, const std::string& id) {
  SetupRows rows{
      .source_fields = library.FieldsOf(Side::kSource, id),
      .destination_fields = library.FieldsOf(Side::kDestination, id),
      .tables = library.TablesOf(id),
      .conditions = library.tblConditions.Where({{&ConditionRow::setup_id, id}}),
      .replacements = library.tblReplacements.Where({{&ReplacementRow::setup_id, id}}),
      .header = library.FindSetup(id),
      .relations = library.tblRelationships.Where({{&RelationRow::setup_id, id}}),
      .counters = library.Parameters(),
  };
  // The options are looked up by table id, so they are gathered table by table, and a table
  // without any adds nothing.
  for (const TableRow& table : rows.tables) {
    const auto options =
        library.tblDictTableExtras.Find({{&DictExtrasRow::table_id, table.table_id}});
    if (options) rows.options.push_back(*options);
  }
  return rows;
}

// An id takes precedence over a name and is not checked: an unknown one gives rows without a
// header. Only an unknown name gives none.
std::optional<SetupRows> ReadSource(const Library& library, const SetupCopy& copy) {
  if (!copy.source_id.empty()) return ReadSetup(library, copy.source_id);
  const auto header = library.tblSetupHeader.Find({{&SetupRow::setup_name, copy.source_name}});
  if (!header) return std::nullopt;
  return ReadSetup(library, header->setup_id);
}

// The other library is open just for the length of this call. The rows are returned as values, so
// they outlive it.
std::optional<SetupRows> ReadFromFile(Services& services, const SetupCopy& copy) {
  Library other(services);
  other.Open(copy.library_file);
  other.OpenSystemFiles();
  return ReadSource(other, copy);
}

// Gives each id of one kind a new one, the same wherever it stands.
class IdMap {
 public:
  explicit IdMap(std::function<std::string()> issue) : issue_(std::move(issue)) {}

  // Rewrites the id in place. The first time 12 is met it gets a new id, say 57, and each later 12
  // becomes 57 as well, whichever table it stands in. Rows can therefore be written in any order.
  void Map(std::string& id) {
    if (IsBlank(id) || EqualsNoCase(id, "{IFBLANK}")) return;  // these mean something else
    // The map entry is made empty and filled only when it is new, so a repeated id does not use up
    // another number. Spaces around an id do not make it a different one.
    const auto [entry, is_new] = new_ids_.try_emplace(std::string(Trim(id)));
    if (is_new) entry->second = issue_();
    id = entry->second;
  }

 private:
  std::function<std::string()> issue_;
  std::map<std::string, std::string> new_ids_;
};

// Writes the rows of a copy.
class CopyWriter {
 public:
  CopyWriter(Library& library, std::string setup_id)
      : library_(library), setup_id_(std::move(setup_id)) {}

  void Write(const SetupRows& rows) {
    // Must come before the first save, because new ids are issued while rows are being saved.
    RaiseCounters(rows.counters);
    SaveAsCopy(Writable(library_).tblSourceDetail, rows.source_fields);
    SaveAsCopy(Writable(library_).tblDestnDetail, rows.destination_fields);
    SaveAsCopy(Writable(library_).tblTables, rows.tables);
    SaveAsCopy(Writable(library_).tblConditions, rows.conditions);
    SaveAsCopy(Writable(library_).tblReplacements, rows.replacements);
    if (rows.header) SaveAsCopy(Writable(library_).tblSetupHeader, {*rows.header});
    SaveAsCopy(Writable(library_).tblRelationships, rows.relations);
    SaveAsCopy(Writable(library_).tblDictTableExtras, rows.options);
  }

 private:
  // New ids lie above those of both libraries, so none is mistaken for an old one.
  void RaiseCounters(const ParametersRow& other) {
    ChangeParameters(library_, [&](ParametersRow& own) {
      for (const auto counter :
           {&ParametersRow::table_id, &ParametersRow::condition_id, &ParametersRow::replace_id}) {
        // The counters are texts but are compared as numbers, since as text 9 would rank above 10.
        // With 40 here and 75 in the other library the counter becomes 75. In a copy within one
        // library nothing changes.
        if (IntVal(other.*counter) > IntVal(own.*counter)) own.*counter = other.*counter;
      }
    });
  }

  // Takes the rows by value, so the ids are changed in the writer's own copy and the caller's
  // SetupRows stay as read.
  template <class Row>
  void SaveAsCopy(LibraryTable<Row>& table, std::vector<Row> rows) {
    for (Row& row : rows) {
      // A row type without a setup_id member skips this step and is tied to the copy through its
      // mapped ids alone.
      if constexpr (requires { row.setup_id; }) row.setup_id = setup_id_;
      MapIds(row);
    }
    table.AddAll(rows);
  }

  // Each id must go through the map of its own kind, because a table and a condition may bear the
  // same number. A new id column needs a line in its row's overload, or the copies would go on
  // pointing at the source's rows.
  void MapIds(FieldRow& row) {
    tables_.Map(row.table_id);
    tables_.Map(row.linked_table_id);
    conditions_.Map(row.condition_id);
  }
  void MapIds(TableRow& row) {
    tables_.Map(row.table_id);
    conditions_.Map(row.condition_id);
  }
  void MapIds(ConditionRow& row) {
    conditions_.Map(row.condition_id);
    tables_.Map(row.table_id);
    tables_.Map(row.table_id2);
  }
  void MapIds(ReplacementRow& row) {
    replacements_.Map(row.replace_id);
    tables_.Map(row.table_id);
    conditions_.Map(row.condition_id);
  }
  void MapIds(SetupRow& row) { tables_.Map(row.source_table_id); }
  void MapIds(RelationRow& row) {
    tables_.Map(row.table_id1);
    tables_.Map(row.table_id2);
    conditions_.Map(row.condition_id);
  }
  void MapIds(DictExtrasRow& row) { tables_.Map(row.table_id); }

  Library& library_;
  std::string setup_id_;
  // The functions hold this writer's address, so a CopyWriter must not be copied or moved to
  // another place while its maps are in use.
  IdMap tables_{[this] { return library_.NewTableId(); }};
  IdMap conditions_{[this] { return library_.NewConditionId(); }};
  IdMap replacements_{[this] { return library_.NewReplaceId(); }};
};

// Makes room for a name by deleting the setup that bears it, unless that is the setup to keep.
// With the default empty keep_id any namesake goes.
void DeleteNamesake(Library& library, const std::string& name, std::string_view keep_id = {}) {
  const auto namesake = library.tblSetupHeader.Find({{&SetupRow::setup_name, name}});
  if (namesake && namesake->setup_id != keep_id) library.SetupDeleteRows(namesake->setup_id);
}

}  // namespace

std::optional<std::string> CopySetup(Library& library, const SetupCopy& copy) {
  Services& services = library.services();
  const auto refuse = [&](const std::string& subject, const std::string& reason) {
    services.user.ShowMessage(subject + "\r" + reason, Icon::kExclamation, "CopySetup");
    return std::nullopt;
  };
  if (!IsFile(copy.library_file)) {
    return refuse(copy.library_file.text(), "Cannot open library.  File does not exist.");
  }
  // The open library is read through the object at hand; any other file is opened for the reading
  // only.
  const bool from_here = IsSameFile(copy.library_file, library.gLibraryFile);
  std::optional<SetupRows> rows =
      from_here ? ReadSource(library, copy) : ReadFromFile(services, copy);
  if (!rows) {
    return refuse(copy.source_name,
                  services.settings.gSetupAlias + " does not exist for INI parameter specified.");
  }
  if (auto& header = rows->header) {
    // Copying a setup onto its own name writes nothing and answers the existing id, even when a
    // new_id was given.
    if (from_here && EqualsNoCase(header->setup_name, copy.new_name)) return header->setup_id;
    header->setup_name = copy.new_name;
    // A copy from another library arrives as a saved setup, while one made within this library
    // keeps the mark of its source.
    if (!from_here) header->unsaved = false;
  }

  db::Transaction transaction(services.engine);
  // The deletions come before the writing, as they would otherwise remove the new rows too. The
  // source may be among the deleted setups, since its rows are already in memory.
  DeleteNamesake(library, copy.new_name);
  if (!copy.new_id.empty()) library.SetupDeleteRows(copy.new_id);
  const std::string id = copy.new_id.empty() ? library.NewSetupId() : copy.new_id;
  CopyWriter(library, id).Write(*rows);
  transaction.Commit();
  return id;
}

// Takes the name away from another setup, if one has it, by deleting that setup. Passing the
// setup's own id as the one to keep lets it be saved again under the name it already has.
void NameSetup(Library& library, std::string_view setup_id, const std::string& name) {
  db::Transaction transaction(library.services().engine);
  DeleteNamesake(library, name, setup_id);
  Writable(library).tblSetupHeader.Change({{&SetupRow::setup_id, setup_id}}, [&](SetupRow& header) {
    header.setup_name = name;
    header.unsaved = false;
  });
  transaction.Commit();
}

bool CopyDictionaryFrom(Library& library, const Path& file) {
  User& user = library.services().user;
  if (!IsFile(file)) {
    user.ShowMessage(file.text() +
                         "\rCannot open dictionary update library.  CopyDictionaryFrom INI setting "
                         "is incorrect.",
                     Icon::kExclamation);
    return false;
  }
  // The library's own file needs no copying, and that counts as success.
  if (IsSameFile(file, library.gLibraryFile)) return true;

  const Hourglass hourglass(user);
  user.SetStatusLine("Updating dictionary...Please wait.");
  // Runs however the copy ends, also by an exception, so the status line does not stay on the
  // waiting text.
  const ScopeExit ready([&] { user.SetStatusLine("Ready"); });
  // Giving the dictionary's id as new_id makes CopySetup delete the present dictionary rows and
  // write the new ones under that same id. The ids of its tables are new all the same.
  return CopySetup(library, {.library_file = file,
                             .source_id = std::string(kDictionaryId),
                             .new_id = std::string(kDictionaryId),
                             .new_name = std::string(kDictionaryName)})
      .has_value();
}

}  // namespace qv
