#include "main/tables/text/text_writer.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <type_traits>
#include <utility>

#include "main/tables/text/implied_decimals.h"
#include "main/tables/text/text_width.h"
#include "platform/system/error.h"
#include "platform/system/number.h"
#include "platform/system/text.h"

namespace qv {
namespace {

constexpr size_t kLongestLine = 65400;

[[noreturn]] void ThrowOverflow(const FieldHeaderEntry& field, std::string_view number) {
  throw Error(kOverflow, fmt::format("Overflow: {} does not fit field '{}'.", number, field.Name));
}

// Into room that has been made for the bytes. A mark of one byte, by far the commonest, is put as
// such rather than copied.
char* Put(char* out, std::string_view bytes) {
  if (bytes.size() == 1) {
    *out = bytes.front();
    return out + 1;
  }
  std::memcpy(out, bytes.data(), bytes.size());
  return out + bytes.size();
}

// The delimiter and the surround character, and the line ends, which a fixed-length line has too.
std::string SpecialBytes(const TableDescription& description) {
  if (description.AsciiFormat == TextFormat::kFixedLength) return "\r\n";
  return description.FieldDelimiter + description.SurroundChar + "\r\n";
}

constexpr ByteSet kLineBreaks("\r\n");

// A mark of one byte is looked for as such, by the library's fastest search.
size_t CountOf(std::string_view text, std::string_view part) {
  size_t count = 0;
  if (part.size() == 1) {
    for (size_t at = text.find(part[0]); at != text.npos; at = text.find(part[0], at + 1)) ++count;
    return count;
  }
  for (size_t at = text.find(part); at != text.npos; at = text.find(part, at + part.size())) {
    ++count;
  }
  return count;
}

// The decimals that a number is written with, and how many of them the file implies.
struct Places {
  int decimals = 0;
  int implied = 0;
};

Places PlacesOf(const FieldHeaderEntry& field, const TableDescription& description) {
  const int implied = description.ImpliedDecimals;
  return {.decimals = field.Decimals > 0 ? field.Decimals : implied, .implied = implied};
}

// A whole number or a finite fraction, with the field's decimals; true when that rounded it.
template <typename Number>
bool AppendNumber(std::string& text, Number number, Places places) {
  bool rounded = false;
  if constexpr (std::is_integral_v<Number>) {
    AppendInteger(text, number);
    if (places.decimals > 0) text.append(".").append(places.decimals, '0');
  } else {
    rounded = AppendFixed(text, number, places.decimals);
  }
  if (places.implied > 0) RemoveImpliedPoint(text, places.implied);
  return rounded;
}

}  // namespace

TextWriter::TextWriter(const TableDescription& description, FieldHeader header)
    : TransferTable(description, LayOutText(std::move(header), description)),
      fixed_(description.AsciiFormat == TextFormat::kFixedLength),
      dates_(description.DateFormat),
      lines_(FilePath(description.location())),
      gHeaderOrder(fields().size()),
      special_(SpecialBytes(description)),
      surrounded_special_(description.SurroundChar + "\r\n"),
      filler_(Contains(description.FieldDelimiter, " ") ? '_' : ' '),
      repair_(lines_.repair()) {
  for (const FieldHeaderEntry& field : fields()) {
    const bool text = field.Type == db::FieldType::kDate || field.Type == db::FieldType::kText ||
                      field.Type == db::FieldType::kMemo;
    const Cell::Kind kind = field.IsNumber() ? Cell::Kind::kNumber
                            : text           ? Cell::Kind::kText
                                             : Cell::Kind::kUnwritable;
    cells_.push_back({.kind = kind, .surrounded = Surrounds(kind)});
  }
  std::iota(gHeaderOrder.begin(), gHeaderOrder.end(), 0);
  std::ranges::stable_sort(gHeaderOrder, {},
                           [this](int field) { return fields()[field].StartPos; });
  if (fixed_) FindRoom();

  numbers_need_look_ =
      std::ranges::any_of(std::string_view("0123456789+-.Ee"),
                          [this](unsigned char byte) { return special_.Contains(byte); });
  writes_numbers_as_formatted_ = !fixed_ && !numbers_need_look_;

  if (description.FirstRowFields && lines_.began_empty()) WriteNamesLine();
}

// A field whose width reaches into the next one's start has only the columns before that: the next
// field would cover the rest, and a number's last digits with it.
void TextWriter::FindRoom() {
  room_.resize(fields().size());
  for (size_t i = 0; i < gHeaderOrder.size(); ++i) {
    const FieldHeaderEntry& field = fields()[gHeaderOrder[i]];
    int room = field.Size;
    for (size_t next = i + 1; next < gHeaderOrder.size(); ++next) {
      if (cells_[gHeaderOrder[next]].kind == Cell::Kind::kUnwritable) continue;
      room = std::min(room, fields()[gHeaderOrder[next]].StartPos - field.StartPos);
      break;
    }
    room_[gHeaderOrder[i]] = room;
  }
}

void TextWriter::StartRecord(RecordState) {
  for (Cell& cell : cells_) {
    cell.text.clear();
    cell.lent = nullptr;
  }
}

// Most texts need neither a change nor a second look, and are then not copied twice, into the cell
// and then into the line, but once. Only a text with a mark to defuse is copied to be changed, and
// a fixed-length line and a code page that may not hold every character change texts apart.
std::optional<Alteration> TextWriter::dvfvLend(int field, const Value& value) {
  Cell& cell = cells_.at(field);
  if (cell.kind != Cell::Kind::kText || !value.IsText() || fixed_ || may_not_fit_) {
    return dvfvSet(field, value);
  }
  const std::string_view text = WithoutEndBlanks(value.text());
  if ((cell.surrounded ? surrounded_special_ : special_).AnyIn(text)) return dvfvSet(field, value);
  cell.Lend(value.text(), text.size());
  return std::nullopt;
}

TextWriter::NumberWriter TextWriter::WritesNumbersAhead(int field) const {
  if (!writes_numbers_as_formatted_ || field < 0 || field >= std::ssize(fields()) ||
      !fields()[field].IsNumber()) {
    return {};
  }
  return
      [places = PlacesOf(fields()[field], description_)](const Value& number, std::string& text) {
        text.clear();
        if (number.kind() == Value::Kind::kInteger)
          return !AppendNumber(text, number.integer(), places);
        if (number.kind() != Value::Kind::kReal || !std::isfinite(number.real())) return false;
        return !AppendNumber(text, number.real(), places);
      };
}

void TextWriter::dvfvLendWrittenNumber(int field, const std::string& text) {
  cells_.at(field).Lend(text, text.size());
}

std::optional<Alteration> TextWriter::dvfvSet(int field, const Value& value) {
  Cell& cell = cells_.at(field);
  if (cell.kind == Cell::Kind::kUnwritable) return std::nullopt;
  cell.lent = nullptr;
  bool rounded = false;
  std::optional<Alteration::Kind> defused;
  if (cell.kind == Cell::Kind::kNumber) {
    rounded = FormatNumber(field, value, cell.text);
    // A formatted number is made of those bytes alone.
    if (numbers_need_look_) defused = Defuse(cell);
  } else {
    FormatText(value, cell.text);
    defused = Defuse(cell);
  }
  const std::optional<Alteration::Kind> fitted =
      may_not_fit_ ? Fit(field, cell.text) : std::nullopt;
  if (fitted || defused) return Alteration{fitted ? *fitted : *defused, cell.text};
  if (rounded) return Alteration{Alteration::Kind::kRounded, cell.text};
  return std::nullopt;
}

// A number that is missing stays so: it is not made a zero. True when the number had more
// decimals than the field. A number that overflows a fixed-length field leaves the text as it was,
// so it is put together apart; in a delimited line it cannot overflow.
bool TextWriter::FormatNumber(int position, const Value& value, std::string& text) {
  const FieldHeaderEntry& field = fields()[position];
  if (value.IsMissing() || (value.IsText() && IsBlank(value.text()))) {
    text.clear();
    return false;
  }

  const Places places = PlacesOf(field, description_);
  std::string& number = fixed_ ? number_ : text;
  bool rounded = false;
  if (value.kind() == Value::Kind::kInteger) {
    number.clear();
    rounded = AppendNumber(number, value.integer(), places);
  } else {
    const double real = value.ToNumber();
    if (!std::isfinite(real)) ThrowOverflow(field, NumberText(real));
    number.clear();
    rounded = AppendNumber(number, real, places);
  }
  if (!fixed_) return rounded;
  if (std::ssize(number_) > room_[position]) ThrowOverflow(field, number_);
  text.swap(number_);
  return rounded;
}

void TextWriter::FormatOther(const Value& value, std::string& text) const {
  text.clear();
  if (value.IsDate()) {
    dates_.AppendTo(text, value.date());
  } else {
    value.AppendTo(text);
  }
  while (text.ends_with(' ')) text.pop_back();
}

std::optional<Alteration::Kind> TextWriter::DefuseMarks(Cell& cell) const {
  const std::string& delimiter = description_.FieldDelimiter;
  const std::string& surround = description_.SurroundChar;
  const bool surrounded = cell.surrounded;
  const char filler = filler_;

  bool changed = kLineBreaks.AnyIn(cell.text);
  if (changed) {
    std::ranges::replace_if(
        cell.text, [](char c) { return c == '\r' || c == '\n'; }, filler);
  }
  if (!fixed_ && !surrounded && Contains(cell.text, delimiter)) {
    cell.text = ReplaceAll(cell.text, delimiter, {&filler, 1});
    changed = true;
  }
  if (surrounded) cell.surrounds = CountOf(cell.text, surround);
  return changed ? std::optional(Alteration::Kind::kHoldsDelimiter) : std::nullopt;
}

std::optional<Alteration::Kind> TextWriter::Fit(int field, std::string& text) {
  std::optional<Alteration::Kind> alteration;
  const CodePage* page = lines_.code_page();
  may_not_fit_ = fixed_ || page;
  if (page && !page->CanEncode(text)) {
    text = page->Decode(page->Encode(text));
    alteration = Alteration::Kind::kCharacterLost;
  }
  if (fixed_ && std::ssize(text) > room_[field] && std::cmp_greater(Length(text), room_[field])) {
    text.resize(Left(text, room_[field]).size());
    alteration = Alteration::Kind::kTooLong;
  }
  return alteration;
}

void TextWriter::WriteNamesLine() {
  std::vector<Cell> names;
  for (const FieldHeaderEntry& field : fields()) {
    names.push_back({.kind = Cell::Kind::kText,
                     .surrounded = Surrounds(Cell::Kind::kText),
                     .text = field.Name});
    Defuse(names.back());
  }
  LineWriter::LineInPlace line(lines_);
  ComposeDelimited(line.text(), names);
  line.Keep();
}

// The line is put together where the writer holds it back, and taken back whole when refused.
void TextWriter::dvWriteExtRec() {
  LineWriter::LineInPlace line(lines_);
  if (fixed_) {
    ComposeFixed();
    line.text() += line_;
  } else {
    ComposeDelimited(line.text(), cells_);
  }
  if (line.line().size() > kLongestLine && Length(line.line()) > kLongestLine) {
    throw Error(kTextTooLong,
                fmt::format("{} byte line length exceeded for file '{}'.  You must create a text "
                            "file with fewer or shorter fields.",
                            kLongestLine, description_.RealName));
  }
  line.Keep();
}

// The room that the cells take is reckoned first, so that each byte is put in its place once.
void TextWriter::ComposeDelimited(std::string& line, std::span<const Cell> cells) const {
  const std::string_view delimiter = description_.FieldDelimiter;
  size_t size = cells.empty() ? 0 : (cells.size() - 1) * delimiter.size();
  for (const Cell& cell : cells) size += ItemSize(cell);
  const size_t start = line.size();
  line.resize(start + size);
  char* out = line.data() + start;
  const std::string_view surround = description_.SurroundChar;
  if (delimiter.size() == 1 && surround.size() == 1) return PutWithOneByteMarks(out, cells);
  for (const Cell& cell : cells) {
    if (&cell != &cells.front()) out = Put(out, delimiter);
    if (!cell.surrounded) {
      out = Put(out, cell.written());
    } else if (cell.surrounds == 0) {
      out = Put(Put(Put(out, surround), cell.written()), surround);
    } else {
      out = PutDoubled(out, cell);
    }
  }
}

// The commonest line, whose delimiter and surround character are one byte each, puts them as such
// rather than as texts of any length.
void TextWriter::PutWithOneByteMarks(char* out, std::span<const Cell> cells) const {
  const char delimiter = description_.FieldDelimiter.front();
  const char surround = description_.SurroundChar.front();
  for (const Cell& cell : cells) {
    if (&cell != &cells.front()) *out++ = delimiter;
    if (!cell.surrounded) {
      out = Put(out, cell.written());
    } else if (cell.surrounds == 0) {
      *out++ = surround;
      out = Put(out, cell.written());
      *out++ = surround;
    } else {
      out = PutDoubled(out, cell);
    }
  }
}

// A surround character inside a value is doubled.
size_t TextWriter::ItemSize(const Cell& cell) const {
  const size_t size = cell.written().size();
  if (!cell.surrounded) return size;
  return size + (2 + cell.surrounds) * description_.SurroundChar.size();
}

char* TextWriter::PutDoubled(char* out, const Cell& cell) const {
  const std::string_view surround = description_.SurroundChar;
  std::string_view rest = cell.written();
  out = Put(out, surround);
  for (size_t at; (at = rest.find(surround)) != rest.npos;) {
    out = Put(Put(Put(out, rest.substr(0, at)), surround), surround);
    rest.remove_prefix(at + surround.size());
  }
  return Put(Put(out, rest), surround);
}

// Each field stands at its start position, even where that covers what came before it.
void TextWriter::ComposeFixed() {
  line_ = description_.SurroundChar;
  size_t length = Length(line_);
  for (const int field : gHeaderOrder) {
    const Cell& cell = cells_[field];
    if (cell.kind == Cell::Kind::kUnwritable) continue;
    const size_t start = fields()[field].StartPos - 1;
    const size_t width = room_[field];
    if (length > start) {
      line_.resize(Left(line_, start).size());
    } else {
      line_.append(start - length, ' ');
    }
    const size_t padding = width - Length(cell.text);
    if (cell.kind == Cell::Kind::kNumber) {
      line_.append(padding, ' ').append(cell.text);
    } else {
      line_.append(cell.text).append(padding, ' ');
    }
    length = start + width;
  }
  line_ += description_.SurroundChar;
}

void TextWriter::WriteTextLine(std::string_view line) {
  RequireOpen();
  lines_.Write(line);
}

std::optional<std::string> TextWriter::MovedFile() const {
  if (!InUse() || lines_.IsAtItsPath()) return std::nullopt;
  return lines_.name();
}

bool TextWriter::MakeDurable() {
  if (InUse()) lines_.Sync();
  return true;
}

}  // namespace qv
