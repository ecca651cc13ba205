// The lists from which the fields of rules are chosen: each table's heading, and then its fields.

#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "main/library/library.h"

namespace qv {

struct ComboField {
  // "Orders->Total", as a rule names the field.
  std::string Reference() const { return TableAlias + "->" + row.field_alias; }

  std::string text;  // of its line in a list; a heading's ends in "..."
  bool is_heading = false;
  std::string TableAlias;
  Side side = Side::kSource;
  FieldRow row;  // a heading's has only the table's id

  friend bool operator==(const ComboField& a, const ComboField& b) {
    return a.is_heading == b.is_heading && a.side == b.side && a.row.table_id == b.row.table_id &&
           a.row.field_alias == b.row.field_alias;
  }
};

using ComboFields = std::vector<ComboField>;

// One side of a setup, as its outline shows it.
ComboFields FieldsFillCombo(Library& library, std::string_view setup_id, Side side);
// The fields that a query can use of a source table, which need not be in the library yet.
ComboFields FieldsFilterFillCombo(const std::string& table_id, const std::string& table_alias,
                                  std::span<const FieldRow> fields);

// Puts a field that the list lacks behind the others of its table.
void IncludeField(ComboFields& list, const ComboField& field);

// The fields that can be compared with one of that type, under their headings: numbers with
// numbers, dates with dates and texts with texts. Nothing can be with a Memo or a Long binary.
ComboFields ComparableFields(const ComboFields& list, db::FieldType type);

std::vector<std::string> LinesOf(const ComboFields& list);

}  // namespace qv
