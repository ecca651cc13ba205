// How a table that is being defined is laid out: the options of a text file and of a worksheet.

#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "main/common/services.h"
#include "main/common/table_choice.h"
#include "main/library/rows.h"

namespace qv {

// Their "-" stands for the date delimiter.
inline constexpr std::string_view kDateFormats[] = {
    "yyyy-mm-dd",  "yyyy-mmm-dd", "dd-mmm-yy", "mm-dd-yy", "mmm-dd-yy",
    "mmm-dd-yyyy", "mm-dd-yyyy",  "yy-mm-dd",  "dd-mm-yy", "dd-mm-yyyy"};

bool IsText(const TableRow& table);
bool IsFixedLength(const TableRow& table);
// How many characters a date takes in the text file.
int DateWidth(const TableRow& table);

// Writes where the table lies into its row.
void Place(TableRow& table, const TableChoice& choice);

// The row of a table that the library does not know. A text file is laid out as its TEXT.INI
// section says, and otherwise as is usual for its format.
TableRow DescribeTable(const TableChoice& choice);
// Copies the options that only a text file or a worksheet has.
void TakeLayout(TableRow& table, const TableRow& model);

// Gives the table the format, with the delimiter and the surround character that go with it.
void FormatChange(TableRow& table, std::string_view format);

// Whether the text names two corners, as "A1:D10" does.
bool IsRangeText(std::string_view range);

struct WorkbookContents {
  std::vector<std::string> sheets;
  std::vector<std::string> range_names;
  bool has_names_row = false;  // of the first sheet
};

// Empty after a failure, of which the user has been told.
WorkbookContents ReadWorkbookContents(Services& services, const TableRow& table);

}  // namespace qv
