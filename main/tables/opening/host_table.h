// A table whose records a host program supplies, one for each request.

#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "main/common/services.h"
#include "main/tables/table/transfer_table.h"

namespace qv {

// The host also says how many records there are, as the run's gRecordCount. What is written to such
// a table goes nowhere: the host takes the values from the run's events.
class HostTable final : public TransferTable {
 public:
  HostTable(Services& services, const TableDescription& description, FieldHeader header);

  const Value& dvFv(int field) const override;
  int64_t dvRecordCount() override;
  Position position() const override { return {RecordNumber(), requested_}; }
  std::optional<Alteration> dvfvSet(int field, const Value& value) override;

 private:
  void Rewind() override { requested_ = 0; }
  bool JumpTo(const Position& position) override;
  bool dvReadRecord() override;
  bool NoHostToSupply();
  void StartRecord(RecordState) override {}

  Services& services_;
  std::vector<std::string> aliases_;
  std::vector<Value> values_;
  int64_t requested_ = 0;
};

}  // namespace qv
