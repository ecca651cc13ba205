// A table as the user picks it.

#pragma once

#include <optional>
#include <string>

#include "platform/database/table_kinds.h"

namespace qv {

// Where a table lies.
struct TableLocation {
  std::string database;  // a file, a directory or a data source, as the driver has it
  std::string connect;   // empty for the engine's own format; "EXT;..." for text and worksheets
  std::string name;      // the real name: with its extension where the table is a file

  const db::TableKind& kind() const { return db::KindOf(connect); }
};

struct TableChoice {
  std::string driver_name;
  TableLocation location;
  std::string text_format;
  bool manual_update = false;
  bool create = false;                // it may be created; in the answer, it is to be
  bool existing_destination = false;  // an export keeps the structure that is there
};

struct TablePrompt {
  enum class Purpose { kSource, kDestination, kDestinationBase, kDictionary };

  Purpose purpose = Purpose::kSource;
  bool importing = false;
  bool keep_file_type = false;  // in a run the driver cannot be changed
  // The source that a new destination is for. It is never deleted to make room for the destination,
  // and the two cannot both be worksheets.
  std::optional<TableLocation> source;
  // Why a run asks, with what to do about it: the answer where nobody is there to choose.
  std::string why_asked;
};

}  // namespace qv
