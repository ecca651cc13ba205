// The data types and sizes that one driver offers, under the driver's own names.

#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "main/library/library.h"
#include "main/tables/structure/structure_row.h"

namespace qv {

class DriverTypes {
 public:
  DriverTypes() = default;
  DriverTypes(const Library& library, const TableRow& table);

  std::vector<std::string> TypeNames() const;
  // None for a type whose size the user types.
  std::vector<std::string> SizeNames(std::string_view type_name) const;
  // Null when the driver has no such thing.
  const DataTypeRow* FindType(std::string_view type_name) const;
  const DataTypeRow* FindSize(std::string_view type_name, std::string_view size_name) const;

  // Gives the row the names of its type and size; false when the driver has nothing like them.
  bool Describe(StructureRow& row) const;
  // What the user is told then.
  std::string MissingTypeText(const StructureRow& row) const;

 private:
  const DataTypeRow* Closest(const StructureRow& row) const;

  std::string driver_;
  std::string conversion_;
  bool text_file_ = false;
  std::vector<DataTypeRow> types_;  // by name
  std::vector<DataTypeRow> sizes_;  // the smallest first
};

}  // namespace qv
