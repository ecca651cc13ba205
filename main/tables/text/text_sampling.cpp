#include "main/tables/text/text_sampling.h"

#include <fmt/format.h>

#include <algorithm>
#include <climits>
#include <optional>
#include <string_view>
#include <vector>

#include "main/common/tokens.h"
#include "main/tables/text/line_parser.h"
#include "platform/system/error.h"
#include "platform/system/file.h"
#include "platform/system/line_reader.h"
#include "platform/system/text.h"

namespace qv {
namespace {

constexpr int kLinesForFormat = 10;
constexpr int kLinesForReadingSizes = 100;
constexpr int kEveryLine = INT_MAX;
constexpr size_t kMostFields = 1200;
constexpr int kUnknownWidth = 30;
constexpr size_t kLongestRecord = 64 << 10;
constexpr size_t kLongestPreview = 32000;

struct Candidate {
  std::string_view separator;  // without one, the lines' lengths are compared
  size_t least;
  std::string_view key;
};

constexpr Candidate kCandidates[] = {
    {"\",", 1, "COMMADELIMITED"}, {",", 2, "COMMADELIMITED"}, {"\t", 1, "TABDELIMITED"},
    {";", 1, "DELIMITED(;)"},     {"", 1, "FIXEDLENGTH"},
};

template <class Action>
void ForFirstLines(const Path& file, int count, Action use) {
  LineReader lines(file);
  for (; count > 0; --count) {
    const auto line = lines.Next();
    if (!line) return;
    use(*line);
  }
}

// The reader passes over a line too long to be a record as it throws, so that what follows it can
// still be shown.
std::optional<std::string_view> NextOrUnreadable(LineReader& lines) {
  try {
    return lines.Next();
  } catch (const Error& error) {
    if (error.number() != kTextTooLong) throw;
    return kUnreadableLine;
  }
}

// A line too long to be a record is read as none, and so has no size to give.
template <class Action>
void ForRecordLines(const Path& file, int count, Action use) {
  LineReader lines(file);
  for (; count > 0; --count) {
    std::optional<std::string_view> line;
    try {
      line = lines.Next();
    } catch (const Error& error) {
      if (error.number() != kTextTooLong) throw;
      continue;
    }
    if (!line) return;
    use(*line);
  }
}

// One line agrees with nothing, so it suits no candidate.
bool Suits(const Candidate& candidate, const std::vector<std::string>& lines) {
  const auto measure = [&](std::string_view line) {
    return candidate.separator.empty() ? Length(line) : SubstrCount(line, candidate.separator);
  };
  if (lines.size() < 2) return false;
  const size_t first = measure(lines.front());
  return first >= candidate.least &&
         std::ranges::all_of(lines, [&](std::string_view line) { return measure(line) == first; });
}

// A fixed-length record's one field cuts every line to its size, so the size is always measured
// over the whole file.
std::vector<size_t> MeasureRecord(const Path& file) {
  size_t longest = 1;
  ForRecordLines(file, kEveryLine,
                 [&](std::string_view line) { longest = std::max(longest, Length(line)); });
  return {longest};
}

// The first line says how many columns there are; one more than can be used shows too many. This
// runs over every line of files of any size, so it keeps one item and no list of them.
std::vector<size_t> MeasureColumns(const Path& file, const TableDescription& table, int count) {
  std::vector<size_t> widths;
  bool first = true;
  std::string item;
  ForRecordLines(file, count, [&](std::string_view line) {
    LineParser parser(line, table.FieldDelimiter, table.SurroundChar);
    const size_t most = first ? kMostFields + 1 : widths.size();
    for (size_t i = 0; i < most && !parser.AtEnd(); ++i) {
      item.clear();
      parser.ReadItem(item);
      const size_t length = Length(item);
      if (first) {
        widths.push_back(length);
      } else {
        widths[i] = std::max(widths[i], length);
      }
    }
    first = false;
  });
  if (widths.empty()) widths.resize(1);
  return widths;
}

}  // namespace

std::optional<std::string> DetectTextFormat(const Path& file) {
  std::vector<std::string> lines;
  try {
    ForFirstLines(file, kLinesForFormat, [&](std::string_view line) {
      if (Length(line) >= kLongestRecord) throw Error(kTextTooLong, "Out of string space");
      lines.emplace_back(line);
    });
  } catch (const Error& error) {
    if (error.number() != kTextTooLong) throw;
    return std::nullopt;
  }
  for (const Candidate& candidate : kCandidates) {
    if (Suits(candidate, lines)) return std::string(candidate.key);
  }
  return "COMMADELIMITED";
}

FieldHeader GuessFields(User& user, const TableDescription& table, SizesFor purpose) {
  const Path file = FilePath(table.location());
  const int lines = purpose == SizesFor::kStructure ? kEveryLine : kLinesForReadingSizes;
  std::vector<size_t> widths = table.AsciiFormat == TextFormat::kFixedLength
                                   ? MeasureRecord(file)
                                   : MeasureColumns(file, table, lines);
  if (widths.size() > kMostFields) {
    user.ShowMessage(fmt::format("Only first {} fields will be used.", kMostFields),
                     Icon::kExclamation, "Field Limit Exceeded");
    widths.resize(kMostFields);
  }
  FieldHeader fields;
  for (const size_t width : widths) {
    const std::string name = fmt::format("Field{}", fields.size() + 1);
    fields.push_back(
        {.Name = name, .Alias = name, .Size = width > 0 ? static_cast<int>(width) : kUnknownWidth});
  }
  return fields;
}

std::optional<std::vector<std::string>> ReadNamesLine(const TableDescription& table) {
  const Path file = FilePath(table.location());
  if (!table.FirstRowFields || table.AsciiFormat == TextFormat::kFixedLength || !IsFile(file)) {
    return std::nullopt;
  }
  std::optional<std::vector<std::string>> names;
  ForFirstLines(file, 1, [&](std::string_view line) {
    names = SplitLine(line, table.FieldDelimiter, table.SurroundChar, kMostFields);
  });
  return names;
}

int CountLines(const Path& file, int most) {
  int count = 0;
  LineReader lines(file);
  for (; count < most && !lines.AtEnd(); ++count) NextOrUnreadable(lines);
  return count;
}

std::string ReadPreviewLines(const Path& file, int count, int start_line) {
  if (!IsFile(file)) return "";
  LineReader lines(file);
  for (int line = 1; line < start_line && !lines.AtEnd(); ++line) NextOrUnreadable(lines);
  if (start_line > 1 && lines.AtEnd()) return "";

  std::string preview;
  for (; count > 0 && Length(preview) < kLongestPreview; --count) {
    preview.append(NextOrUnreadable(lines).value_or("")).append("\r\n");
  }
  return std::string(Left(preview, kLongestPreview));
}

}  // namespace qv
