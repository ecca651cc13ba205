/*
 * Turns defined names into named ranges, keeping those whose formula is a single fixed reference
 * to cells of one sheet of the workbook itself. The linked books must be added before the linked
 * sheets, and these before the BIFF8 names, because each step looks up the one before by position.
 * Add reads a name and picks the formula layout by version. Ranges is called last, when the page
 * of each sheet is known.
 */
#include "platform/worksheets/excel/names.h"

#include <array>
#include <string_view>
#include <utility>

namespace qv::wks::biff {
namespace {

constexpr uint16_t kHiddenName = 0x01;
constexpr uint16_t kBuiltInName = 0x20;
constexpr uint16_t kOwnBook = 0x0401;
// In a column of BIFF8 or a row of the others: the reference moves with the cell that uses it.
constexpr uint16_t kRelative = 0xC000;

constexpr std::array<std::string_view, 8> kBuiltInNames = {
    "Consolidate_Area", "Auto_Open", "Auto_Close", "Extract",
    "Database",         "Criteria",  "Print_Area", "Print_Titles",
};

// The tokens of a formula, without the two bits that give their class.
enum Token {
  kCell = 0x04,
  kArea = 0x05,
  kCellInName = 0x0C,
  kAreaInName = 0x0D,
  kCellOfSheet = 0x1A,
  kAreaOfSheet = 0x1B,
};

// The size must match exactly, so that the reference is the whole formula and not the start of a
// longer one. The class bits make a first byte of 0x24, 0x44 or 0x64 a kCell, while 0x04 itself is
// refused.
bool Is(const Record& formula, Token token, size_t size) {
  return formula.data.size() == size && formula.Byte(0) > 0x1F && (formula.Byte(0) & 0x1F) == token;
}

// An area holds two row words and then two column bytes; a cell holds one of each and becomes a
// block whose ends are the same.
std::optional<CellRange> OldRange(const Record& formula, size_t at, bool area) {
  const CellRange range = area ? CellRange{formula.Word(at), formula.Byte(at + 4),
                                           formula.Word(at + 2), formula.Byte(at + 5)}
                               : CellRange{formula.Word(at), formula.Byte(at + 2), formula.Word(at),
                                           formula.Byte(at + 2)};
  // Joining both rows with "or" finds the flag in either of them.
  if ((range.first_row | range.last_row) & kRelative) return std::nullopt;
  return range;
}

std::string BuiltInName(const std::string& code) {
  // A built-in name is stored as a single character that serves as an index into the table; a
  // longer one is kept as it is, and an index past the table gives an empty name.
  if (code.size() != 1) return code;
  const auto number = static_cast<uint8_t>(code[0]);
  return number < kBuiltInNames.size() ? std::string(kBuiltInNames[number]) : "";
}

}  // namespace

void Names::AddLinkedBook(const Record& record) {
  book_is_own_.push_back(record.data.size() == 4 && record.Word(2) == kOwnBook);
}

void Names::AddLinkedSheets(Cursor cursor) {
  for (size_t count = cursor.Number(2); count > 0; --count) {
    const size_t book = cursor.Number(2);
    const size_t first = cursor.Number(2);
    const size_t last = cursor.Number(2);
    const bool one_own_sheet = book < book_is_own_.size() && book_is_own_[book] && first == last;
    // A link that cannot be used still takes its place, since formulas refer to links by their
    // position.
    sheet_of_link_.push_back(one_own_sheet ? std::optional<int>(first) : std::nullopt);
  }
}

void Names::Add(const Record& record, RecordReader& following, int version,
                const TextCoding& coding, int sheet) {
  // The record of BIFF2 has no such flags, and its formula size is a byte instead of a word.
  const uint16_t flags = version == 2 ? 0 : record.Word(0);
  if (flags & kHiddenName) return;
  const size_t formula_size = version == 2 ? record.Byte(4) : record.Word(4);
  // The text of the name begins after a fixed part whose length depends on the version, and the
  // formula follows the text directly. The name must therefore be read first, to bring the cursor
  // to the formula.
  Cursor cursor(record.From(version == 2 ? 5 : version < 5 ? 6 : 14), following);
  std::string name = coding.Read(cursor, record.Byte(3));
  if (flags & kBuiltInName) name = BuiltInName(name);
  if (formula_size == 0) return;

  const Record formula = {.data = cursor.Piece(formula_size)};
  const std::optional<Block> block = version == 8   ? BlockOfFormula8(formula)
                                     : version == 5 ? BlockOfFormula5(formula)
                                                    : BlockOfOldFormula(formula, sheet);
  // From BIFF5 on, a word other than 0 at offset 8 ties the name to one sheet. Names of older
  // versions are never marked local here.
  if (block) definitions_.push_back({std::move(name), version >= 5 && record.Word(8) != 0, *block});
}

std::optional<Names::Block> Names::BlockOfOldFormula(const Record& formula, int sheet) {
  const bool area = Is(formula, kArea, 7) || Is(formula, kAreaInName, 7);
  if (!area && !Is(formula, kCell, 4) && !Is(formula, kCellInName, 4)) return std::nullopt;
  const std::optional<CellRange> range = OldRange(formula, 1, area);
  if (!range) return std::nullopt;
  return Block{sheet, *range};
}

std::optional<Names::Block> Names::BlockOfFormula5(const Record& formula) {
  const bool area = Is(formula, kAreaOfSheet, 21);
  if (!area && !Is(formula, kCellOfSheet, 18)) return std::nullopt;
  // A negative number at offset 1 means the workbook itself, and the words at 11 and 13 are the
  // first and last sheet. A name that spans several sheets has no single block.
  const bool one_own_sheet = formula.At<int16_t>(1) < 0 && formula.Word(11) == formula.Word(13);
  const std::optional<CellRange> range = OldRange(formula, 15, area);
  if (!one_own_sheet || !range) return std::nullopt;
  return Block{formula.Word(11), *range};
}

std::optional<Names::Block> Names::BlockOfFormula8(const Record& formula) const {
  const bool area = Is(formula, kAreaOfSheet, 11);
  if (!area && !Is(formula, kCellOfSheet, 7)) return std::nullopt;
  const size_t link = formula.Word(1);
  if (link >= sheet_of_link_.size()) return std::nullopt;
  const std::optional<int> sheet = sheet_of_link_[link];
  if (!sheet) return std::nullopt;
  // Both rows come before both columns in the record, whereas CellRange wants row and column in
  // turn.
  const CellRange range =
      area ? CellRange{formula.Word(3), formula.Word(7), formula.Word(5), formula.Word(9)}
           : CellRange{formula.Word(3), formula.Word(5), formula.Word(3), formula.Word(5)};
  if ((range.first_column | range.last_column) & kRelative) return std::nullopt;
  return Block{*sheet, range};
}

std::vector<NamedRange> Names::Ranges(const std::map<int, int>& page_of_sheet) const {
  std::vector<NamedRange> ranges;
  // Two passes put the names of the whole workbook first and keep the order of the file within
  // each group.
  for (const bool local : {false, true}) {
    for (const Definition& definition : definitions_) {
      const auto page = page_of_sheet.find(definition.block.sheet);
      // A sheet that did not become a page has no entry in the map, and its names are dropped.
      if (definition.local != local || page == page_of_sheet.end()) continue;
      ranges.push_back({definition.name, page->second, definition.block.range});
    }
  }
  return ranges;
}

}  // namespace qv::wks::biff
