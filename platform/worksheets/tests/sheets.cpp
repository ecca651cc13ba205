/*
 * Helpers that write rows to a sheet, read a sheet back as rows, and build raw records from
 * fields.
 */
#include "platform/worksheets/tests/sheets.h"

#include <gtest/gtest.h>

#include "platform/system/bytes.h"

namespace qv::test {

Value Date(std::string_view text) { return ParseDate(text).value(); }

wks::Output OpenSheet(wks::FileType type, const std::string& file,
                      const std::vector<wks::Variable>& variables) {
  // The variables have to be known before the file is opened.
  auto output = wks::Output::qv_initUserdict(type);
  for (const wks::Variable& variable : variables) output.qv_AddUserVar(variable);
  output.QV_OpenOutFile(file);
  return output;
}

void WriteSheet(wks::FileType type, const std::string& file,
                const std::vector<wks::Variable>& variables, const Rows& rows) {
  wks::Output output = OpenSheet(type, file, variables);
  for (const Row& row : rows) {
    // The result of setting a value is a loss, which is false when the cell holds the value
    // unchanged.
    for (int i = 0; const Value& value : row) EXPECT_FALSE(output.qv_SetVarAnyFromStr(i++, value));
    output.qv_WriteRecord();
  }
  output.qv_closefiles();
}

Rows ReadTable(wks::Input& input) {
  const int count = input.QV_ReadDict();
  Rows rows(1);
  for (int i = 0; i < count; ++i) rows[0].emplace_back(input.qv_copyvarname(i));
  while (input.qv_readRecord()) {
    // The cells start out as stale, so an empty cell that the copy fails to clear would show up in
    // the comparison.
    Row& row = rows.emplace_back(count, "stale");
    for (int i = 0; i < count; ++i) input.qv_CopyVarDataStr(i, row[i]);
  }
  EXPECT_EQ(input.qv_GetNCases(), std::ssize(rows) - 1);
  return rows;
}

Rows ReadTable(const std::string& file) {
  auto input = wks::Input::qv_openinputfile(file);
  return ReadTable(input);
}

Field::Field(double number) { AppendLe<double>(bytes, number); }

std::string Word(int number) {
  std::string bytes;
  AppendLe<uint16_t>(bytes, number);
  return bytes;
}

// A record is its type, the size of its data and the data. Type and size are 16-bit words, low
// byte first, so Rec(1) gives 1, 0, 0, 0, and the data may have at most 65535 bytes.
std::string Rec(int type, std::initializer_list<Field> fields) {
  std::string data;
  for (const Field& field : fields) data += field.bytes;
  return Word(type) + Word(data.size()) + data;
}

}  // namespace qv::test
