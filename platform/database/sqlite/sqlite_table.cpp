#include "platform/database/sqlite/sqlite_table.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/database/errors.h"
#include "platform/database/row_spool.h"
#include "platform/database/sqlite/index_seeker.h"
#include "platform/database/sqlite/record_writer.h"
#include "platform/database/sqlite/rows_ahead.h"
#include "platform/system/guards.h"
#include "platform/system/number.h"

namespace qv::db {
namespace {

// A walk holds no lock between its first records, so one that is left unfinished in a small table
// never stands in another program's way.
constexpr int64_t kRecordsWithoutLock = 500;
constexpr size_t kMostKeysPassedOver = 1000;
constexpr int64_t kHighestRowid = std::numeric_limits<int64_t>::max();

struct KeyOrder {
  bool operator()(const RecordKey& a, const RecordKey& b) const {
    return std::ranges::lexicographical_compare(
        a, b, [](const Value& x, const Value& y) { return Compare(x, y, Case::kMatch) < 0; });
  }
};

// True for the records that follow a place in the order, given by a parameter for each term.
std::string Follows(std::span<const Term> order, int parameter = 1) {
  if (order.empty()) return "0";
  return fmt::format(
      fmt::runtime(order[0].descending
                       ? "({0} < ?{1} OR ({0} ISNULL AND ?{1} NOTNULL) OR ({0} IS ?{1} AND {2}))"
                       : "({0} > ?{1} OR ({0} NOTNULL AND ?{1} ISNULL) OR ({0} IS ?{1} AND {2}))"),
      order[0].Collated(), parameter, Follows(order.subspan(1), parameter + 1));
}

// A walk in the order of the rowids streams from one statement, which resumes after the last rowid
// when a commit has reset it. Beyond its first records it is read ahead on a thread (RowsAhead),
// for as long as this session writes nothing to the table; at the first write the cursor reads on
// by itself again, from the last record it gave, and so sees the table as its session has it.
// In any other order an edit can move a record, so the keys that lie ahead are listed first; that
// waits for the walk's second step, which most seeks never take.
class SqliteTable final : public Table, private OpenCursor {
 public:
  SqliteTable(Session& session, Layout layout)
      : Table(layout.def),
        session_(session),
        layout_(std::move(layout)),
        state_(session.StateOf(layout_.def.name)),
        writer_(session, layout_),
        key_(layout_.key.size()) {
    MoveFirst();
    state_.cursors.push_back(this);
  }

  ~SqliteTable() override { std::erase(state_.cursors, static_cast<OpenCursor*>(this)); }

  bool updatable() const override { return !session_.read_only(); }

  int64_t RecordCount() override {
    return session_.connection().Ask("SELECT count(*) FROM " + layout_.name).integer();
  }

  bool MoveFirst() override {
    EndWalk();
    session_.BeforeLookUp();
    Statement first = Prepare("{} {} LIMIT 1", SelectRecords(layout_), OrderBy(order()));
    if (!BeginWalkAt(first.Step() ? &first : nullptr)) return false;
    if (walk_ == Walk::kStreaming) {
      last_rowid_ = HighestRowid(session_.connection(), layout_).value_or(0);
    }
    return true;
  }

  bool MoveNext() override {
    if (walk_ == Walk::kBegun) ListRest();
    while (walk_ == Walk::kStreaming ? StepStream() : StepList()) {
      if (passed_over_.empty() || !passed_over_.contains(key_)) return Arrive(true);
    }
    EndWalk();
    return Arrive(false);
  }

  bool MoveToRow(int64_t row) override {
    for (int attempt = 0; attempt < 2 && row >= 0; ++attempt) {
      RowSpool& list =
          attempt > 0 || whole_list_revision_ != state_.revision || !list_ ? ListAll() : *list_;
      next_row_ = std::min(row, list.size());
      if (row >= list.size()) return Arrive(false);
      if (VisitListed(list)) return Arrive(true);
    }
    EndWalk();
    return Arrive(false);
  }

  void SetIndex(std::string_view name) override {
    const IndexDef* index = layout_.def.FindIndex(name);
    if (!index) throw IndexNotFound(layout_.def.name, name);
    session_.CacheForIndexes();
    const size_t position = index - layout_.def.indexes.data();
    index_ =
        &seekers_.try_emplace(position, session_.connection(), layout_, position).first->second;
    MoveFirst();
  }

  bool Seek(std::span<const Value> keys) override {
    if (!index_) throw NoCurrentIndex(layout_.def.name);
    session_.BeforeLookUp();
    Statement* found = index_->Find(keys);
    EndWalk();
    return BeginWalkAt(found);
  }

  Bookmark bookmark() const override {
    if (!HasRecord()) throw Error(kNoCurrentRecord, "No current record.");
    if (layout_.has_rowid) return key_[0].integer();
    marked_keys_.Append(key_);
    return marked_keys_.size() - 1;
  }

  bool MoveTo(Bookmark bookmark) override {
    EndWalk();
    if (layout_.has_rowid) {
      wanted_[0].SetInteger(bookmark);
    } else {
      if (bookmark < 0 || bookmark >= marked_keys_.size()) return Arrive(false);
      marked_keys_.Read(bookmark, wanted_);
    }
    return BeginWalkAt(FindWanted());
  }

 private:
  enum class Walk { kOver, kStreaming, kBegun, kListed };

  bool ChecksTexts(int field) const override { return layout_.columns[field].converts_numerals; }

  void CheckFits(int field, const Value& stored) const override {
    if (!stored.IsText() || !layout_.columns[field].converts_numerals) return;
    const std::optional<double> number = ParseNumber(stored.text());
    if (number && NumberText(*number) != stored.text()) {
      throw Error(kTypeMismatch, fmt::format("Field '{}' would store '{}' as a number.",
                                             def().fields[field].name, stored.text()));
    }
  }

  void InsertInPlace(std::span<const Value* const> values,
                     const std::vector<bool>& assigned) override {
    writer_.Insert(values, assigned);
  }

  void ReplaceRecord(std::span<const Value> values, const std::vector<bool>& assigned) override {
    // Setting a key to the value it has would still rewrite its index entry.
    written_ = assigned;
    bool moves = false;
    for (const std::vector<Term>& index : layout_.indexes) {
      for (const Term& term : index) {
        if (values[term.field] == record()[term.field]) written_[term.field] = false;
        moves |= written_[term.field];
      }
    }
    if (moves) RememberPlace();
    writer_.Replace(key_, values, written_);
    if (moves) PassOver(key_);
  }

  void EraseRecord() override { writer_.Erase(key_); }

  // What is read ahead holds a lock only while a batch is read.
  void Park() override { stream_.Reset(); }

  void PassOver(const RecordKey& key) override {
    if (walk_ != Walk::kBegun && (walk_ != Walk::kStreaming || key[0].integer() > last_rowid_))
      return;
    passed_over_.insert(key);
    if (passed_over_.size() > kMostKeysPassedOver) ListRest();
  }

  const std::vector<Term>& order() const { return index_ ? index_->order() : layout_.key; }

  template <class... Pieces>
  Statement Prepare(fmt::format_string<const Pieces&...> form, const Pieces&... pieces) {
    return {session_.connection(), fmt::format(form, pieces...)};
  }

  void Load(const Statement& row) {
    const int fields = static_cast<int>(record().size());
    for (int i = 0; i < fields; ++i) row.Read(i, record()[i], layout_.def.fields[i].type);
    for (int i = 0; i < std::ssize(key_); ++i) row.Read(fields + i, key_[i]);
  }

  bool BeginWalkAt(Statement* row) {
    if (!row) return Arrive(false);
    const ScopeExit reset([&] { row->Reset(); });
    Load(*row);
    walk_ = layout_.has_rowid && !index_ ? Walk::kStreaming : Walk::kBegun;
    streamed_rowid_ = key_[0].integer();
    last_rowid_ = kHighestRowid;
    streamed_ = 0;
    return Arrive(true);
  }

  void EndWalk() {
    ahead_.reset();
    Park();
    walk_ = Walk::kOver;
    place_.clear();
    passed_over_.clear();
    list_.reset();
    whole_list_revision_.reset();
  }

  // The records after one rowid, up to another.
  std::string StreamText() const {
    return fmt::format("{0} WHERE {1} > ? AND {1} <= ? ORDER BY {1}", SelectRecords(layout_),
                       KeyColumns(layout_));
  }

  bool StepStream() {
    if (ahead_ && state_.writes != ahead_writes_) ahead_.reset();
    if (ahead_) return TakeAhead(*ahead_);
    if (!stream_) stream_ = Statement(session_.connection(), StreamText());
    if (!stream_.IsUnderWay()) {
      session_.BeforeLookUp();
      stream_.Bind(0, Value(streamed_rowid_));
      stream_.Bind(1, Value(last_rowid_));
    }
    if (!stream_.Step()) return false;
    Load(stream_);
    streamed_rowid_ = key_[0].integer();
    if (++streamed_ < kRecordsWithoutLock) Park();
    if (streamed_ == kRecordsWithoutLock) BeginReadingAhead();
    return true;
  }

  // Another connection sees the table as this one does only while nothing of it waits for a commit.
  void BeginReadingAhead() {
    if (state_.writes != state_.committed_writes) return;
    std::unique_ptr<Connection> reader = session_.OpenReader();
    if (!reader) return;
    std::vector<FieldType> types;
    for (const FieldDef& field : layout_.def.fields) types.push_back(field.type);
    ahead_.emplace(std::move(reader), StreamText(), std::move(types), key_.size(), streamed_rowid_,
                   last_rowid_);
    ahead_writes_ = state_.writes;
    Park();
  }

  // What failed is read again by the cursor itself, should the caller try again.
  bool TakeAhead(RowsAhead& ahead) {
    RowsAhead::Row& row = ahead.Next();
    if (row.error) {
      const std::exception_ptr error = row.error;
      ahead_.reset();
      std::rethrow_exception(error);
    }
    if (!row.found) {
      ahead_.reset();
      return false;
    }
    record().swap(row.fields);
    key_.swap(row.key);
    streamed_rowid_ = key_[0].integer();
    ++streamed_;
    return true;
  }

  bool StepList() {
    if (!list_) return false;
    RowSpool& list = *list_;
    while (next_row_ < list.size()) {
      if (VisitListed(list)) return true;
    }
    return false;
  }

  // False for a record that is gone.
  bool VisitListed(RowSpool& list) {
    list.Read(next_row_, wanted_);
    Statement* row = FindWanted();
    ++next_row_;
    if (!row) return false;
    const ScopeExit reset([&] { row->Reset(); });
    Load(*row);
    return true;
  }

  Statement* FindWanted() {
    if (!by_key_) by_key_ = Prepare("{} WHERE {}", SelectRecords(layout_), KeyEquals(layout_));
    session_.BeforeLookUp();
    by_key_.Bind(0, wanted_);
    return by_key_.Step() ? &by_key_ : nullptr;
  }

  // Notes where the walk stands, before an edit takes its record somewhere else.
  void RememberPlace() {
    if (walk_ != Walk::kBegun || !place_.empty()) return;
    for (const Term& term : std::span(order()).first(order().size() - key_.size())) {
      place_.push_back(writer_.Stored(term.field, record()[term.field]));
    }
    place_.insert(place_.end(), key_.begin(), key_.end());
  }

  void ListRest() {
    ahead_.reset();
    if (walk_ == Walk::kStreaming) {
      List(KeyColumns(layout_) + " > ? AND " + KeyColumns(layout_) + " <= ?",
           {streamed_rowid_, last_rowid_});
    } else {
      RememberPlace();
      passed_over_.insert(key_);
      List(Follows(order()), place_);
    }
  }

  RowSpool& ListAll() {
    EndWalk();
    RowSpool& list = List("1", {});
    whole_list_revision_ = state_.revision;
    return list;
  }

  RowSpool& List(const std::string& condition, const std::vector<Value>& parameters) {
    Park();
    Statement keys(session_.connection(),
                   fmt::format("SELECT {} FROM {} WHERE {} {}", KeyColumns(layout_), layout_.name,
                               condition, OrderBy(order())),
                   parameters);
    RowSpool list;
    while (keys.Step()) {
      for (int i = 0; i < std::ssize(wanted_); ++i) keys.Read(i, wanted_[i]);
      list.Append(wanted_);
    }
    next_row_ = 0;
    walk_ = Walk::kListed;
    return list_.emplace(std::move(list));
  }

  Session& session_;
  const Layout layout_;
  TableState& state_;
  RecordWriter writer_;
  std::vector<bool> written_;
  std::map<size_t, IndexSeeker> seekers_;
  IndexSeeker* index_ = nullptr;

  RecordKey key_;  // of the current record
  RecordKey wanted_ = key_;
  Statement by_key_;
  mutable RowSpool marked_keys_;  // by bookmark, in a table without rowids

  Walk walk_ = Walk::kOver;
  std::set<RecordKey, KeyOrder> passed_over_;
  // While streaming.
  Statement stream_;
  int64_t streamed_ = 0;
  int64_t streamed_rowid_ = 0;
  int64_t last_rowid_ = kHighestRowid;
  std::optional<RowsAhead> ahead_;
  int64_t ahead_writes_ = 0;  // of the table when the reading ahead began
  // Once begun: a value for each term of the order.
  std::vector<Value> place_;
  // Once listed.
  std::optional<RowSpool> list_;
  int64_t next_row_ = 0;
  std::optional<int64_t> whole_list_revision_;
};

}  // namespace

std::unique_ptr<Table> OpenSqliteTable(Session& session, Layout layout) {
  return std::make_unique<SqliteTable>(session, std::move(layout));
}

}  // namespace qv::db
