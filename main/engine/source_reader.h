// The walk over the primary source: its selected records within the setup's record scope.

#pragma once

#include "main/engine/condition.h"
#include "main/engine/field_values.h"
#include "main/engine/run_context.h"
#include "main/tables/table/transfer_table.h"

namespace qv {

class SourceReader : private RecordFilter {
 public:
  enum class Found {
    kRecord,
    kUnreadable,  // a line that could not be read, and that the user has let pass
    kEnd,
  };

  SourceReader(RunContext& run, FieldValues& values, TransferTable& source);
  ~SourceReader() override { source_.SetFilter(nullptr); }

  Found First() { return Move(&TransferTable::dvMoveFirst); }
  // From the first record on to the setup's FromRow.
  Found SkipToFromRow(Found first);
  // The end comes after ToRow records, counted from FromRow, and nothing is read beyond it.
  Found Next();

  // Logs what is odd about the line that the record in hand was read from, and each of its values
  // that could not be read.
  void LogFlaw();

 private:
  bool Accepts(const TransferTable& table) override;
  Found Move(bool (TransferTable::*move)());

  RunContext& run_;
  FieldValues& values_;
  TransferTable& source_;
  Condition selection_;
};

}  // namespace qv
