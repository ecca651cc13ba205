// Writes a setup into a library, as the editor would.

#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "main/library/library.h"

namespace qv::test {

// The rows for the usual tables; change what differs before adding one.
TableRow TextTable(const Path& file);  // comma delimited, quoted, with a names line
TableRow DatabaseTable(std::string database, std::string name, std::string connect = "");

// Every call is stored at once. A table's alias is its name unless its row has another.
class SetupBuilder {
 public:
  SetupBuilder(Library& library, std::string name, std::string transfer_type = "I");

  const std::string& id() const { return id_; }

  // The first source is the primary one.
  TableRow AddSource(TableRow table, const std::vector<db::FieldDef>& fields);
  TableRow AddDestination(TableRow table, const std::vector<db::FieldDef>& fields);
  FieldRow AddCalculated(const TableRow& source, std::string alias, std::string expression);
  FieldRow Field(const TableRow& table, std::string_view alias) const;

  void Link(const TableRow& source, std::string_view field, const TableRow& destination,
            std::string_view destination_field);
  void LinkSameNames(const TableRow& source, const TableRow& destination);

  // For "U" and "L", `keys` pairs the aliases of the driving and the related table's key fields.
  RelationRow Relate(const TableRow& driving, const TableRow& related, std::string update_type,
                     const std::vector<std::pair<std::string, std::string>>& keys = {},
                     std::string index = "PrimaryKey");

  // Sets options of a source field, and its must_format.
  void Format(const TableRow& source, std::string_view field,
              const std::function<void(FieldRow&)>& options);
  void ChangeHeader(const std::function<void(SetupRow&)>& change);

  // A condition of one term against a literal. Answers its id.
  std::string AddCondition(const TableRow& table, std::string_view field, std::string comparison,
                           std::string literal);

 private:
  TableRow AddTable(TableRow table, const std::vector<db::FieldDef>& fields);

  Library& library_;
  std::string id_;
};

}  // namespace qv::test
