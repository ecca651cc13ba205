/*
 * Builds, keeps and runs the INSERT, UPDATE and DELETE of one table. Insert and Replace first note
 * in `choice_` which columns are written, and the later steps read it: the null check, the search
 * for a prepared statement, the text of a new one, and the binding, which must take the columns in
 * the order of that text. The session is told of a write before its statement runs. Erase and
 * Insert also share `highest_erased` in the table's state, so that a new record does not get the
 * rowid of one just erased.
 */
#include "platform/database/sqlite/record_writer.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

#include "platform/database/errors.h"
#include "platform/system/text.h"

namespace qv::db {
namespace {

// Inserts and updates are counted apart, each against this limit.
constexpr size_t kMostStatementsKept = 64;

// A record's values, as the table keeps them or where they lie.
const Value& At(std::span<const Value> values, size_t field) { return values[field]; }
const Value& At(std::span<const Value* const> values, size_t field) { return *values[field]; }

}  // namespace

// `added_` has the key's size from the start, because Run reads as many returned columns as the
// key it is given has values.
RecordWriter::RecordWriter(Session& session, const Layout& layout)
    : session_(session),
      layout_(layout),
      state_(session.StateOf(layout.def.name)),
      choice_(layout.columns.size() + 1, false),
      added_(layout.key.size()) {}

void RecordWriter::Insert(std::span<const Value* const> values, const std::vector<bool>& assigned) {
  // Walked rather than indexed: a bit of the vector is costly to reach by its position.
  size_t field = 0;
  for (const bool is_assigned : assigned) {
    // A column that does not fill itself is written even when unassigned, with whatever `values`
    // holds for it. One that does is left out of the statement.
    choice_[field] = static_cast<char>(is_assigned || !layout_.columns[field].fills_itself);
    ++field;
  }
  // Needs the flags set above, and comes before the session hears of a write, so a refused record
  // never gets that far.
  RefuseNullKey(values);
  session_.BeforeWrite();
  session_.Wrote(state_);
  if (!layout_.indexes.empty()) session_.CacheForIndexes();
  const std::optional<int64_t> rowid = UnusedRowid();
  choice_.back() = static_cast<char>(rowid.has_value());

  Statement& insert = Prepared(inserts_, &RecordWriter::InsertText);
  const int bound = BindChosen(insert, values);
  // The count of bound values is also the position of the next parameter: three chosen columns
  // take 0 to 2, and the rowid takes 3.
  if (rowid) insert.Bind(bound, Value(*rowid));
  Run(insert, added_);
  if (layout_.has_rowid) {
    added_[0].SetInteger(sqlite3_last_insert_rowid(session_.connection().handle()));
  }

  // Reached only when the insert went through. After a failure the mark stays, and the next insert
  // still avoids the erased rowid.
  state_.highest_erased.reset();
  ++state_.revision;
  for (OpenCursor* cursor : state_.cursors) cursor->PassOver(added_);
}

void RecordWriter::Replace(RecordKey& key, std::span<const Value> values,
                           const std::vector<bool>& assigned) {
  std::ranges::copy(assigned, choice_.begin());
  choice_.back() = false;
  // With nothing chosen the UPDATE would have an empty SET, which SQLite cannot parse.
  if (choice_.find(true) == std::string::npos) return;
  RefuseNullKey(values);
  session_.BeforeWrite();
  session_.Wrote(state_);

  Statement& update = Prepared(updates_, &RecordWriter::UpdateText);
  // The WHERE comes after the SET, so the key's parameters follow the values. `key` must still be
  // the old one here.
  update.Bind(BindChosen(update, values), key);
  Run(update, added_);
  if (sqlite3_changes(session_.connection().handle()) == 0) throw RecordDeleted();
  if (ChangesKey()) key = added_;
}

void RecordWriter::Erase(const RecordKey& key) {
  session_.BeforeWrite();
  session_.Wrote(state_);
  if (!erase_) {
    erase_ = Statement(session_.connection(),
                       fmt::format("DELETE FROM {} WHERE {}", layout_.name, KeyEquals(layout_)));
  }
  erase_.Bind(0, key);
  erase_.Step();
  if (sqlite3_changes(session_.connection().handle()) == 0) throw RecordDeleted();
  ++state_.revision;
  if (layout_.has_rowid) {
    // An empty optional is less than any rowid, so the first erasure sets the mark. Erasing 7 and
    // then 5 leaves it at 7.
    state_.highest_erased = std::max(state_.highest_erased, std::optional(key[0].integer()));
  }
}

// Turns -1 into 1 for a column that keeps true as 1, and passes everything else through. The
// result may be `value` itself, so it must not outlive it.
const Value& RecordWriter::Stored(int field, const Value& value) const {
  const bool is_true = value.kind() == Value::Kind::kInteger && value.integer() == -1;
  return is_true && layout_.columns[field].true_is_one ? one_ : value;
}

Statement& RecordWriter::Prepared(Statements& statements,
                                  std::string (RecordWriter::*text)() const) {
  if (statements.last && *statements.last_choice == choice_) return *statements.last;
  auto found = statements.by_choice.find(choice_);
  if (found == statements.by_choice.end()) {
    Statement prepared(session_.connection(), (this->*text)());
    // Clearing leaves `last` and `last_choice` dangling until they are set again below. The new
    // statement is prepared before this, so a text that SQLite refuses costs none of those kept.
    if (statements.by_choice.size() >= kMostStatementsKept) statements.by_choice.clear();
    found = statements.by_choice.emplace(choice_, std::move(prepared)).first;
  }
  statements.last_choice = &found->first;
  return *(statements.last = &found->second);
}

// OR ABORT overrules a table that would drop or replace records on a conflict without a word.
std::string RecordWriter::InsertText() const {
  std::vector<std::string> names, values;
  for (size_t i = 0; i < layout_.columns.size(); ++i) {
    if (!choice_[i]) continue;
    const Column& column = layout_.columns[i];
    names.push_back(column.name);
    // A null given to a counter becomes the next number: 10 when the highest is 9, and 1 in an
    // empty table, where max() is null.
    values.push_back(!column.is_counter
                         ? "?"
                         : fmt::format("coalesce(?, (SELECT max({}) + 1 FROM {}), 1)", column.name,
                                       layout_.name));
  }
  // UnusedRowid gives none where a field is itself the rowid, so that column is not named twice.
  if (choice_.back()) {
    names.push_back(KeyColumns(layout_));
    values.emplace_back("?");
  }
  return fmt::format("INSERT OR ABORT INTO {} {}{}", layout_.name,
                     names.empty()
                         ? "DEFAULT VALUES"
                         : fmt::format("({}) VALUES ({})", Join(names, ", "), Join(values, ", ")),
                     layout_.has_rowid ? "" : " RETURNING " + KeyColumns(layout_));
}

std::string RecordWriter::UpdateText() const {
  std::vector<std::string> settings;
  for (size_t i = 0; i < layout_.columns.size(); ++i) {
    if (choice_[i]) settings.push_back(layout_.columns[i].name + " = ?");
  }
  return fmt::format("UPDATE OR ABORT {} SET {} WHERE {}{}", layout_.name, Join(settings, ", "),
                     KeyEquals(layout_), ChangesKey() ? " RETURNING " + KeyColumns(layout_) : "");
}

// Looks at the choice alone, so a key column that is assigned its old value counts as well.
bool RecordWriter::ChangesKey() const {
  if (layout_.has_rowid) return layout_.rowid_field && choice_[*layout_.rowid_field];
  return std::ranges::any_of(layout_.key, [&](const Term& term) { return choice_[term.field]; });
}

template <class Values>
int RecordWriter::BindChosen(Statement& statement, const Values& values) const {
  int bound = 0;
  for (size_t i = 0; i < values.size(); ++i) {
    if (choice_[i]) statement.Bind(bound++, Stored(static_cast<int>(i), At(values, i)));
  }
  return bound;
}

// A statement that returns the record's key leaves it in `key`.
void RecordWriter::Run(Statement& statement, RecordKey& key) {
  try {
    // Stepped to the end, since sqlite3_changes counts a statement with RETURNING only once it has
    // finished. Without RETURNING there is no row, and `key` stays as it was.
    while (statement.Step()) {
      for (int i = 0; i < std::ssize(key); ++i) statement.Read(i, key[i]);
    }
  } catch (const Error& error) {
    if (error.number() != kNullKey) throw;
    throw NullRefused(layout_.def, error);
  }
}

// SQLite lets a primary key be null unless the table says otherwise.
template <class Values>
void RecordWriter::RefuseNullKey(const Values& values) const {
  if (layout_.def.indexes.empty() || !layout_.def.indexes[0].primary) return;
  for (const Term& term : layout_.indexes[0]) {
    const bool counts = layout_.def.fields[term.field].attributes & kAutoIncrement;
    // A field left out is not checked, as its entry in `values` is not written. A null in an
    // auto-increment field passes, because a number is made for it.
    if (choice_[term.field] && At(values, term.field).IsMissing() && !counts) {
      throw NullKey(layout_.def.name);
    }
  }
}

// None where SQLite's own choice will do.
std::optional<int64_t> RecordWriter::UnusedRowid() {
  const std::optional<int64_t> erased = state_.highest_erased;
  if (!erased || layout_.rowid_field || erased == std::numeric_limits<int64_t>::max()) return {};
  // SQLite takes one more than the highest rowid present. With 1 to 9 stored and 9 erased it would
  // give 9 again, so this gives 10; had 12 been there, SQLite's own 13 would do. The largest rowid
  // is turned away above, as adding one would overflow.
  return HighestRowid(session_.connection(), layout_) < erased ? std::optional(*erased + 1)
                                                               : std::nullopt;
}

}  // namespace qv::db
