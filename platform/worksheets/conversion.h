// The conversion library: a worksheet file read or written as a table, whose columns are called
// variables. Pages, ranges and variables are counted from 0. Every failure throws an Error, whose
// text leaves it to the caller to name the file. Any number of inputs and outputs may be open.

#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/system/path.h"
#include "platform/system/value.h"
#include "platform/worksheets/cell_range.h"

namespace qv::wks {

enum class FileType {
  kLotus = 0,      // written as WK1
  kLotus3 = 1,     // WK3
  kExcel = 7,      // BIFF8
  kQuattro = 11,   // WQ1
  kSymphony = 15,  // WR1
};

enum class VarType { kNumeric = 1, kText = 2, kDate = 4 };

// A number as a worksheet program shows it: to 15 significant digits. The digits beyond are the
// noise of binary fractions that a sum or a product leaves: 475.49399999999997 is shown, and meant,
// as 475.494. This is for showing only: a cell is read with every digit it holds.
std::string ShownNumber(double number);

// A damaged, encrypted or foreign file is kInvalidFileFormat.
inline constexpr int kNoCellsFound = 40601;  // "No cells found": the page or range is empty
inline constexpr int kNoSuchRange = 40602;   // nor such a page
inline constexpr int kSheetFull = 40603;     // a record or a field beyond the last row or column

// A workbook that is being read. It is read whole when it is opened and holds no file open.
// Choose the page, the block and the options, then call QV_ReadDict, then read the records.
class Input {
 public:
  // The format is known by the content, whatever the file is called.
  static Input qv_openinputfile(const Path& file);

  Input(Input&&) noexcept;
  Input& operator=(Input&&) noexcept;
  ~Input();

  // There is at least one page. Only names that stand for one block of cells are listed.
  int qv_GetWksNPages() const;
  const std::string& qv_GetWksPageName(int page) const;
  int qv_GetWksNRanges() const;
  const std::string& qv_GetWksRangeName(int range) const;

  // At first the whole of page 0 is chosen. A name is found without regard to case, and brings its
  // own page. Opposite corners may come in either order.
  void qv_SetWksPage(int page);
  void qv_setWksRangeWithName(std::string_view name);
  void qv_SetWksRange(const CellRange& range);

  // Whether blank columns of the block are variables (a whole sheet begins at column A), and
  // blank rows between its first and its last filled row are records. At first neither is.
  void qv_Setwksusenullcol(bool use);
  void qv_SetWksRetNullRows(bool use);
  // The least width that a text variable reports.
  void qv_SetWksMinStrWidth(int width);
  // Makes the names row the first record, for showing a sheet row by row as it is.
  void ReturnNamesRow();

  // The first row of the page that holds a cell, from 0.
  int qv_Getwksstartrow() const;
  // Whether the first filled row of the block holds names: all its cells are text. If not, or
  // where a name is blank, a variable is called by its column letters. No two names are alike.
  bool qv_GetWksNameStat() const;

  // Finds the variables of the block, goes before its first record and answers how many variables
  // there are. Throws kNoCellsFound. A column is numeric or date only if all its cells are.
  int QV_ReadDict();
  const std::string& qv_copyvarname(int variable) const;
  VarType QV_GetVarType(int variable) const;
  int QV_GetVarNDec(int variable) const;
  // At most 255. A longer text is still handed out whole.
  int qv_getvarprintWidth(int variable) const;
  int64_t qv_GetNCases() const;

  // Goes back before the first record.
  void qv_InitReadOnly();
  // False at the end of the data.
  bool qv_readRecord();
  // A real number, a text or a date, as the variable's type says; empty for a blank cell. A
  // formula that failed gives the text that its sheet shows, such as "#DIV/0!", in any column.
  void qv_CopyVarDataStr(int variable, Value& value) const;

 private:
  struct State;

  explicit Input(std::unique_ptr<State> state);

  std::unique_ptr<State> state_;
};

// What a cell could not hold of a text. The rest is written, and the caller logs the loss.
struct Loss {
  bool too_long = false;    // cut to the longest text that the format has
  bool characters = false;  // those that the format lacks became "?"
  std::string stored;       // given only when something was lost

  explicit operator bool() const { return too_long || characters; }
};

struct Variable {
  std::string name;
  VarType type = VarType::kText;
  int width = 0;     // of the column as it is shown; it cuts no text
  int decimals = 0;  // shown at least; no number is rounded
};

// A worksheet that is being written: a row of names, then a row for each record. The file appears,
// or replaces the one that is there, complete and only when qv_closefiles succeeds; an output that
// is dropped before that leaves nothing behind.
class Output {
 public:
  // Begins an empty dictionary.
  static Output qv_initUserdict(FileType type);

  Output(Output&&) noexcept;
  Output& operator=(Output&&) noexcept;
  ~Output();

  // Adds the next variable, before the file is opened. Throws kSheetFull.
  void qv_AddUserVar(Variable variable);
  // Throws when the file could not be made there, and kPermissionDenied while another copy of the
  // program writes it. The file is the run's until it is closed or the output is let go.
  void QV_OpenOutFile(const Path& file);

  // Gives a variable its value in the next record; a missing value or "" leaves the cell blank.
  // The value is converted to the variable's type where that loses nothing. Otherwise, and for a
  // date before 1900 or a whole number with more digits than a cell has, it is written as text.
  Loss qv_SetVarAnyFromStr(int variable, const Value& value);
  // Writes the record and blanks all variables. Throws kSheetFull; the earlier records still stand.
  void qv_WriteRecord();

  // May be tried again after a failure.
  void qv_closefiles();

 private:
  struct State;

  explicit Output(std::unique_ptr<State> state);

  std::unique_ptr<State> state_;
};

}  // namespace qv::wks
