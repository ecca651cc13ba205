// The defined names of an Excel workbook, as far as they stand for blocks of its own cells.

#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/worksheets/excel/texts.h"
#include "platform/worksheets/records.h"
#include "platform/worksheets/workbook.h"

namespace qv::wks::biff {

// Gathers the records as they come. Sheets are numbered as the file lists them, charts included.
class Names {
 public:
  void AddLinkedBook(const Record& record);
  void AddLinkedSheets(Cursor cursor);
  // Before BIFF5 a name belongs to the sheet in which it stands.
  void Add(const Record& record, RecordReader& following, int version, const TextCoding& coding,
           int sheet);

  // Those of the whole workbook come before those of a single sheet.
  std::vector<NamedRange> Ranges(const std::map<int, int>& page_of_sheet) const;

 private:
  struct Block {
    int sheet;
    CellRange range;
  };
  struct Definition {
    std::string name;
    bool local;
    Block block;
  };

  static std::optional<Block> BlockOfOldFormula(const Record& formula, int sheet);
  static std::optional<Block> BlockOfFormula5(const Record& formula);
  std::optional<Block> BlockOfFormula8(const Record& formula) const;

  std::vector<bool> book_is_own_;
  std::vector<std::optional<int>> sheet_of_link_;
  std::vector<Definition> definitions_;
};

}  // namespace qv::wks::biff
