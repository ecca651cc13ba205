/*
 * Collects records in memory as the rows of a one-page worksheet and writes the whole file on
 * closing. Columns are declared first; opening then fixes them and writes their names as row 0.
 * After that, values are set one by one in a pending record, which is moved to the page as a row.
 * A value that its column's type cannot hold exactly is kept as text, and the caller is told what
 * a text lost. Nothing reaches the file unless qv_closefiles is called, since destruction does not
 * write.
 */
#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "platform/system/encoding.h"
#include "platform/system/error.h"
#include "platform/system/file.h"
#include "platform/system/number.h"
#include "platform/system/text.h"
#include "platform/worksheets/conversion.h"
#include "platform/worksheets/excel/excel.h"
#include "platform/worksheets/lotus/lotus.h"
#include "platform/worksheets/lotus3/lotus3.h"
#include "platform/worksheets/workbook.h"

namespace qv::wks {

struct OutputFormat {
  FileType type;
  // Includes the row of names, so 8192 rows hold 8191 records.
  int rows;
  size_t longest_text;
  const CodePage& (*code_page)();  // none where a text is Unicode
  std::string (*write)(const Workbook&);
};

namespace {

// Binds the version at compile time, so that WriteLotus fits the one-argument write pointer of
// OutputFormat.
template <LotusVersion kVersion>
std::string WriteAs(const Workbook& book) {
  return WriteLotus(book, kVersion);
}

// The limit of 254 for kQuattro keeps a text within the one-byte count that WriteLotus puts before
// it.
constexpr OutputFormat kFormats[] = {
    {FileType::kExcel, kMostRows, 32767, nullptr, WriteExcel},
    {FileType::kLotus, 8192, 239, CodePage::Windows1252, WriteAs<LotusVersion::kWk1>},
    {FileType::kLotus3, 8192, 511, Lotus3CodePage, WriteLotus3},
    {FileType::kQuattro, 8192, 254, CodePage::Windows1252, WriteAs<LotusVersion::kWq1>},
    {FileType::kSymphony, 8192, 239, CodePage::Windows1252, WriteAs<LotusVersion::kWr1>},
};

// The reference is to the static table, so a State can keep it for as long as it lives.
const OutputFormat& FormatOf(FileType type) {
  const auto found = std::ranges::find(kFormats, type, &OutputFormat::type);
  if (found == std::end(kFormats)) throw Error(kIllegalCall, "There is no such kind of worksheet.");
  return *found;
}

// Where a text is bytes, control characters end it or switch its character set.
bool IsControl(char c) {
  return static_cast<uint8_t>(c) < ' ' && c != '\t' && c != '\n' && c != '\r';
}

// Tells whether a text is too long or has characters the format cannot hold, and if so what is
// stored instead. With kLotus, a text of 300 characters is cut to 239.
Loss LossOf(const OutputFormat& format, std::string_view text) {
  // The size in bytes is never below the number of characters, so a short text passes without
  // being counted.
  Loss loss = {
      .too_long = text.size() > format.longest_text && Length(text) > format.longest_text,
      .characters = format.code_page != nullptr &&
                    (std::ranges::any_of(text, IsControl) || !format.code_page().CanEncode(text)),
  };
  if (loss) loss.stored = Left(text, format.longest_text);
  if (loss.characters) {
    std::ranges::replace_if(loss.stored, IsControl, '?');
    // Going through the code page and back makes stored show what a reader of the file will see.
    loss.stored = format.code_page().Decode(format.code_page().Encode(loss.stored));
  }
  return loss;
}

// The number that a cell can hold with all the value's digits.
std::optional<double> ExactNumber(const Value& value) {
  if (value.kind() == Value::Kind::kReal) {
    return std::isfinite(value.real()) ? std::optional(value.real()) : std::nullopt;
  }
  std::optional<int64_t> whole;
  if (value.kind() == Value::Kind::kInteger) whole = value.integer();
  if (value.IsText()) whole = ParseInteger(value.text());
  // Up to 2^53 every whole number has its own double; 2^53 + 1 would be rounded to a neighbour, so
  // it is refused here and ends up as text.
  constexpr int64_t kLargestExact = int64_t{1} << 53;
  if (whole && (*whole > kLargestExact || *whole < -kLargestExact)) return std::nullopt;
  if (whole) return static_cast<double>(*whole);
  if (!value.IsText()) return std::nullopt;

  // A text with many digits counts as a number only if the number prints back as the same text, so
  // that no digit is dropped unnoticed.
  const bool many_digits = std::ranges::count_if(value.text(), IsDigit) > kMostDecimals;
  const std::optional<double> number = ParseNumber(value.text());
  if (number && many_digits && NumberText(*number) != Trim(value.text())) return std::nullopt;
  return number;
}

std::optional<DateTime> StorableDate(const Value& value) {
  std::optional<DateTime> date;
  if (value.IsDate()) date = value.date();
  if (value.IsText()) date = ParseDate(value.text());
  // A date without a serial number cannot be a date cell, so the caller stores it as text.
  return date && SerialOf(*date) ? date : std::nullopt;
}

// A number with more decimals than its column is shown with all of them.
NumberFormat FormatFor(double number, int decimals) {
  const double scale = std::pow(10, decimals);
  if (std::round(number * scale) / scale != number) return {};
  return {NumberFormat::Kind::kFixed, static_cast<uint8_t>(decimals)};
}

NumberFormat FormatFor(DateTime date) {
  return {date.DatePart() == DateTime() ? NumberFormat::Kind::kTime : NumberFormat::Kind::kDate};
}

// A number or a date that is wider than its column is not shown at all.
int ColumnWidth(const Variable& variable) {
  constexpr int kWidest = 72;
  constexpr int kForNumbers = 12;
  constexpr int kForDates = 19;
  const int least = variable.type == VarType::kDate      ? kForDates
                    : variable.type == VarType::kNumeric ? kForNumbers
                                                         : 1;
  return std::clamp(variable.width, least, kWidest);
}

// So that a run does not learn at its end what it could have known at its start.
void CheckCanBeMade(const Path& file) {
  const std::string located = Locate(file);
  if (IsDirectory(file)) throw SystemError(EISDIR, located);
  // Making an entry in a folder takes the rights to write and to search it, so the folder is
  // tested and not the file.
  if (access(Path(located).Parent().text().c_str(), W_OK | X_OK) != 0)
    throw SystemError(errno, located);
}

}  // namespace

// The columns, the page being built and the pending record. Once the names are written, variables,
// widths and record have one entry for each column, at the same index.
struct Output::State {
  Page& page() { return book.PageAt(0); }

  Loss SetText(int column, std::string_view text) {
    // An empty text makes no cell, and loses nothing.
    if (text.empty()) return {};
    Loss loss = LossOf(format, text);
    // Row 0 is provisional: qv_WriteRecord sets the real one.
    record[column] = MakeCell(0, column, book.AddText(loss ? loss.stored : text));
    return loss;
  }

  void RequireOpen() const {
    if (file.empty()) throw Error(kIllegalCall, "The worksheet is not open for output.");
  }

  const OutputFormat& format;
  std::vector<Variable> variables;
  Path file;  // empty unless it is open
  // A worksheet is written whole when it is closed, so two runs that wrote it at once would each
  // put their records in place of the other's.
  NameLock lock;
  Workbook book;
  std::vector<std::optional<Cell>> record;
  int next_row = 0;
};

Output::Output(std::unique_ptr<State> state) : state_(std::move(state)) {}
// The moves and the destructor are defined here because unique_ptr needs the complete State to
// delete it.
Output::Output(Output&&) noexcept = default;
Output& Output::operator=(Output&&) noexcept = default;
Output::~Output() = default;

Output Output::qv_initUserdict(FileType type) {
  return Output(std::make_unique<State>(FormatOf(type)));
}

void Output::qv_AddUserVar(Variable variable) {
  // Opening has already written row 0, so a column added now would have no name and no place in
  // record.
  if (state_->next_row > 0) throw Error(kIllegalCall, "The worksheet's names have been written.");
  if (std::ssize(state_->variables) == kMostColumns) {
    throw Error(kSheetFull,
                fmt::format("The worksheet has no column for the field {}: it holds {}.",
                            variable.name, kMostColumns));
  }
  variable.decimals = std::clamp(variable.decimals, 0, kMostDecimals);
  state_->page().widths.push_back(ColumnWidth(variable));
  state_->variables.push_back(std::move(variable));
}

void Output::QV_OpenOutFile(const Path& file) {
  // This and the lock come before any change to the page, so a failure in either leaves the rows
  // as they were.
  CheckCanBeMade(file);
  state_->lock = NameLock(file);
  state_->file = file;
  state_->page().cells.clear();
  state_->next_row = 0;
  state_->record.assign(state_->variables.size(), std::nullopt);
  for (int column = 0; const Variable& variable : state_->variables) {
    state_->SetText(column++, variable.name);
  }
  // The names take row 0, so the first record goes to row 1. The file has to be set by now, as
  // qv_WriteRecord requires it.
  qv_WriteRecord();
}

Loss Output::qv_SetVarAnyFromStr(int variable, const Value& value) {
  state_->RequireOpen();
  // at() throws for an index out of range, which also covers the unchecked variables[variable]
  // below.
  std::optional<Cell>& cell = state_->record.at(variable);
  // Clearing first means that a missing or blank value leaves the cell empty, even if it was set
  // before in this record.
  cell.reset();
  if (value.IsMissing()) return {};

  const Variable& column = state_->variables[variable];
  if (column.type != VarType::kText && value.IsText() && IsBlank(value.text())) return {};
  if (column.type == VarType::kNumeric) {
    if (const auto number = ExactNumber(value)) {
      cell = MakeCell(0, variable, *number, FormatFor(*number, column.decimals));
    }
  } else if (column.type == VarType::kDate) {
    if (const auto date = StorableDate(value))
      cell = MakeCell(0, variable, *date, FormatFor(*date));
  }
  // Without a cell here, the column is a text one or the value did not fit its type; either way it
  // is stored as text.
  if (cell) return {};
  if (value.IsText()) return state_->SetText(variable, value.text());
  return state_->SetText(variable, DecodeText(value.ToText()));
}

void Output::qv_WriteRecord() {
  state_->RequireOpen();
  if (state_->next_row == state_->format.rows) {
    throw Error(kSheetFull, fmt::format("The worksheet is full: it holds {} records.",
                                        state_->format.rows - 1));
  }
  std::deque<Cell>& cells = state_->page().cells;
  // Going through the columns in order keeps the cells sorted by row and column, as WriteLotus3
  // needs for its formats. Each slot is emptied, so that no value carries over to the next record.
  for (std::optional<Cell>& cell : state_->record) {
    if (!cell) continue;
    cell->row = state_->next_row;
    cells.push_back(*cell);
    cell.reset();
  }
  ++state_->next_row;
}

// Does nothing if no file is open, so a second call has no effect. The file and the lock are let
// go only after the write: if it throws, the worksheet stays open and the call can be repeated.
void Output::qv_closefiles() {
  if (state_->file.empty()) return;
  ReplaceFile(state_->file, state_->format.write(state_->book));
  state_->file = {};
  state_->lock = NameLock();
}

}  // namespace qv::wks
