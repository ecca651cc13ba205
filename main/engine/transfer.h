// The loop over the records of the primary source.

#pragma once

#include <vector>

#include "main/engine/commits.h"
#include "main/engine/field_transfer.h"
#include "main/engine/field_values.h"
#include "main/engine/record_writer.h"
#include "main/engine/relations.h"
#include "main/engine/run_context.h"
#include "main/engine/source_reader.h"
#include "main/tables/table/transfer_table.h"

namespace qv {

// The constructor works out all that is the same for each record, so that the loop looks nothing up
// and reuses its buffers. Whatever ends the run early throws RunCancelled.
class Transfer {
 public:
  Transfer(RunContext& run, TransferTable& source, Commits& commits);

  // False when the source had no record to transfer.
  bool TransferRecords();

 private:
  // A field that is not transferred, but that a host may ask for.
  struct Onlooker {
    Column column;
    Value* CurrentValue;
  };

  void PlanLinks();
  void CountRecords();
  void FindNextIncrements();

  void TransferRecord();
  void ComputeFields();
  void ComputeFieldsForHost();
  void AskHost();
  void ConvertAndStoreFields();
  void DeleteSourceRecord();
  void ShowProgress();

  RunContext& run_;
  Services& services_;
  TransferTable& source_;
  Commits& commits_;
  FieldValues values_{run_};
  Relations relations_{run_, values_};
  SourceReader reader_{run_, values_, source_};
  RecordWriter writer_{run_};

  const bool disallow_nulls_;
  const bool merges_into_source_;
  std::vector<FieldTransfer> links_;
  std::vector<Onlooker> onlookers_;
  int links_revision_ = 0;
};

}  // namespace qv
