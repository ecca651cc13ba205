// The records of a walk in the order of the rowids, read on a thread of their own.

#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "platform/database/sqlite/connection.h"
#include "platform/database/table_def.h"
#include "platform/system/read_ahead.h"
#include "platform/system/value.h"

namespace qv::db {

// Reads the records whose rowids lie after one and up to another, in that order, a few hundred
// ahead of the cursor that takes them, with a connection of its own. That connection sees only what
// is committed, so a cursor takes records from here only while its own connection has written
// nothing to the table that is not committed yet. Between batches it holds no lock, so that a
// commit of the cursor's connection, or of another program, waits no longer than one batch takes to
// read.
//
// Stopped and gone before its connection goes; a failure to read reaches the cursor with the record
// that was to come, and ends the reading.
class RowsAhead {
 public:
  struct Row {
    bool found = false;
    std::vector<Value> fields;
    std::vector<Value> key;
    std::exception_ptr error;
  };

  // `select` gives a column for each of the types, then those of the key, the first of which is
  // the rowid; its two parameters are the rowid after which to read and the last one to read.
  RowsAhead(std::unique_ptr<Connection> reader, const std::string& select,
            std::vector<FieldType> types, size_t key_columns, int64_t after, int64_t last);

  // Good until the next call. Not to be called again after a row that was not found or failed.
  Row& Next() { return rows_.Next(); }

 private:
  ReadAhead<Row>::Filled Fill(Row& row);

  // Owned by the reading thread while it runs, and by the cursor's while it is stopped.
  const std::unique_ptr<Connection> reader_;
  Statement select_;
  const std::vector<FieldType> types_;
  const size_t key_columns_;
  int64_t after_;
  const int64_t last_;

  ReadAhead<Row> rows_;  // stopped first
};

}  // namespace qv::db
