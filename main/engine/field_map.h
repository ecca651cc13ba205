// A setup's fields as a run sees them, and as a host program reads and changes them.

#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "main/library/library.h"
#include "platform/database/table_def.h"
#include "platform/system/value.h"

namespace qv {

struct DestnFieldEntry {
  std::string TableId;
  std::string TableAlias;
  std::string FieldName;  // in square brackets
  std::string FieldAlias;
  db::FieldType FieldType = db::FieldType::kText;
  int FieldSize = 0;
  bool Excluded = false;
};

struct FieldMapEntry {
  bool IsLinked() const { return !LinkedTableId.empty(); }
  // One field of its table, and no expression.
  bool IsPhysical() const;

  std::string TableAlias;  // in upper case
  std::string TableId;
  std::string FieldName;   // in square brackets, or the expression of a calculated field
  std::string FieldAlias;  // in upper case
  db::FieldType FieldType = db::FieldType::kText;
  int FieldSize = 0;
  bool Calculated = false;

  // Changed only through FieldMap::Relink.
  std::string LinkedTableId;
  std::string LinkedFieldAlias;
  std::string DestnFieldName;
  db::FieldType DestnFieldType = db::FieldType::kNone;
  int DestnFieldSize = 0;
  bool Excluded = false;

  // For the record being transferred. What a host sets during an event is what gets written.
  Value CurrentValue;

  FieldRow options;  // the library's row, for how the value is found and formatted
};

// Positions count from 0: the field numbered n in the library stands at n - 1.
class FieldMap {
 public:
  // Loads both sides of the setup. What makes it unfit to run is shown and throws RunCancelled.
  void FillSrcDestnArrays(const Library& library, std::string_view setup_id);

  // Links a source field to a destination field for the rest of the run, the current record
  // included. The library is not changed.
  void Relink(size_t source, size_t destination);
  // Grows with each Relink, so that what was worked out from the links can be worked out again.
  int revision() const { return revision_; }

  std::vector<FieldMapEntry> gFieldMap;
  std::vector<DestnFieldEntry> gDestnFields;

 private:
  void RefuseUnfedDestinations(const Library& library, std::string_view setup_id) const;

  int revision_ = 0;
};

// The position of the field of that number among `count`. For a number that no field has, the user
// is told that the setup is corrupted and RunCancelled is thrown.
size_t FieldPosition(Services& services, int field_order, size_t count);

}  // namespace qv
