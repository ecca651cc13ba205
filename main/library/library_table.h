// One table of the library, read and written as typed rows.

#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "main/library/rows.h"
#include "main/library/schema.h"
#include "platform/database/database.h"
#include "platform/database/engine.h"
#include "platform/system/value.h"

namespace qv {

struct LibraryTables;

// Text matches without regard to case, and empty text, 0 and false also match a null.
template <class Row>
struct Match {
  Member<Row> member;
  Value value;
};

// Rows are copies: nothing stands on a current record, so no caller disturbs another.
//
//   library.tblTables.Find({{&TableRow::setup_id, id}, {&TableRow::table_alias, alias}})
//
// A table that an older library lacks reads as empty. Every change is all or nothing.
// Every failure is the engine's Error; a text too long for its column is refused, never cut.
//
// Only the library makes its tables, and none is copied: the folders above see them through const
// views, and a copy of a view would be a table that they could write.
template <class Row>
class LibraryTable {
 public:
  using Filter = std::initializer_list<Match<Row>>;
  using Order = std::initializer_list<Member<Row>>;

  LibraryTable(const LibraryTable&) = delete;
  LibraryTable& operator=(const LibraryTable&) = delete;

  const std::string& name() const { return schema_.def.name; }

  // In the order asked for, and otherwise in that of the primary key.
  std::vector<Row> All(Order order = {}) const { return Where({}, order); }
  std::vector<Row> Where(Filter filter, Order order = {}) const;
  std::optional<Row> Find(Filter filter) const;
  // Throws db::kNoCurrentRecord when there is none.
  Row Get(Filter filter) const;

  // Answers the row with its bookmark.
  Row Add(Row row);
  void AddAll(const std::vector<Row>& rows);
  // Writes a row that was read or added here back over the stored one.
  void Save(const Row& row);
  // Changes the stored rows in place. Unlike Save, it cannot undo what others wrote meanwhile.
  void Change(Filter filter, const std::function<void(Row&)>& change);
  void Delete(const Row& row);
  void DeleteWhere(Filter filter);

 private:
  friend struct LibraryTables;
  friend class LibraryWrites;
  class Cursor;

  // `database` is the owner's pointer, which is null while the library is closed.
  LibraryTable(db::Engine& engine, const std::shared_ptr<db::Database>& database,
               const TableSchema<Row>& schema)
      : engine_(engine), database_(database), schema_(schema) {}

  db::Engine& engine_;
  const std::shared_ptr<db::Database>& database_;
  const TableSchema<Row>& schema_;
};

}  // namespace qv
