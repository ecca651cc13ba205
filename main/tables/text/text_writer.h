// A delimited or fixed-length text file that records are added to, in constant memory.

#pragma once

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "main/tables/table/transfer_table.h"
#include "main/tables/text/line_writer.h"
#include "platform/system/byte_set.h"
#include "platform/system/date_time.h"

namespace qv {

// A file that is new or empty gets its names line when it is opened.
class TextWriter final : public TransferTable {
 public:
  TextWriter(const TableDescription& description, FieldHeader header);

  const Value& dvFv(int) const override { return NoValue(); }
  int64_t dvRecordCount() override { return 0; }

  std::optional<Alteration> dvfvSet(int field, const Value& value) override;
  // A text that a delimited line takes as it is, only without its end blanks, is written from
  // where it lies: the caller keeps it unchanged until the record is written or dropped. Any other
  // value is copied, as dvfvSet does.
  std::optional<Alteration> dvfvLend(int field, const Value& value) override;
  // In a delimited line whose marks hold no byte of a number, a whole number or a fraction that
  // fits the field's decimals is written as it is formatted, with nothing to change or report.
  NumberWriter WritesNumbersAhead(int field) const override;
  void dvfvLendWrittenNumber(int field, const std::string& text) override;
  void WriteTextLine(std::string_view line) override;
  bool MakeDurable() override;
  std::optional<std::string> MovedFile() const override;
  std::optional<std::string> TakeRepair() override { return std::exchange(repair_, {}); }
  bool WriteOut() override { return !InUse() || lines_.WriteOut(); }
  void KeepWrittenOut() override {
    if (InUse()) lines_.KeepWrittenOut();
  }

 private:
  // One field of the record that is being put together.
  struct Cell {
    enum class Kind { kNumber, kText, kUnwritable };

    Kind kind;
    bool surrounded = false;  // a text, in a file with a surround character
    std::string text;
    size_t surrounds = 0;  // how often the surround character is in the text
    // A text that was lent, of which the first `lent_size` bytes are written in place of `text`.
    // A caller that broke its word and shortened it meanwhile gets a line cut short, never bytes
    // from beyond the text.
    const std::string* lent = nullptr;
    size_t lent_size = 0;

    std::string_view written() const {
      if (lent == nullptr) return text;
      return {lent->data(), std::min(lent_size, lent->size())};
    }
    // Writes the first `size` bytes of `whole`, which hold no mark to defuse, in place of `text`.
    void Lend(const std::string& whole, size_t size) {
      text.clear();
      surrounds = 0;
      lent = &whole;
      lent_size = size;
    }
  };

  void StartRecord(RecordState) override;
  void StoreRecord() override { dvWriteExtRec(); }
  void CloseFile() override { lines_.Close(); }

  void FindRoom();
  bool Surrounds(Cell::Kind kind) const {
    return kind == Cell::Kind::kText && !description_.SurroundChar.empty();
  }
  bool FormatNumber(int field, const Value& value, std::string& text);
  // A text is copied without the blanks that end it, rather than copied and then cut.
  void FormatText(const Value& value, std::string& text) const {
    if (!value.IsText()) return FormatOther(value, text);
    text.assign(WithoutEndBlanks(value.text()));
  }
  static std::string_view WithoutEndBlanks(const std::string& text) {
    size_t size = text.size();
    while (size > 0 && text[size - 1] == ' ') --size;
    return {text.data(), size};
  }
  void FormatOther(const Value& value, std::string& text) const;
  // Sees that the value can neither end its line nor shift the columns after it. Most values hold
  // none of the bytes that could, and pass at a glance.
  std::optional<Alteration::Kind> Defuse(Cell& cell) const {
    cell.surrounds = 0;
    if (!special_.AnyIn(cell.text)) return std::nullopt;
    return DefuseMarks(cell);
  }
  std::optional<Alteration::Kind> DefuseMarks(Cell& cell) const;
  std::optional<Alteration::Kind> Fit(int field, std::string& text);

  void WriteNamesLine();
  void dvWriteExtRec();
  void ComposeDelimited(std::string& line, std::span<const Cell> cells) const;
  void PutWithOneByteMarks(char* out, std::span<const Cell> cells) const;
  void ComposeFixed();
  size_t ItemSize(const Cell& cell) const;
  char* PutDoubled(char* out, const Cell& cell) const;

  const bool fixed_;
  const DateMask dates_;
  LineWriter lines_;
  std::vector<Cell> cells_;
  std::vector<int> gHeaderOrder;  // the fields by their start positions
  std::vector<int> room_;         // in a fixed-length line, the width that each field has
  const ByteSet special_;         // the bytes that make a value worth a closer look
  // Of those, the ones that matter in a text between surround characters, where a delimiter is
  // written as it is.
  const ByteSet surrounded_special_;
  bool numbers_need_look_ = false;  // when one of them is a sign, a point, a digit or an E
  // Whether a number is written as it is formatted: not in a fixed-length line, where it may
  // overflow its width, nor where a mark may be among its bytes.
  bool writes_numbers_as_formatted_ = false;
  const char filler_;  // what stands for a mark where no surround character is
  std::string line_;   // a fixed-length line, which is put together apart
  std::string number_;
  std::optional<std::string> repair_;

  // Whether a fixed width or a code page may change a value. Every value is fitted until the first
  // has been, which judges the file's encoding.
  bool may_not_fit_ = true;
};

}  // namespace qv
