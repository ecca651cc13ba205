#include "main/tables/worksheets/worksheet_reader.h"

#include <algorithm>
#include <utility>

namespace qv {
namespace {

// A field that the sheet has lost is left out, so that whoever asks for it is told, as a database
// table would tell. An empty column would pass for a column of empty cells.
FieldHeader FieldsInSheet(FieldHeader header, const FieldHeader& variables) {
  if (header.empty()) return variables;
  std::erase_if(
      header, [&](const FieldHeaderEntry& field) { return !qv::FindField(variables, field.Name); });
  return header;
}

}  // namespace

WorksheetReader::WorksheetReader(const TableDescription& description, FieldHeader header,
                                 WorksheetInput sheet)
    : TransferTable(description, LayOut(FieldsInSheet(std::move(header), sheet.variables))),
      input_(std::move(sheet.input)),
      values_(fields().size()) {
  for (const FieldHeaderEntry& field : fields()) {
    // NOLINTNEXTLINE(bugprone-unchecked-optional-access): the fields are those the sheet has
    variables_.push_back(*qv::FindField(sheet.variables, field.Name));
  }
}

const Value& WorksheetReader::dvFv(int field) const {
  return HasCurrentRecord() ? values_.at(field) : NoValue();
}

int64_t WorksheetReader::dvRecordCount() {
  RequireOpen();
  return input().qv_GetNCases();
}

bool WorksheetReader::dvReadRecord() {
  if (!input().qv_readRecord()) return false;
  for (size_t field = 0; field < values_.size(); ++field) {
    input().qv_CopyVarDataStr(variables_[field], values_[field]);
  }
  return true;
}

}  // namespace qv
