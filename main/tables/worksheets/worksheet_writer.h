// A worksheet that is being written.

#pragma once

#include <cstdint>
#include <optional>

#include "main/common/services.h"
#include "main/tables/table/transfer_table.h"
#include "platform/worksheets/conversion.h"

namespace qv {

// The file takes the place of any that is there, complete, when it is closed; one that was given no
// record leaves what is there alone.
class WorksheetWriter final : public TransferTable {
 public:
  // After telling the user of a failure it throws Abandoned.
  WorksheetWriter(Services& services, const TableDescription& description, FieldHeader header,
                  wks::FileType type);

  const Value& dvFv(int) const override { return NoValue(); }
  int64_t dvRecordCount() override { return 0; }

  std::optional<Alteration> dvfvSet(int field, const Value& value) override;
  bool MakeDurable() override { return !InUse(); }
  bool WriteOut() override { return !InUse(); }

 private:
  void StartRecord(RecordState) override;
  void StoreRecord() override;
  void CloseFile() override;

  wks::Output output_;
  bool holds_records_ = false;
};

}  // namespace qv
