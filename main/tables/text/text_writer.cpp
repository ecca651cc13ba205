#include "main/tables/text/text_writer.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <numeric>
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

// A mark of one byte, by far the commonest, is added as such rather than copied as a text.
void AppendMark(std::string& line, const std::string& mark) {
  if (mark.size() == 1) {
    line.push_back(mark.front());
  } else {
    line += mark;
  }
}

}  // namespace

TextWriter::TextWriter(const TableDescription& description, FieldHeader header)
    : TransferTable(description, LayOutText(std::move(header), description)),
      fixed_(description.AsciiFormat == TextFormat::kFixedLength),
      dates_(description.DateFormat),
      lines_(FilePath(description.location())),
      gHeaderOrder(fields().size()),
      repair_(lines_.repair()) {
  for (const FieldHeaderEntry& field : fields()) {
    const bool text = field.Type == db::FieldType::kDate || field.Type == db::FieldType::kText ||
                      field.Type == db::FieldType::kMemo;
    cells_.push_back({.kind = field.IsNumber() ? Cell::Kind::kNumber
                              : text           ? Cell::Kind::kText
                                               : Cell::Kind::kUnwritable});
  }
  std::iota(gHeaderOrder.begin(), gHeaderOrder.end(), 0);
  std::ranges::stable_sort(gHeaderOrder, {},
                           [this](int field) { return fields()[field].StartPos; });
  if (fixed_) FindRoom();

  const std::string marks = fixed_ ? "" : description.FieldDelimiter + description.SurroundChar;
  for (const unsigned char byte : marks + "\r\n") special_[byte] = true;
  numbers_need_look_ = std::ranges::any_of(std::string_view("0123456789+-.Ee"),
                                           [this](unsigned char byte) { return special_[byte]; });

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
  for (Cell& cell : cells_) cell.text.clear();
}

std::optional<Alteration> TextWriter::dvfvSet(int field, const Value& value) {
  Cell& cell = cells_.at(field);
  if (cell.kind == Cell::Kind::kUnwritable) return std::nullopt;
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
  const std::optional<Alteration::Kind> fitted = Fit(field, cell.text);
  if (fitted || defused) return Alteration{fitted ? *fitted : *defused, cell.text};
  if (rounded) return Alteration{Alteration::Kind::kRounded, cell.text};
  return std::nullopt;
}

// A number that is missing stays so: it is not made a zero. True when the number had more
// decimals than the field.
bool TextWriter::FormatNumber(int position, const Value& value, std::string& text) {
  const FieldHeaderEntry& field = fields()[position];
  if (value.IsMissing() || (value.IsText() && IsBlank(value.text()))) {
    text.clear();
    return false;
  }

  const int implied = description_.ImpliedDecimals;
  const int decimals = field.Decimals > 0 ? field.Decimals : implied;
  number_.clear();
  bool rounded = false;
  if (value.kind() == Value::Kind::kInteger) {
    AppendInteger(number_, value.integer());
    if (decimals > 0) number_.append(".").append(decimals, '0');
  } else {
    const double number = value.ToNumber();
    if (!std::isfinite(number)) ThrowOverflow(field, NumberText(number));
    rounded = AppendFixed(number_, number, decimals);
  }
  if (implied > 0) RemoveImpliedPoint(number_, implied);
  if (fixed_ && std::ssize(number_) > room_[position]) ThrowOverflow(field, number_);
  text.swap(number_);
  return rounded;
}

void TextWriter::FormatText(const Value& value, std::string& text) const {
  text.clear();
  if (value.IsDate()) {
    dates_.AppendTo(text, value.date());
  } else {
    value.AppendTo(text);
  }
  while (text.ends_with(' ')) text.pop_back();
}

// Sees that the value can neither end its line nor shift the columns after it.
std::optional<Alteration::Kind> TextWriter::Defuse(Cell& cell) const {
  cell.holds_surround = false;
  if (std::ranges::none_of(cell.text, [this](unsigned char byte) { return special_[byte]; })) {
    return std::nullopt;
  }
  const std::string& delimiter = description_.FieldDelimiter;
  const std::string& surround = description_.SurroundChar;
  const bool surrounded = cell.kind == Cell::Kind::kText && !surround.empty();
  const char filler = Contains(delimiter, " ") ? '_' : ' ';

  bool changed = false;
  for (char& c : cell.text) {
    if (c != '\r' && c != '\n') continue;
    c = filler;
    changed = true;
  }
  if (!fixed_ && !surrounded && Contains(cell.text, delimiter)) {
    cell.text = ReplaceAll(cell.text, delimiter, {&filler, 1});
    changed = true;
  }
  cell.holds_surround = surrounded && Contains(cell.text, surround);
  return changed ? std::optional(Alteration::Kind::kHoldsDelimiter) : std::nullopt;
}

std::optional<Alteration::Kind> TextWriter::Fit(int field, std::string& text) const {
  std::optional<Alteration::Kind> alteration;
  if (const CodePage* page = lines_.code_page(); page && !page->CanEncode(text)) {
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
  for (const FieldHeaderEntry& field : fields()) {
    if (&field != &fields().front()) line_ += description_.FieldDelimiter;
    Cell name = {.kind = Cell::Kind::kText, .text = field.Name};
    Defuse(name);
    AppendItem(name);
  }
  lines_.Write(line_);
}

void TextWriter::dvWriteExtRec() {
  line_.clear();
  if (fixed_) {
    ComposeFixed();
  } else {
    ComposeDelimited();
  }
  if (line_.size() > kLongestLine && Length(line_) > kLongestLine) {
    throw Error(kTextTooLong,
                fmt::format("{} byte line length exceeded for file '{}'.  You must create a text "
                            "file with fewer or shorter fields.",
                            kLongestLine, description_.RealName));
  }
  lines_.Write(line_);
}

void TextWriter::ComposeDelimited() {
  for (const Cell& cell : cells_) {
    if (&cell != &cells_.front()) AppendMark(line_, description_.FieldDelimiter);
    AppendItem(cell);
  }
}

void TextWriter::AppendItem(const Cell& cell) {
  const std::string& surround = description_.SurroundChar;
  if (cell.kind != Cell::Kind::kText || surround.empty()) {
    line_ += cell.text;
    return;
  }
  std::string_view rest = cell.text;
  AppendMark(line_, surround);
  for (size_t at; cell.holds_surround && (at = rest.find(surround)) != rest.npos;) {
    line_.append(rest.substr(0, at)).append(surround).append(surround);
    rest.remove_prefix(at + surround.size());
  }
  line_.append(rest);
  AppendMark(line_, surround);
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
