/*
 * Each function passes the file's path to a short Python script as an argument, so that it needs
 * no quoting, and returns what the script prints.
 */
#include "tests/support/readers.h"

#include "platform/system/file.h"
#include "tests/support/command.h"

namespace qv::test {

std::string DbfRecordsOf(const std::string& file) {
  // Python starts only when the table is there.
  if (!IsFile(file)) return "";
  return OutputOf({kPython, "-c",
                   "import sys, dbfread\nfor r in dbfread.DBF(sys.argv[1]): print(dict(r))", file});
}

std::string SheetRowsOf(const std::string& file) {
  return OutputOf({kPython, "-c",
                   "import sys, xlrd\n"
                   "s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
                   "print([s.row_values(r) for r in range(s.nrows)])",
                   file});
}

}  // namespace qv::test
