// Rows that a grid can change: those of an engine table, and the library's own lists.

#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "main/tables/browse/row_source.h"
#include "platform/system/error.h"

namespace qv {

// A record as the user saw it. Its number alone could by now be another record's.
struct SeenRow {
  int64_t number = 0;
  ShownRow cells;
};

// What the user has typed into one row and not yet saved.
struct RowDraft {
  std::optional<SeenRow> row;        // none for a new record
  std::map<int, std::string> texts;  // by column; an empty one is a null
};

// A text that its field cannot store as it is.
struct RefusedValue : Error {
  RefusedValue(const Error& error, int column) : Error(error), column(column) {}

  int column;
};

class EditableRows : public RowSource {
 public:
  virtual bool updatable() const = 0;
  // A column that is shown only, whatever the rights.
  virtual bool MayChange(int /*column*/) const { return true; }

  // These throw db::kDataChanged when the row is no longer what the user saw. A failure writes
  // nothing.
  virtual std::string WholeText(const SeenRow& row, int column) = 0;
  virtual void Save(const RowDraft& draft) = 0;
  virtual void Delete(const SeenRow& row) = 0;

 protected:
  using RowSource::RowSource;
};

}  // namespace qv
