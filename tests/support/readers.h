// What independent readers make of the files that a run wrote, one text for a file.

#pragma once

#include <string>

namespace qv::test {

// Each record of a dBASE table as dbfread gives it, a line each; empty when there is no file.
std::string DbfRecordsOf(const std::string& file);
// The rows of a workbook's first sheet as xlrd gives them, as one list.
std::string SheetRowsOf(const std::string& file);

}  // namespace qv::test
