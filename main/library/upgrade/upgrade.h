// A library on its way to the current format: what the steps ask of it and do to its tables.

#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "main/library/library_writes.h"
#include "platform/database/table_def.h"

namespace qv::upgrade {

// The first version with aliases of 64 characters.
inline constexpr std::string_view kLongAliasVersion = "1.16";

// What these tables are to have. A column of no type is dropped.
struct Columns {
  std::vector<std::string_view> tables;
  std::vector<db::FieldDef> columns;
};

class Upgrade {
 public:
  explicit Upgrade(Library& library)
      : library(library), major(!FindColumn("qvSourceDetail", "include")) {}

  db::Database& database() const { return *LibraryWrites::Database(library); }

  // Versions compare as text. A library without its row of parameters counts as current.
  bool VersionIsBelow(std::string_view version) const;
  void SetVersion(std::string_view version);

  std::optional<db::FieldDef> FindColumn(std::string_view table, std::string_view column) const;
  // Adds, changes and drops. A text column stays as wide as its longest value.
  void ChangeColumns(const std::vector<Columns>& wanted);

  Library& library;
  // Whether the library dates from before the change that earlier releases cannot read.
  const bool major;
};

}  // namespace qv::upgrade
