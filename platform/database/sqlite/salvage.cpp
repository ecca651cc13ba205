#include "platform/database/sqlite/salvage.h"

#include <fmt/format.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "platform/database/errors.h"
#include "platform/database/sql/translator.h"
#include "platform/database/sqlite/connection.h"
#include "platform/database/sqlite/page_reader.h"
#include "platform/system/error.h"
#include "platform/system/text.h"

namespace qv::db {
namespace {

// A record of the schema table.
struct Entry {
  bool is_table;
  std::string name;
  int64_t root;
  std::string declaration;
};

std::optional<Entry> AsEntry(const RawRecord& record) {
  const std::vector<Value>& v = record.values;
  const auto is_kind = [&](const char* kind) { return v[0] == Value(kind); };
  if (v.size() != 5 || v[3].kind() != Value::Kind::kInteger ||
      !(is_kind("table") || is_kind("index") || is_kind("view") || is_kind("trigger"))) {
    return std::nullopt;
  }
  return Entry{is_kind("table"), v[1].text(), v[3].integer(), v[4].text()};
}

// Passes over what the damage has made senseless, but not over a failure to write the new file.
bool Attempt(const std::function<void()>& step) {
  try {
    step();
    return true;
  } catch (const Error& error) {
    const int number = error.number();
    if (number == kDiskFull || number == kDiskError || number == kOutOfMemory) throw;
    return false;
  }
}

// Puts records, as they were stored, into one table of the new file.
class Refill {
 public:
  Refill(Connection& fresh, const std::string& table) : fresh_(fresh), table_(SqliteName(table)) {
    has_rowid_ = fresh.Ask("SELECT wr FROM pragma_table_list(?)", {table}) == Value(0);
    // Without rowids the key's columns are stored first. Virtual columns are not stored at all.
    Statement stored(fresh,
                     "SELECT name, hidden FROM pragma_table_xinfo(?) WHERE hidden <> 2 "
                     "ORDER BY iif(? AND pk, pk, 32767), cid",
                     {table, !has_rowid_});
    while (stored.Step())
      columns_.push_back(stored.Integer(1) == 0 ? SqliteName(stored.Text(0)) : "");
  }

  bool CouldOwn(const RawRecord& record) const {
    return has_rowid_ && record.values.size() == columns_.size();
  }

  // A record that is older than some of the columns has fewer values.
  void Add(const RawRecord& record) {
    if (record.values.size() > columns_.size() || record.rowid.has_value() != has_rowid_) return;
    Attempt([&] {
      Statement& insert = InsertOf(record.values.size());
      int parameter = 0;
      for (size_t i = 0; i < record.values.size(); ++i) {
        if (!columns_[i].empty()) insert.Bind(parameter++, record.values[i]);
      }
      if (has_rowid_) insert.Bind(parameter, Value(*record.rowid));
      insert.Step();
    });
  }

 private:
  // The rowid comes last, and so overrules the null that is stored for an INTEGER PRIMARY KEY.
  Statement& InsertOf(size_t values) {
    Statement& insert = inserts_[values];
    if (insert) return insert;
    std::vector<std::string> names(columns_.begin(), columns_.begin() + values);
    std::erase(names, "");
    if (has_rowid_) names.emplace_back("_rowid_");
    return insert = Statement(fresh_, fmt::format("INSERT OR IGNORE INTO {} ({}) VALUES ({})",
                                                  table_, Join(names, ", "), Marks(names.size())));
  }

  Connection& fresh_;
  std::string table_;
  bool has_rowid_ = false;
  std::vector<std::string> columns_;  // empty for one that is computed
  std::map<size_t, Statement> inserts_;
};

class Salvager {
 public:
  Salvager(const std::string& damaged, const std::string& fresh)
      : pages_(damaged), fresh_(fresh, SQLITE_OPEN_READWRITE) {}

  bool Run() {
    fresh_.Run("BEGIN");
    ReadSchema();
    for (const Entry& entry : entries_) {
      if (entry.is_table) CopyTable(entry);
    }
    if (lost_a_table_ || !incomplete_.empty()) {
      pages_.ReadStrayLeaves([&](const RawRecord& record) { Rehome(record); });
    }
    for (const Entry& entry : entries_) {
      if (!entry.is_table) Declare(entry);
    }
    fresh_.Run("COMMIT");
    // Closing would copy the log back too, and say nothing of a disk that failed meanwhile.
    fresh_.Run("PRAGMA wal_checkpoint(TRUNCATE)");
    return fresh_.Ask("SELECT count(*) FROM sqlite_schema") != Value(0);
  }

 private:
  void ReadSchema() {
    const RecordVisitor collect = [&](const RawRecord& record) {
      const std::optional<Entry> entry = AsEntry(record);
      if (entry && std::ranges::count(entries_, entry->name, &Entry::name) == 0) {
        entries_.push_back(*entry);
      }
    };
    if (pages_.ReadTree(1, collect) && !entries_.empty()) return;
    lost_a_table_ = true;
    pages_.ReadStrayLeaves(collect);
    pages_.Carve(1, collect);
  }

  bool Declare(const Entry& entry) {
    return entry.declaration.starts_with("CREATE ") &&
           Attempt([&] { Statement(fresh_, entry.declaration).Step(); });
  }

  void CopyTable(const Entry& entry) {
    if (entry.name.starts_with("sqlite_")) {  // SQLite's own, which it makes anew
      pages_.ReadTree(entry.root, [](const RawRecord&) {});
    } else if (!Declare(entry)) {
      lost_a_table_ = true;
    } else if (Refill table(fresh_, entry.name);
               !pages_.ReadTree(entry.root, [&](const RawRecord& record) { table.Add(record); })) {
      incomplete_.push_back(std::move(table));
    }
  }

  // A stray record is a table's own only when it can be no other's.
  void Rehome(const RawRecord& record) {
    if (AsEntry(record)) return;
    const auto could_own = [&](const Refill& table) { return table.CouldOwn(record); };
    if (!lost_a_table_ && std::ranges::count_if(incomplete_, could_own) == 1) {
      return std::ranges::find_if(incomplete_, could_own)->Add(record);
    }
    Attempt([&] {
      Statement& insert = LostAndFound(record.values.size());
      insert.Bind(0, record.values);
      insert.Step();
    });
  }

  Statement& LostAndFound(size_t fields) {
    Statement& insert = lost_and_found_[fields];
    if (insert) return insert;
    std::vector<std::string> names;
    while (names.size() < fields) names.push_back(fmt::format("field{}", names.size() + 1));
    fresh_.Run(fmt::format("CREATE TABLE IF NOT EXISTS lost_and_found_{} ({})", fields,
                           Join(names, ", ")));
    return insert = Statement(fresh_, fmt::format("INSERT INTO lost_and_found_{} VALUES ({})",
                                                  fields, Marks(fields)));
  }

  PageReader pages_;
  Connection fresh_;
  std::vector<Entry> entries_;
  bool lost_a_table_ = false;
  std::vector<Refill> incomplete_;
  std::map<size_t, Statement> lost_and_found_;
};

}  // namespace

void Salvage(const std::string& damaged, const std::string& fresh) {
  if (!Salvager(damaged, fresh).Run()) throw Corrupted(damaged);
}

}  // namespace qv::db
