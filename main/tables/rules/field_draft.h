// One source field while the Field Properties dialog edits it, or a new calculated field. The
// library changes only with Save.

#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "main/common/host_events.h"
#include "main/library/alias_expression.h"
#include "main/library/library.h"

namespace qv {

inline constexpr std::string_view kIfBlank = "{IFBLANK}";
inline constexpr std::string_view kIncrementNextMarker = "{INCREMENTNEXT()}";

// "<None>" and an empty text mean no date conversion.
bool IsDateOrder(std::string_view order);
// DATE() and TIME() give the value themselves, which the value box then shows in braces.
bool IsDateOrTimeFunction(std::string_view function);

class FieldDraft {
 public:
  // A new calculated field of the table, or of the primary source for a destination table.
  FieldDraft(Library& library, const TableRow& table);
  // A stored source field.
  FieldDraft(Library& library, const FieldRow& field);

  bool is_new() const { return is_new_; }
  const TableRow& table() const { return table_; }
  // Whether the user may write its expression: a calculated field that does not increment.
  bool HasOpenExpression() const;

  // The name of its data type as its driver calls it.
  std::string TypeName() const;
  // The functions of the library, less those that the host does not offer.
  std::vector<std::string> OfferedFunctions(HostEvents& host, std::string_view shown) const;

  // Each answers what is wrong, if anything is; the message is empty when the host refused.
  std::optional<Refusal> CheckFunction(HostEvents& host, std::string_view function) const;
  std::optional<Refusal> CheckDateOrders() const;
  // Trims the alias, and ends a calculated field's in "()".
  std::optional<Refusal> TakeAlias(std::string_view typed);
  // An empty text stores nothing; a marker such as {INCREMENTNEXT()} is stored as it is.
  std::optional<Refusal> TakeExpression(std::string_view shown);

  // Condition sets that are made while the field is edited belong to it alone.
  void TakeConditions(std::string condition_id);
  // All or nothing. A set that was made and is not the field's any longer is deleted.
  void Save();
  // Deletes the sets that were made.
  void Discard();

  FieldRow row;

 private:
  std::string TableAliases() const;
  void DeleteMadeConditions(std::string_view except);

  Library& library_;
  const TableRow table_;
  const bool is_new_;
  const std::string stored_condition_id_;
  std::vector<std::string> made_condition_ids_;
};

}  // namespace qv
