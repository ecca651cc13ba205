/*
 * Opens a worksheet file of any format it recognises and hands out its columns and records. The
 * file is read whole into a Workbook, the setters gather a choice of page, range and treatment of
 * blanks, and QV_ReadDict() makes a Block from the two. Calls for columns or records go to that
 * Block and throw kIllegalCall until it exists, while those for pages, ranges and the names row
 * need only the workbook and the choice.
 */
#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "platform/system/error.h"
#include "platform/system/file.h"
#include "platform/system/text.h"
#include "platform/worksheets/block.h"
#include "platform/worksheets/conversion.h"
#include "platform/worksheets/excel/excel.h"
#include "platform/worksheets/lotus/lotus.h"
#include "platform/worksheets/lotus3/lotus3.h"
#include "platform/worksheets/workbook.h"

namespace qv::wks {
namespace {

// A foreign file, which may be of any size, is refused before it is read.
Workbook ReadWorkbook(const Path& path) {
  const File file(path, File::Mode::kRead);
  // The formats are told apart by 8 bytes at most; a shorter file gives what it has.
  const std::string head = file.ReadExactly(0, std::min<int64_t>(file.Size(), 8));
  if (IsExcel(head)) return ReadExcel(file.ReadExactly(0, file.Size()));
  if (IsLotus(head)) return ReadLotus(file.ReadExactly(0, file.Size()));
  if (IsLotus3(head)) return ReadLotus3(file.ReadExactly(0, file.Size()));
  ThrowForeign();
}

// Numbers count from 0 but the message counts from 1: number 2 among two pages is reported as page
// 3. Adding 1L does the sum in a long, so that the largest int does not overflow.
template <class Item>
const Item& Numbered(const std::vector<Item>& items, int number, std::string_view what) {
  if (number < 0 || number >= std::ssize(items)) {
    throw Error(kNoSuchRange, fmt::format("The worksheet has no {} {}.", what, number + 1L));
  }
  return items[number];
}

}  // namespace

struct Input::State {
  Block& block() {
    if (!dictionary) throw Error(kIllegalCall, "The worksheet's dictionary has not been read.");
    return *dictionary;
  }
  const Variable& variable(int number) { return Numbered(block().variables(), number, "column"); }

  // Has to stay the first member, since qv_openinputfile() fills State in order and gives the
  // workbook alone.
  const Workbook book;
  BlockChoice choice;
  std::optional<Block> dictionary;
};

Input::Input(std::unique_ptr<State> state) : state_(std::move(state)) {}
// Defaulted here, where State is complete, because unique_ptr must be able to delete it. A move
// passes on the pointer only, so references into the state stay good.
Input::Input(Input&&) noexcept = default;
Input& Input::operator=(Input&&) noexcept = default;
Input::~Input() = default;

Input Input::qv_openinputfile(const Path& file) {
  return Input(std::make_unique<State>(ReadWorkbook(file)));
}

int Input::qv_GetWksNPages() const { return static_cast<int>(std::ssize(state_->book.pages)); }

const std::string& Input::qv_GetWksPageName(int page) const {
  return Numbered(state_->book.pages, page, "page").name;
}

int Input::qv_GetWksNRanges() const { return static_cast<int>(std::ssize(state_->book.names)); }

const std::string& Input::qv_GetWksRangeName(int range) const {
  return Numbered(state_->book.names, range, "range").name;
}

void Input::qv_SetWksPage(int page) {
  // Called for its check alone: a wrong number throws before the choice changes.
  Numbered(state_->book.pages, page, "page");
  state_->choice.page = page;
}

// The first name that matches, in whatever case, sets page and range together. Without a match the
// choice stays as it was.
void Input::qv_setWksRangeWithName(std::string_view name) {
  for (const NamedRange& named : state_->book.names) {
    if (!EqualsNoCase(named.name, name)) continue;
    state_->choice.page = named.page;
    state_->choice.range = named.range;
    return;
  }
  throw Error(kNoSuchRange, fmt::format("The worksheet has no range named {}.", name));
}

void Input::qv_SetWksRange(const CellRange& range) { state_->choice.range = range; }
void Input::qv_Setwksusenullcol(bool use) { state_->choice.blank_columns = use; }
void Input::qv_SetWksRetNullRows(bool use) { state_->choice.blank_rows = use; }
void Input::qv_SetWksMinStrWidth(int width) { state_->choice.least_text_width = width; }
void Input::ReturnNamesRow() { state_->choice.names_as_record = true; }

// An empty page gives 0, just like a page whose first cell is in row 0.
int Input::qv_Getwksstartrow() const {
  const Page& page = state_->book.pages[state_->choice.page];
  return page.cells.empty() ? 0 : page.cells.front().row;
}

bool Input::qv_GetWksNameStat() const { return Block::HasNamesRow(state_->book, state_->choice); }

// Replaces any earlier dictionary, which ends the references to its names. If making the Block
// throws, none is left, and later calls for columns or records throw too.
int Input::QV_ReadDict() {
  return static_cast<int>(
      std::ssize(state_->dictionary.emplace(state_->book, state_->choice).variables()));
}

const std::string& Input::qv_copyvarname(int variable) const {
  return state_->variable(variable).name;
}

VarType Input::QV_GetVarType(int variable) const { return state_->variable(variable).type; }
int Input::QV_GetVarNDec(int variable) const { return state_->variable(variable).decimals; }
int Input::qv_getvarprintWidth(int variable) const { return state_->variable(variable).width; }
int64_t Input::qv_GetNCases() const { return state_->block().record_count(); }

void Input::qv_InitReadOnly() { state_->block().Rewind(); }
bool Input::qv_readRecord() { return state_->block().Next(); }

void Input::qv_CopyVarDataStr(int variable, Value& value) const {
  // The result is not needed; this throws for a wrong number before the Block is asked.
  state_->variable(variable);
  state_->block().Get(variable, value);
}

}  // namespace qv::wks
