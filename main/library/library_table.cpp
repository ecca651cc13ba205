/*
 * Carries rows between the library's tables and plain structs, guided by a schema that pairs each
 * column with a struct member. Where, Find and Get read through a Cursor that seeks by an index
 * where it can, checks the whole filter and leaves the sorting to Where. Writes use a Cursor as
 * well and find their row by its bookmark, so a row to be saved or deleted must first come from a
 * read or from Add. Filters and rows are compared in the form in which they would be stored, which
 * makes a null and a 0 in a number column count as equal.
 */
#include "main/library/library_table.h"

#include <algorithm>
#include <type_traits>
#include <utility>
#include <variant>

#include "platform/database/errors.h"
#include "platform/system/error.h"
#include "platform/system/number.h"
#include "platform/system/text.h"

namespace qv {
namespace {

// Reading is lenient, because any SQLite client may have written the row.
template <class T>
T As(const Value& value) {
  // Any integer but 0 gives a set flag. Other kinds go through their text, so "12" written into a
  // number column still reads as 12.
  if constexpr (std::is_same_v<T, std::string>) {
    return value.ToText();
  } else if (value.kind() == Value::Kind::kInteger) {
    return static_cast<T>(value.integer());
  } else {
    return static_cast<T>(IntVal(value.ToText()));
  }
}

// Empty text is stored as null.
Value Stored(const std::string& text) { return text.empty() ? Value::Null() : Value(text); }
Value Stored(bool flag) { return flag; }
Value Stored(int number) { return number; }
// An enumeration is kept as its number, and As casts it back when the row is read.
Value Stored(db::FieldType type) { return static_cast<int>(type); }

// What a null reads as.
bool IsNothing(const Value& stored) { return stored.IsNull() || stored == Value(0); }

template <class Row>
Value ValueOf(const Row& row, const Member<Row>& member) {
  return std::visit([&](auto pointer) { return Stored(row.*pointer); }, member);
}

// The filter's value takes the type of the member it is compared with: the text "7" becomes the
// number 7 for an int member, and the number 7 becomes "7" for a text id. Without this, values of
// different kinds would be compared.
template <class Row>
Value WantedBy(const Match<Row>& match) {
  return std::visit([&]<class T>(T Row::*) { return Stored(As<T>(match.value)); }, match.member);
}

// An empty filter matches every row, which is how Change and DeleteWhere reach a whole table.
template <class Row>
bool Matches(const Row& row, const std::vector<Match<Row>>& filter) {
  return std::ranges::all_of(filter, [&](const Match<Row>& match) {
    return Compare(ValueOf(row, match.member), WantedBy(match)) == 0;
  });
}

template <class Row>
std::vector<Member<Row>> KeyMembers(const TableSchema<Row>& schema) {
  std::vector<Member<Row>> members;
  if (const db::IndexDef* key = schema.def.FindIndex("PrimaryKey")) {
    for (const db::IndexField& field : key->fields) {
      // The members stand in the same order as the schema's fields, so a field's position also
      // finds its member. The Cursor relies on this throughout.
      members.push_back(schema.members[schema.def.FieldPosition(field.name)]);
    }
  }
  return members;
}

}  // namespace

// The engine's table, open for one operation only, so that no lock or stale view outlasts it.
template <class Row>
class LibraryTable<Row>::Cursor {
 public:
  explicit Cursor(const LibraryTable& owner) : schema_(owner.schema_) {
    if (!owner.database_) throw Error(db::kInvalidOperation, "The library is not open.");
    table_ = owner.database_->OpenTable(owner.name());
    for (const db::FieldDef& column : schema_.def.fields) {
      // Positions are looked up in the table as it is in the file, which may lack columns that the
      // schema has.
      positions_.push_back(table_->def().FindField(column.name));
    }
  }

  std::vector<Row> Select(const std::vector<Match<Row>>& filter) {
    const std::vector<Match<Row>> sought = SeekStart(filter);
    std::vector<Row> rows;
    for (; table_->HasRecord(); table_->MoveNext()) {
      Row row = Read();
      // In index order the rows with the sought keys lie together, so the first one without them
      // ends the search: for setup 5 the reading stops at the first row of setup 6. Without a
      // usable index sought is empty, nothing stops the loop and the whole table is read.
      if (!Matches(row, sought)) break;
      if (Matches(row, filter)) rows.push_back(std::move(row));
    }
    return rows;
  }

  void Insert(const Row& row) {
    table_->AddNew();
    for (size_t column = 0; column < positions_.size(); ++column) {
      const Value value = ValueOf(row, schema_.members[column]);
      // A value for a column that the table lacks is still handed to the engine instead of being
      // dropped silently. Only null, 0 or a clear flag may be left out, as a missing column reads
      // as that anyway.
      if (positions_[column] || !IsNothing(value)) Set(column, value);
    }
    table_->Update();
  }

  // Only what differs is written, so the other columns keep their exact values.
  void Replace(const Row& row) {
    MoveTo(row);
    const Row stored = Read();
    for (size_t column = 0; column < positions_.size(); ++column) {
      const Value value = ValueOf(row, schema_.members[column]);
      // Both sides have passed through the struct, so a stored null that was read as 0 and is
      // still 0 counts as unchanged and stays null.
      if (value == ValueOf(stored, schema_.members[column])) continue;
      // Editing starts at the first difference, so a row that has none is not written at all.
      if (table_->pending() == db::Table::Pending::kNothing) table_->Edit();
      Set(column, value);
    }
    if (table_->pending() == db::Table::Pending::kEdit) table_->Update();
  }

  // A row that has already gone is passed over here, whereas Replace throws for it.
  void Erase(const Row& row) {
    if (table_->MoveTo(row.bookmark)) table_->Delete();
  }

 private:
  Row Read() const {
    static const Value kMissing = Value::Null();
    Row row;
    for (size_t column = 0; column < positions_.size(); ++column) {
      const Value& value = positions_[column] ? table_->Get(*positions_[column]) : kMissing;
      std::visit([&]<class T>(T Row::*pointer) { row.*pointer = As<T>(value); },
                 schema_.members[column]);
    }
    // The bookmark is what later leads Replace and Erase back to this very row.
    row.bookmark = table_->bookmark();
    return row;
  }

  void Set(size_t column, const Value& value) {
    table_->Set(schema_.def.fields[column].name, value);
  }

  void MoveTo(const Row& row) {
    if (!table_->MoveTo(row.bookmark)) throw Error(db::kRecordDeleted, "Record is deleted.");
  }

  // The part of the filter that the leading fields of an index can find. An index tells a null from
  // 0 and knows the case of English letters only, so it is asked for ids and numbers alone.
  std::vector<Match<Row>> KeysFor(const db::IndexDef& index,
                                  const std::vector<Match<Row>>& filter) const {
    std::vector<Match<Row>> keys;
    for (const db::IndexField& field : index.fields) {
      const std::optional<int> column = schema_.def.FindField(field.name);
      if (!column) break;
      const auto match = std::ranges::find(filter, schema_.members[*column], &Match<Row>::member);
      // An index can be searched only by its leading fields without a gap, so the first unusable
      // one ends the list. With an index on setup and field order, a filter for setup 5 and order
      // 0 seeks by 5 alone; Select then checks the 0 row by row.
      if (match == filter.end() || ParseInteger(match->value.ToText()).value_or(0) <= 0) break;
      keys.push_back({match->member, WantedBy(*match)});
    }
    return keys;
  }

  // Goes to the first row that can match, and answers what all rows from there on must have.
  std::vector<Match<Row>> SeekStart(const std::vector<Match<Row>>& filter) {
    std::vector<Match<Row>> best;
    std::string best_index;
    for (const db::IndexDef& index : table_->def().indexes) {
      std::vector<Match<Row>> keys = KeysFor(index, filter);
      // The index that covers most of the filter wins; between equals the earlier one stays.
      if (keys.size() <= best.size()) continue;
      best = std::move(keys);
      best_index = index.name;
    }
    if (best.empty()) {
      table_->MoveFirst();
      return best;
    }
    std::vector<Value> values;
    for (const Match<Row>& key : best) values.push_back(key.value);
    table_->SetIndex(best_index);
    table_->Seek(values);
    return best;
  }

  const TableSchema<Row>& schema_;
  std::unique_ptr<db::Table> table_;
  std::vector<std::optional<int>> positions_;  // none for a column that an older library lacks
};

template <class Row>
std::vector<Row> LibraryTable<Row>::Where(Filter filter, Order order) const {
  // A table that an older library lacks reads as empty. A closed library is not caught here, and
  // the Cursor throws for it.
  if (database_ && !database_->HasTable(name())) return {};
  std::vector<Row> rows = Cursor(*this).Select(filter);

  std::vector<Member<Row>> sort_keys = KeyMembers(schema_);
  // The wanted order comes first and the primary key settles ties, with the bookmark as the last
  // resort. The result thus does not depend on the index that the search happened to use.
  sort_keys.insert(sort_keys.begin(), order);
  std::ranges::sort(rows, [&](const Row& a, const Row& b) {
    for (const Member<Row>& member : sort_keys) {
      // As numbers, a set flag would come before a clear one.
      const int sign = std::holds_alternative<bool Row::*>(member) ? -1 : 1;
      if (const int sequence = Compare(ValueOf(a, member), ValueOf(b, member))) {
        return sign * sequence < 0;
      }
    }
    return a.bookmark < b.bookmark;
  });
  return rows;
}

// Where several rows match, this is the first in the sort order of Where, so the same one is found
// each time.
template <class Row>
std::optional<Row> LibraryTable<Row>::Find(Filter filter) const {
  std::vector<Row> rows = Where(filter);
  if (rows.empty()) return std::nullopt;
  return std::move(rows.front());
}

template <class Row>
Row LibraryTable<Row>::Get(Filter filter) const {
  std::optional<Row> row = Find(filter);
  if (!row) throw Error(db::kNoCurrentRecord, "No current record in " + name() + ".");
  return std::move(*row);
}

template <class Row>
Row LibraryTable<Row>::Add(Row row) {
  Cursor cursor(*this);
  cursor.Insert(row);

  // Of the rows with its key, or of all where there is no key, the new one is the youngest.
  std::vector<Match<Row>> key;
  for (const Member<Row>& member : KeyMembers(schema_))
    key.push_back({member, ValueOf(row, member)});
  // The row may be a copy of a stored one and still carry its bookmark, which would spoil the
  // maximum taken below.
  row.bookmark = 0;
  for (const Row& stored : cursor.Select(key))
    row.bookmark = std::max(row.bookmark, stored.bookmark);
  return row;
}

// One transaction makes the rows go in together or not at all. Their bookmarks are not answered,
// so rows that are to be saved later must be read again.
template <class Row>
void LibraryTable<Row>::AddAll(const std::vector<Row>& rows) {
  db::Transaction transaction(engine_);
  Cursor cursor(*this);
  for (const Row& row : rows) cursor.Insert(row);
  transaction.Commit();
}

template <class Row>
void LibraryTable<Row>::Save(const Row& row) {
  Cursor(*this).Replace(row);
}

template <class Row>
void LibraryTable<Row>::Change(Filter filter, const std::function<void(Row&)>& change) {
  std::vector<Row> rows = Where(filter);
  // Without a match the callback is never called, so a caller that waits for a result from it must
  // make sure that a row exists.
  if (rows.empty()) return;
  db::Transaction transaction(engine_);
  Cursor cursor(*this);
  for (Row& row : rows) {
    // When the callback throws, the commit is not reached, so the rows changed before it are not
    // kept either.
    change(row);
    cursor.Replace(row);
  }
  transaction.Commit();
}

template <class Row>
void LibraryTable<Row>::Delete(const Row& row) {
  Cursor(*this).Erase(row);
}

template <class Row>
void LibraryTable<Row>::DeleteWhere(Filter filter) {
  // The rows are collected before the first one is deleted, so the deletions cannot disturb the
  // search.
  const std::vector<Row> rows = Where(filter);
  if (rows.empty()) return;
  db::Transaction transaction(engine_);
  Cursor cursor(*this);
  for (const Row& row : rows) cursor.Erase(row);
  transaction.Commit();
}

// The member functions are defined in this source file, so each row type that is used elsewhere
// has to be named here or the program will not link. One line serves all tables with that row
// type, as WordRow does for the prefixes and suffixes.
template class LibraryTable<SetupRow>;
template class LibraryTable<TableRow>;
template class LibraryTable<FieldRow>;
template class LibraryTable<RelationRow>;
template class LibraryTable<ConditionRow>;
template class LibraryTable<ReplacementRow>;
template class LibraryTable<ParametersRow>;
template class LibraryTable<DriverRow>;
template class LibraryTable<DataTypeRow>;
template class LibraryTable<DictExtrasRow>;
template class LibraryTable<FunctionRow>;
template class LibraryTable<StateRow>;
template class LibraryTable<WordRow>;

}  // namespace qv
