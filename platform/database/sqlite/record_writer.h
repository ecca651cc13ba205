// Writes the records of one SQLite table, with statements that stay prepared.

#pragma once

#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/database/sqlite/connection.h"
#include "platform/database/sqlite/layout.h"
#include "platform/database/sqlite/session.h"

namespace qv::db {

// The session and the layout must outlive it. It tells the table's cursors what they must pass
// over.
class RecordWriter {
 public:
  RecordWriter(Session& session, const Layout& layout);

  // Binds each value where it lies, so that none is copied before SQLite builds the row.
  void Insert(std::span<const Value* const> values, const std::vector<bool>& assigned);
  // Writes the assigned fields only, and gives `key` its new value. Throws kRecordDeleted.
  void Replace(RecordKey& key, std::span<const Value> values, const std::vector<bool>& assigned);
  void Erase(const RecordKey& key);

  // The value as the column holds it.
  const Value& Stored(int field, const Value& value) const;

 private:
  // One statement for each choice of columns that has been written.
  struct Statements {
    std::unordered_map<std::string, Statement> by_choice;
    const std::string* last_choice = nullptr;
    Statement* last = nullptr;
  };

  Statement& Prepared(Statements& statements, std::string (RecordWriter::*text)() const);
  std::string InsertText() const;
  std::string UpdateText() const;
  bool ChangesKey() const;
  template <class Values>
  int BindChosen(Statement& statement, const Values& values) const;
  void Run(Statement& statement, RecordKey& key);
  template <class Values>
  void RefuseNullKey(const Values& values) const;
  std::optional<int64_t> UnusedRowid();

  Session& session_;
  const Layout& layout_;
  TableState& state_;
  std::string choice_;  // a flag for each field that is written, and a last one for the rowid
  Statements inserts_;
  Statements updates_;
  Statement erase_;
  RecordKey added_;
  const Value one_ = 1;
};

}  // namespace qv::db
