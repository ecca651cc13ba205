// A block of a worksheet that is being read.

#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "main/tables/table/transfer_table.h"
#include "main/tables/worksheets/worksheet_input.h"
#include "platform/worksheets/conversion.h"

namespace qv {

// Each field reads the column of its name, wherever that stands; one that the sheet lacks is not
// among the fields. Numbers and dates come as such, never as text.
class WorksheetReader final : public TransferTable {
 public:
  // Without a header the fields are the sheet's own.
  WorksheetReader(const TableDescription& description, FieldHeader header, WorksheetInput sheet);

  const Value& dvFv(int field) const override;
  int64_t dvRecordCount() override;

 private:
  void Rewind() override { input().qv_InitReadOnly(); }
  bool dvReadRecord() override;
  void CloseFile() override { input_.reset(); }

  // Open from the start until CloseFile, after which the table refuses to be read (RequireOpen).
  // NOLINTNEXTLINE(bugprone-unchecked-optional-access)
  wks::Input& input() { return *input_; }

  std::optional<wks::Input> input_;
  std::vector<int> variables_;  // for each field
  std::vector<Value> values_;
};

}  // namespace qv
