/*
 * Writes a table's records to a worksheet through a wks::Output. The constructor adds one column
 * for each field and opens the file; then StartRecord blanks a record, dvfvSet fills it,
 * StoreRecord writes it and CloseFile finishes the file. A column's number is its field's number
 * throughout, so the columns must be added in field order.
 */
#include "main/tables/worksheets/worksheet_writer.h"

#include <fmt/format.h>

#include <algorithm>
#include <iterator>
#include <utility>

#include "main/tables/worksheets/worksheet_input.h"
#include "platform/system/text.h"

namespace qv {
namespace {

constexpr int kWidestColumn = 255;

wks::Variable VariableFor(const FieldHeaderEntry& field) {
  // The longer of name and size, plus one, up to the limit: size 10 under a four-letter name gives
  // 11, size 300 gives 255.
  const int width = std::max(static_cast<int>(Length(field.Name)), field.Size) + 1;
  wks::Variable variable = {.name = field.Name, .width = std::min(width, kWidestColumn)};
  if (field.IsNumber()) {
    variable.type = wks::VarType::kNumeric;
    variable.decimals = field.Decimals;
  } else if (field.Type == db::FieldType::kDate) {
    variable.type = wks::VarType::kDate;
  }
  return variable;
}

}  // namespace

WorksheetWriter::WorksheetWriter(Services& services, const TableDescription& description,
                                 FieldHeader header, wks::FileType type)
    : TransferTable(description, LayOut(std::move(header))),

      output_(wks::Output::qv_initUserdict(type)) {
  try {
    for (const FieldHeaderEntry& field : fields()) output_.qv_AddUserVar(VariableFor(field));
  } catch (const Error& error) {
    services.ReportError(
        "dvOpenTable",
        Error(error.number(), fmt::format("AddUserVar() failed. Error: {}", error.what())));
    throw Abandoned();
  }
  try {
    output_.QV_OpenOutFile(FilePath(description.location()));
  } catch (const Error& error) {
    services.ReportError("qvOpenTable", WithFileName(error, description_));
    throw Abandoned();
  }
}

void WorksheetWriter::StartRecord(RecordState) {
  // A field that is not set must not carry over what the record before held.
  for (int field = 0; field < std::ssize(fields()); ++field) {
    output_.qv_SetVarAnyFromStr(field, NoValue());
  }
}

std::optional<Alteration> WorksheetWriter::dvfvSet(int field, const Value& value) {
  RequireOpen();
  const wks::Loss loss = output_.qv_SetVarAnyFromStr(field, value);
  if (!loss) return std::nullopt;
  // When a value is both too long and has lost a character, only the length is reported.
  return Alteration{loss.too_long ? Alteration::Kind::kTooLong : Alteration::Kind::kCharacterLost,
                    loss.stored};
}

void WorksheetWriter::StoreRecord() {
  try {
    output_.qv_WriteRecord();
    // Reached only after a write that succeeded, so a first record that fails does not count.
    holds_records_ = true;
  } catch (const Error& error) {
    throw WithFileName(error, description_);
  }
}

void WorksheetWriter::CloseFile() {
  if (!holds_records_) return;
  try {
    output_.qv_closefiles();
  } catch (const Error& error) {
    throw WithFileName(error, description_);
  }
}

}  // namespace qv
