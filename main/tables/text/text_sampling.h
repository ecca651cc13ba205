// What the lines of a text file show of its layout.

#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "main/common/user.h"
#include "main/tables/table/table_description.h"
#include "platform/system/path.h"

namespace qv {

// What stands in the place of a line too long to be a record where lines or rows are shown.
inline constexpr std::string_view kUnreadableLine = "(This line is too long to be read.)";

// The TEXT.INI key of the format that the file seems to have. None when one of the lines that it
// judges by is too long to be a record, so that the file cannot be read as a table.
std::optional<std::string> DetectTextFormat(const Path& file);

enum class SizesFor {
  // The fields become a structure, or are written to: each must hold the longest value of the
  // whole file, since a size that a sample proposes cuts the longer values further down.
  kStructure,
  // The file is only read. A delimited file's reader takes each value whole, whatever its field's
  // size, so the sizes of its columns are those of their first hundred lines, and a file of any
  // size opens at once. A fixed-length record is cut to its size, so it is measured whole still.
  kReading,
};

// Text fields "Field1", "Field2", ..., each as wide as its longest value. The user is told when
// there are more than can be used.
FieldHeader GuessFields(User& user, const TableDescription& table, SizesFor purpose);

// The items of the first line of a delimited file whose description says that it holds the names.
// None for a fixed-length file, one without names, and an empty or missing one.
std::optional<std::vector<std::string>> ReadNamesLine(const TableDescription& table);

// No further than to `most`. A line too long to be read counts as one.
int CountLines(const Path& file, int most);

// For a preview: `count` lines from that line on, counted from 1, each ending with CR LF, and at
// most 32000 characters in all. Empty when the file is missing or ends before that line. A line too
// long to be read is shown as `kUnreadableLine`.
std::string ReadPreviewLines(const Path& file, int count, int start_line);

}  // namespace qv
