// One relation while it is being edited. The library changes only with Save.

#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "main/library/library.h"
#include "platform/database/table_def.h"

namespace qv {

// The letters are those that the library holds.
enum class RelationType : char {
  kUnknown = ' ',
  kOverwrite = 'O',
  kAppend = 'A',
  kMerge = 'U',
  kLookUp = 'L',
};

class RelationDraft {
 public:
  struct Refusal {
    enum class About { kTarget, kKeys };

    About about;
    std::string message;
  };

  // Both of the relation's tables must be in the library.
  RelationDraft(Library& library, const RelationRow& relation);

  const TableRow& from() const { return from_; }
  const TableRow& to() const { return to_; }

  bool Allows(RelationType wanted) const;
  bool NeedsKeys() const { return type == RelationType::kMerge || type == RelationType::kLookUp; }
  // A server's table is related by one of its fields instead.
  bool UsesIndex() const;
  // Of a text file, a worksheet and a table that does not exist yet there are none.
  void ReadIndexes();
  bool related_exists() const { return related_.has_value(); }
  // Where the stored index is gone, tells the user and takes it and the keys out of the stored row.
  void DropLostIndex();

  // What `target` may be, and the related table's key fields that it stands for.
  std::vector<std::string> Targets() const;
  std::vector<std::string> RelationIndexFields() const;

  // A source field of the setup; of several with that alias, the driving table's.
  std::optional<FieldRow> FindKey(std::string_view alias) const;
  std::vector<std::string> KeyAliases() const;

  std::string RelationDescription() const;

  std::optional<Refusal> Check() const;
  // Also makes the setup an import or an export, as the type demands. All or nothing.
  void Save();

  RelationType type;
  std::vector<FieldRow> keys;  // of the driving table
  std::string target;          // the related table's index, or the alias of its field
  std::string condition_id;

 private:
  // The rows of the index's fields. One that the setup lacks is added to it.
  std::vector<FieldRow> ProvideIndexFields();
  void WriteKeys(RelationRow& relation);
  RelationRow StoredRow() const;

  Library& library_;
  const TableRow from_;
  const TableRow to_;
  std::optional<db::TableDef> related_;
};

}  // namespace qv
