/*
 * Presents a worksheet's records as a table: the constructor matches fields to the sheet's
 * variables by name, dvReadRecord copies each record into values_, and dvFv hands those out by
 * field position.
 */
#include "main/tables/worksheet_reader.h"

#include <utility>

namespace qv {

WorksheetReader::WorksheetReader(const TableDescription& description, FieldHeader header,
                                 WorksheetInput sheet)
    : TransferTable(description, LayOut(header.empty() ? sheet.variables : std::move(header))),
      input_(std::move(sheet.input)),
      values_(fields().size()) {
  // Only the input was moved out of sheet above, so its variables can still be searched here.
  for (const FieldHeaderEntry& field : fields()) {
    variables_.push_back(qv::FindField(sheet.variables, field.Name));
  }
}

const Value& WorksheetReader::dvFv(int field) const {
  return HasCurrentRecord() ? values_.at(field) : NoValue();
}

int64_t WorksheetReader::dvRecordCount() {
  RequireOpen();
  return input_->qv_GetNCases();
}

bool WorksheetReader::dvReadRecord() {
  if (!input_->qv_readRecord()) return false;
  for (size_t field = 0; field < values_.size(); ++field) {
    if (variables_[field]) input_->qv_CopyVarDataStr(*variables_[field], values_[field]);
  }
  return true;
}

}  // namespace qv
