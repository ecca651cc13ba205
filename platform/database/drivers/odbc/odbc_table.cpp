/*
 * A table cursor that walks a local copy of a server's rows and sends its changes back as SQL.
 * Opening runs the query and spools its rows, for a lazily fetched table only the first ones;
 * moves then read from the spool into the current record. Writes go through prepared statements,
 * kept for each set of fields, and mark the copy as stale, so that the next move to a given row
 * runs the query again. The cursors of a connection know each other through its list, because a
 * write by one must not disturb another that still has rows to fetch.
 */
#include "platform/database/drivers/odbc/odbc_table.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <map>
#include <utility>

#include "platform/database/drivers/odbc/odbc_statement.h"
#include "platform/database/errors.h"
#include "platform/database/row_spool.h"
#include "platform/database/sql/translator.h"
#include "platform/system/text.h"

namespace qv::db {
namespace {

constexpr int64_t kAllRows = std::numeric_limits<int64_t>::max();
// A lazily fetched table of up to this many rows is complete at once and needs no second query.
constexpr int64_t kRowsFetchedAtOpen = 1000;
constexpr size_t kMostStatementsKept = 64;

// A prepared statement with its values, which can outlive the cursor.
struct BoundWrite {
  // The values are bound at each run, not when the write is made, because other writes with the
  // same fields share the statement.
  int64_t operator()() const {
    for (int i = 0; i < std::ssize(values); ++i)
      statement->Bind(i, values[i].first, values[i].second);
    return statement->Execute();
  }

  // Shared, so that the statement lives on when the cursor goes or clears its map.
  std::shared_ptr<OdbcStatement> statement;
  std::vector<std::pair<Value, FieldType>> values;
};

class OdbcTable final : public Table {
 public:
  OdbcTable(OdbcConnection& connection, ServerQuery query, OdbcStatement& executed, TableDef def)
      : Table(std::move(def)), connection_(connection), query_(std::move(query)) {
    is_partial_ = !Spool(executed, query_.fetches_lazily ? kRowsFetchedAtOpen : kAllRows, rows_);
    Visit(0);
    // Registered last: if a step above throws, the destructor does not run and could not take the
    // pointer out again.
    connection_.cursors().push_back(this);
  }

  ~OdbcTable() override { std::erase(connection_.cursors(), this); }

  bool updatable() const override { return query_.table.has_value(); }

  bool CanHold(std::string_view text) const override {
    return text.find('\0') == std::string_view::npos;
  }

  int64_t RecordCount() override {
    // Only a complete and fresh copy can be counted here; otherwise the server counts the same
    // query with the same parameters.
    if (!is_partial_ && !is_stale_) return rows_.size();
    OdbcStatement count(connection_, fmt::format("SELECT COUNT(*) FROM ({}) counted", query_.text));
    count.Execute(query_.parameters);
    return count.Fetch() ? count.Get(0, FieldType::kLong).ToInteger() : 0;
  }

  bool MoveFirst() override { return MoveToRow(0); }

  bool MoveNext() override {
    // Stale rows alone cause no new query here, so a walk that edits records as it goes keeps its
    // order and its place.
    if (is_partial_) FetchRest();
    // Past the end the position stays at the number of rows, so further calls keep finding
    // nothing.
    return Visit(std::min(row_, rows_.size()) + 1);
  }

  bool MoveToRow(int64_t row) override {
    // Row 0 is held even by a partial copy, so going to the first row of a large table fetches
    // nothing.
    if (is_stale_ || (is_partial_ && row != 0)) {
      rows_ = FetchAll();
      is_stale_ = is_partial_ = false;
    }
    return Visit(row);
  }

 private:
  void InsertRecord(std::span<const Value> values, const std::vector<bool>& assigned) override {
    BoundWrite insert = Prepared(inserts_, assigned, [&] {
      const std::vector<std::string> names = Names(assigned, "");
      // A list of columns may not be empty in SQL, so a record without any assigned field takes
      // this form.
      if (names.empty()) return fmt::format("INSERT INTO {} DEFAULT VALUES", TableName());
      return fmt::format("INSERT INTO {} ({}) VALUES ({})", TableName(), Join(names, ", "),
                         Marks(names.size()));
    });
    Bind(insert, values, assigned);
    Write(std::move(insert));
  }

  void ReplaceRecord(std::span<const Value> values, const std::vector<bool>& assigned) override {
    if (std::ranges::count(assigned, true) == 0) return;
    const std::vector<bool> key = Key();
    // The assigned fields suffice to find the statement, as the key is the same for each update of
    // this table.
    BoundWrite update = Prepared(updates_, assigned, [&] {
      return fmt::format("UPDATE {} SET {} WHERE {}", TableName(),
                         Join(Names(assigned, " = ?"), ", "), Join(Names(key, " = ?"), " AND "));
    });
    Bind(update, values, assigned);
    // The marks of SET come before those of WHERE, so the key is bound second. Its values come
    // from the current record and not from the new values: changing a key from 5 to 6 must look
    // for 5.
    Bind(update, record(), key);
    // No touched record means that none has this key any more.
    if (Write(std::move(update)) == 0) throw RecordDeleted();
  }

  void EraseRecord() override {
    const std::vector<bool> key = Key();
    BoundWrite erase = Prepared(erases_, key, [&] {
      return fmt::format("DELETE FROM {} WHERE {}", TableName(), Join(Names(key, " = ?"), " AND "));
    });
    Bind(erase, record(), key);
    if (Write(std::move(erase)) == 0) throw RecordDeleted();
  }

  // False when there are more rows than the limit.
  bool Spool(OdbcStatement& executed, int64_t limit, RowSpool& rows) const {
    std::vector<Value> row(def().fields.size());
    while (executed.Fetch()) {
      // Tested after a row has arrived, so that false proves there is one more. With a limit of
      // 1000, a table of 1000 rows is complete, and one of 1001 is partial with 1000 kept.
      if (rows.size() == limit) return false;
      for (int i = 0; i < std::ssize(row); ++i) row[i] = executed.Get(i, def().fields[i].type);
      rows.Append(row);
    }
    return true;
  }

  RowSpool FetchAll() const {
    OdbcStatement select(connection_, query_.text);
    select.Execute(query_.parameters);
    RowSpool rows;
    Spool(select, kAllRows, rows);
    return rows;
  }

  // The server need not give the rows in the same order again, so the first is known by its values.
  void FetchRest() {
    std::vector<Value> first(def().fields.size()), row = first;
    // A partial copy holds rows up to its limit, so row 0 exists.
    rows_.Read(0, first);
    RowSpool all = FetchAll(), rows;
    rows.Append(first);
    bool passed_first = false;
    for (int64_t i = 0; i < all.size(); ++i) {
      all.Read(i, row);
      // Only one match is left out, so that equal rows survive. If A is first and the server now
      // gives B, A, A, C, the result is A, B, A, C.
      if (!passed_first && (row == first || row == record())) {
        passed_first = true;
      } else {
        rows.Append(row);
      }
    }
    rows_ = std::move(rows);
    is_partial_ = false;
  }

  bool Visit(int64_t row) {
    const bool found = row >= 0 && row < rows_.size();
    if (found) rows_.Read(row, record());
    // A miss leaves the current record's values as they were and puts the position past the end.
    row_ = found ? row : rows_.size();
    return Arrive(found);
  }

  using Statements = std::map<std::vector<bool>, std::shared_ptr<OdbcStatement>>;

  template <class Text>
  BoundWrite Prepared(Statements& statements, const std::vector<bool>& fields, const Text& text) {
    if (const auto found = statements.find(fields); found != statements.end())
      return {found->second};
    if (statements.size() >= kMostStatementsKept) statements.clear();
    // The text is built only when no statement is found. The values are left empty for Bind to
    // fill.
    return {statements.emplace(fields, std::make_shared<OdbcStatement>(connection_, text()))
                .first->second};
  }

  // Only a query of one table is updatable, and only an updatable one is written.
  const TableDef& written() const {
    return *query_.table;  // NOLINT(bugprone-unchecked-optional-access): see above
  }
  std::string TableName() const { return connection_.Quote(written().name); }

  // Which of the fields make up the primary key.
  std::vector<bool> Key() const {
    const IndexDef* primary = written().PrimaryIndex();
    if (!primary) {
      throw Error(kReadOnly, fmt::format("Couldn't update; '{}' has no primary key.", def().name));
    }
    std::vector<bool> key(def().fields.size());
    // Marked by position in the fields, not by order in the index; Names and Bind both walk the
    // fields in that order.
    for (const IndexField& field : primary->fields) key[def().FieldPosition(field.name)] = true;
    return key;
  }

  std::vector<std::string> Names(const std::vector<bool>& fields, const char* suffix) const {
    std::vector<std::string> names;
    for (size_t i = 0; i < fields.size(); ++i) {
      if (fields[i]) names.push_back(connection_.Quote(def().fields[i].name) + suffix);
    }
    return names;
  }

  void Bind(BoundWrite& write, std::span<const Value> values,
            const std::vector<bool>& fields) const {
    // Appends in the order in which Names lists the fields, so that the values meet their marks.
    for (size_t i = 0; i < fields.size(); ++i) {
      if (fields[i]) write.values.emplace_back(values[i], def().fields[i].type);
    }
  }

  int64_t Write(BoundWrite write) {
    // Another walk of this table must have its rows before they change.
    for (Table* cursor : connection_.cursors()) {
      // The cast relies on the list holding only cursors of this class, which enter themselves on
      // construction.
      auto& other = static_cast<OdbcTable&>(*cursor);
      if (&other != this && other.is_partial_ && other.def().name == def().name) other.FetchRest();
    }
    // Set before the write, so that rows are read anew even after one that fails.
    is_stale_ = true;
    try {
      return connection_.WriteRecords(std::move(write));
    } catch (const Error& error) {
      if (error.number() != kNullKey) throw;
      throw NullRefused(def(), error);
    }
  }

  OdbcConnection& connection_;
  const ServerQuery query_;
  RowSpool rows_;
  int64_t row_ = 0;
  bool is_partial_ = false;  // then the cursor has not left the first row
  bool is_stale_ = false;
  Statements inserts_, updates_, erases_;
};

}  // namespace

std::unique_ptr<Table> OpenOdbcTable(OdbcConnection& connection, ServerQuery query) {
  OdbcStatement select(connection, query.text);
  select.Execute(query.parameters);
  TableDef def{.name = query.table ? query.table->name : "Query", .fields = select.Fields()};
  // The indexes apply only where the result has exactly the table's fields. A query for two of
  // five columns gets none.
  if (query.table && query.table->fields == def.fields) def.indexes = query.table->indexes;
  return std::make_unique<OdbcTable>(connection, std::move(query), select, std::move(def));
}

}  // namespace qv::db
