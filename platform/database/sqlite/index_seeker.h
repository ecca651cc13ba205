// Finds records through one index of a SQLite table, with statements that stay prepared.

#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

#include "platform/database/sqlite/connection.h"
#include "platform/database/sqlite/layout.h"
#include "platform/database/table.h"

namespace qv::db {

// The connection and the layout must outlive it.
class IndexSeeker {
 public:
  IndexSeeker(Connection& connection, const Layout& layout, size_t index);

  // The index's terms, and then the key's, which order the records that the index holds as equal.
  const std::vector<Term>& order() const { return order_; }

  // The statement that stands on the record, with the columns of SelectRecords; the caller resets
  // it. Null when there is no such record.
  Statement* Find(std::span<const Value> keys);

 private:
  void TakeKey(size_t position, const Value& key);
  bool MayBeSpeltOtherwise(size_t position) const;
  Statement* FindExactly();
  Statement* FindSpeltOtherwise(size_t position);
  std::vector<Value> StoredSpellings(size_t position);
  std::vector<Value> StoredCases(size_t position);
  std::string Equalities(size_t count) const;

  Connection& connection_;
  const Layout& layout_;
  const std::vector<Term>& terms_;
  std::vector<Term> order_;
  std::vector<Value> keys_;
  std::array<Statement, kMaxSeekKeys + 1> finders_;  // by the number of keys
  std::array<Statement, kMaxSeekKeys> probes_;       // by the position of the key
};

}  // namespace qv::db
