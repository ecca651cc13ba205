/*
 * Opens a table's worksheet, narrows it to the block the table describes, and reads which
 * variables that block holds. OpenWksInput runs the steps in order: the connect string is checked,
 * the file opened, page, blanks and range set, and only then the variables read, since they depend
 * on the block. Failures of the worksheet library end as a message or report to the user and an
 * Abandoned exception.
 */
#include "main/tables/worksheets/worksheet_input.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "platform/database/table_kinds.h"
#include "platform/system/file.h"
#include "platform/system/text.h"
#include "platform/worksheets/cell_range.h"

namespace qv {
namespace {

constexpr int kTextWidth = 255;

// Rows are counted from the first that holds a cell, as the grid in which a range is picked does.
wks::CellRange ChooseRange(User& user, std::string_view text, int start_row) {
  // The caller has trimmed the text, so one of blanks alone also means the whole sheet.
  if (text.empty() || text == "*") return wks::kWholeSheet;
  wks::CellRange range = wks::ParseCellRange(text);
  // A negative bound abandons the opening, while the range that is too small, below, only falls
  // back to the whole sheet.
  if (std::min({range.first_row, range.first_column, range.last_row, range.last_column}) < 0) {
    user.ShowMessage(
        "Invalid worksheet range specified.  Remember: Rows & columns must be greater than zero.",
        Icon::kExclamation, "Error");
    throw Abandoned();
  }
  if (range.first_row == range.last_row || range.first_column == range.last_column) {
    user.ShowMessage(
        "Worksheet range must contain at least two columns and two rows.  Range will be ignored.",
        Icon::kExclamation, "Error");
    return wks::kWholeSheet;
  }
  // Moves the rows from the grid's count to the sheet's: with a start row of 3, rows 0 to 9 become
  // 3 to 12. Columns are not shifted.
  range.first_row += start_row;
  range.last_row += start_row;
  return range;
}

void ChooseBlock(User& user, const TableDescription& table, wks::Input& input) {
  if (table.WksPage > 0) input.qv_SetWksPage(table.WksPage);
  // Blanks are dropped only if WksSkipBlanks is set and WksUseNullCols is not.
  const bool keep_blanks = table.WksUseNullCols || !table.WksSkipBlanks;
  input.qv_Setwksusenullcol(keep_blanks);
  input.qv_SetWksRetNullRows(keep_blanks);
  input.qv_SetWksMinStrWidth(kTextWidth);
  if (table.WksUseNullCols) input.ReturnNamesRow();

  // A named range takes precedence, and WksRange is then not even parsed.
  if (!table.WksRangeName.empty()) {
    input.qv_setWksRangeWithName(table.WksRangeName);
  } else {
    input.qv_SetWksRange(ChooseRange(user, Trim(table.WksRange), input.qv_Getwksstartrow()));
  }
}

// Whatever is neither numeric nor a date is read as text.
db::FieldType FieldTypeOf(wks::VarType type) {
  if (type == wks::VarType::kNumeric) return db::FieldType::kDouble;
  return type == wks::VarType::kDate ? db::FieldType::kDate : db::FieldType::kText;
}

FieldHeader ReadVariables(wks::Input& input) {
  FieldHeader variables;
  // QV_ReadDict gives the number of variables, and the loop then asks for each by its index from
  // 0.
  const int count = input.QV_ReadDict();
  for (int variable = 0; variable < count; ++variable) {
    const std::string& name = input.qv_copyvarname(variable);
    variables.push_back({.Name = name,
                         .Alias = name,
                         .Type = FieldTypeOf(input.QV_GetVarType(variable)),
                         .Size = input.qv_getvarprintWidth(variable),
                         .Decimals = input.QV_GetVarNDec(variable)});
  }
  return variables;
}

}  // namespace

std::optional<wks::FileType> WorksheetType(User& user, std::string_view connect) {
  const db::TableKind& kind = db::KindOf(connect);
  if (kind.holds_cells) return static_cast<wks::FileType>(kind.sheet_type);
  user.ShowMessage(fmt::format("Unknown ST External file type: {}", connect), Icon::kExclamation,
                   "Error");
  return std::nullopt;
}

Error WithFileName(const Error& error, const TableDescription& table) {
  // Keeps the error number, so that the cause can still be told from it.
  return Error(error.number(),
               fmt::format("{} (File: {})", error.what(), ShownPath(FilePath(table.location()))));
}

WorksheetInput OpenWksInput(Services& services, const TableDescription& table) {
  // Called for its check and its notice; the type itself is not needed here.
  if (!WorksheetType(services.user, table.Connect)) throw Abandoned();
  try {
    wks::Input input = wks::Input::qv_openinputfile(FilePath(table.location()));
    ChooseBlock(services.user, table, input);
    FieldHeader variables = ReadVariables(input);
    return {std::move(input), std::move(variables)};
  } catch (const Error& error) {
    // An empty block gets a plain request to choose another, without the file name that other
    // errors carry.
    if (error.number() == wks::kNoCellsFound) {
      services.user.ShowMessage("Range or sheet is empty.  Please select another.",
                                Icon::kExclamation);
    } else {
      services.ReportError("OpenWksInput", WithFileName(error, table));
    }
    throw Abandoned();
  }
}

}  // namespace qv
