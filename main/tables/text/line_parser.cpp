#include "main/tables/text/line_parser.h"

namespace qv {
namespace {

// Delimiters and quotes are nearly always one byte, which these two find without a comparison call.
bool StartsWith(std::string_view text, std::string_view mark) {
  return !text.empty() && text[0] == mark[0] && (mark.size() == 1 || text.starts_with(mark));
}

size_t Find(std::string_view text, std::string_view mark, size_t from = 0) {
  return mark.size() == 1 ? text.find(mark[0], from) : text.find(mark, from);
}

}  // namespace

// This runs for each field of each record, where calling the helpers costs more than they do.
[[gnu::flatten]] void LineParser::ReadItem(std::string& item) {
  if (surround_.empty() || !StartsWith(rest_, surround_)) {
    item += TakeUpToDelimiter(0);
    return;
  }
  const size_t size_before = item.size();
  if (ReadSurrounded(item)) return;
  item.resize(size_before);
  ReadStray(item);
}

size_t LineParser::SkipRest() {
  size_t count = 0;
  for (std::string item; !at_end_; ++count, item.clear()) ReadItem(item);
  return count;
}

bool LineParser::ReadSurrounded(std::string& item) {
  std::string_view text = rest_.substr(surround_.size());
  while (true) {
    const size_t quote = Find(text, surround_);
    if (quote == text.npos) return false;
    item += text.substr(0, quote);
    text.remove_prefix(quote + surround_.size());
    if (!StartsWith(text, surround_)) break;
    item += surround_;
    text.remove_prefix(surround_.size());
  }
  text = SkipBlanks(text);
  if (!text.empty() && !StartsWith(text, delimiter_)) return false;
  rest_ = text;
  TakeUpToDelimiter(0);
  return true;
}

// Not every program doubles the quotes within an item. Such an item ends at the first delimiter
// after its second quote, and loses no more than a pair of quotes around it.
[[gnu::noinline]] void LineParser::ReadStray(std::string& item) {
  met_stray_quote_ = true;
  const size_t width = surround_.size();
  const size_t second = Find(rest_, surround_, width);
  // A quote that follows a delimiter opens the next item rather than closing this one.
  const bool closes = second != rest_.npos && !rest_.substr(0, second).ends_with(delimiter_);
  std::string_view text = TakeUpToDelimiter(closes ? second : 0);
  if (text.size() >= 2 * width && text.ends_with(surround_)) {
    text = text.substr(width, text.size() - 2 * width);
  }
  item += text;
}

std::string_view LineParser::TakeUpToDelimiter(size_t from) {
  const size_t end = Find(rest_, delimiter_, from);
  const std::string_view taken = rest_.substr(0, end);
  at_end_ = end == rest_.npos;
  rest_ = at_end_ ? std::string_view() : SkipBlanks(rest_.substr(end + delimiter_.size()));
  return taken;
}

std::string_view LineParser::SkipBlanks(std::string_view text) const {
  while (text.starts_with(' ') && !StartsWith(text, delimiter_)) text.remove_prefix(1);
  return text;
}

std::vector<std::string> SplitLine(std::string_view line, std::string_view delimiter,
                                   std::string_view surround, size_t most) {
  std::vector<std::string> items;
  LineParser parser(line, delimiter, surround);
  while (!parser.AtEnd() && items.size() < most) parser.ReadItem(items.emplace_back());
  return items;
}

}  // namespace qv
