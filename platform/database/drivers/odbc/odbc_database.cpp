/*
 * Implements the database interface over one ODBC connection, which its tables and statements
 * share. A query is translated twice: first for SQLite, which tells the tables it uses and whether
 * it reaches into other databases, then for the server, with the definitions of those tables at
 * hand. A query that does reach into others goes to SelectOverTables or ExecuteOverTables instead.
 * Table names that callers give are looked up first, so that the server's own spelling goes into
 * the SQL.
 */
#include "platform/database/drivers/odbc/odbc_database.h"

#include <utility>

#include "platform/database/drivers/odbc/data_source.h"
#include "platform/database/drivers/odbc/odbc_catalog.h"
#include "platform/database/drivers/odbc/odbc_statement.h"
#include "platform/database/drivers/odbc/odbc_table.h"
#include "platform/database/errors.h"
#include "platform/database/sql/translator.h"
#include "platform/database/sqlite/sqlite_database.h"
#include "platform/database/sqlite/virtual_tables.h"
#include "platform/database/temporary_name.h"
#include "platform/system/text.h"

namespace qv::db {
namespace {

class OdbcDatabase final : public Database {
 public:
  explicit OdbcDatabase(const OpenRequest& request)
      : connection_(DataSourceItems(request), request.read_only) {}

  std::vector<std::string> TableNames() override { return ServerTables(connection_); }

  TableDef Describe(std::string_view table) override {
    return DescribeServerTable(connection_, NameOf(table));
  }

  std::optional<DateTime> LastUpdated(std::string_view table) override {
    return StructureStamp(Describe(table));
  }

  std::unique_ptr<Table> OpenTable(std::string_view table) override {
    TableDef def = Describe(table);
    // The text is built before the definition is moved into the query.
    const std::string select = "SELECT * FROM " + connection_.Quote(def.name);
    return OpenOdbcTable(connection_,
                         {.text = select, .table = std::move(def), .fetches_lazily = true});
  }

  std::unique_ptr<Table> OpenRecordset(const Sql& select) override {
    const Translation local = TranslateForSqlite(select, Verb::kSelect);
    if (local.UsesOtherDatabases()) return SelectOverTables(*this, local);
    const std::vector<TableDef> tables = TablesOf(local);
    const Translation remote = Translate(select, Verb::kSelect, tables);
    // The table goes along only for a plain translation; without it the recordset cannot be
    // updated.
    return OpenOdbcTable(connection_, {remote.text, remote.parameters,
                                       remote.plain ? std::optional(tables[0]) : std::nullopt});
  }

  int64_t Execute(const Sql& action) override {
    const Translation local = TranslateForSqlite(action, Verb::kAction);
    if (local.UsesOtherDatabases()) return ExecuteOverTables(*this, local);
    const Translation remote = Translate(action, Verb::kAction, TablesOf(local));
    // The callable keeps its own copy of the translation, so it does not lean on this call's
    // locals.
    return connection_.WriteRecords([this, remote] {
      return OdbcStatement(connection_, remote.text).Execute(remote.parameters);
    });
  }

  // Servers rename a table each in their own way, so the records wait in a local file while `fill`
  // reads the old table. It is all or nothing where the server's transactions cover definitions.
  void ReplaceTable(const TableDef& def, const TableFiller& fill) override {
    // Declared before the database that uses it, so it is destroyed after it.
    const TemporaryName file;
    const auto waiting = OpenSqliteDatabase({file.text()});
    waiting->ReplaceTable(def, fill);

    Transaction transaction(engine());
    TableDef created = def;
    if (const std::optional<std::string> old = FindTable(def.name)) {
      DeleteTable(*old);
      // The new table takes over the spelling of the old one, while the local copy below is still
      // found under the name in the definition.
      created.name = *old;
    }
    // RunOn has done this where an old table was dropped, but not where there was none.
    connection_.BeforeWrite();
    CreateServerTable(connection_, created);
    CopyRecords(*waiting->OpenTable(def.name), *OpenTable(created.name));
    transaction.Commit();
  }

  void DeleteTable(std::string_view table) override { RunOn("DROP TABLE ", table); }
  void EmptyTable(std::string_view table) override { RunOn("DELETE FROM ", table); }
  void Sync() override {}  // a server's commit is durable

 private:
  void Begin() override { connection_.Begin(); }
  void Commit() override { connection_.Commit(); }
  void Rollback() override { connection_.Rollback(); }

  std::string NameOf(std::string_view table) {
    std::optional<std::string> name = FindTable(table);
    if (!name) throw TableNotFound(table);
    return std::move(*name);
  }

  // The verb must end in a space, as the quoted name follows it directly.
  void RunOn(const std::string& verb, std::string_view table) {
    const std::string name = NameOf(table);
    connection_.BeforeWrite();
    connection_.Run(verb + connection_.Quote(name));
  }

  // Keeps the order of the statement's tables, and throws when one of them is not found.
  std::vector<TableDef> TablesOf(const Translation& statement) {
    std::vector<TableDef> tables;
    for (const TableUse& use : statement.tables) tables.push_back(Describe(use.table));
    return tables;
  }

  // A quoted name must have the server's case. One that is no table and no field is an alias.
  Translation Translate(const Sql& sql, Verb verb, const std::vector<TableDef>& tables) const {
    return TranslateForServer(sql, verb, [&](std::string_view name, NameKind kind) {
      for (const TableDef& table : tables) {
        if (kind == NameKind::kTable && EqualsNoCase(table.name, name))
          return connection_.Quote(table.name);
        const std::optional<int> field =
            kind == NameKind::kField ? table.FindField(name) : std::nullopt;
        if (field) return connection_.Quote(table.fields[*field].name);
      }
      // Lower case makes the spellings of an alias agree once they are quoted: T1 and t1 both
      // become t1.
      return connection_.Quote(Lower(name));
    });
  }

  // Tables and statements hold a reference to this connection, so they must not outlive the
  // database.
  OdbcConnection connection_;
};

}  // namespace

std::unique_ptr<Database> OpenOdbcDatabase(const OpenRequest& request) {
  return std::make_unique<OdbcDatabase>(request);
}

}  // namespace qv::db
