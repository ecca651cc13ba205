/*
 * Shows a lookup table of the library as grid rows, and turns the grid's edits into changes of
 * that table. The whole list is held in entries_, read on first need by Entries and dropped by
 * Close. Changing or deleting a row goes first through StandOn, which finds the entry the user
 * saw, and then through Write, which makes the change and reads the list again.
 */
#include "main/tables/browse/lookup_rows.h"

#include <algorithm>
#include <map>
#include <utility>

#include "platform/database/errors.h"

namespace qv {
namespace {

FieldHeader Captioned(const std::vector<db::FieldDef>& fields,
                      const std::vector<std::string>& captions) {
  FieldHeader columns = HeaderOf(db::TableDef{.fields = fields});
  // The shorter of the two lists ends the loop: with three columns and two captions, the third
  // column keeps the alias it came with.
  for (size_t column = 0; column < columns.size() && column < captions.size(); ++column) {
    columns[column].Alias = captions[column];
  }
  return columns;
}

ShownRow Shown(const LookupEntry& entry) {
  ShownRow row;
  for (const Value& value : entry) row.push_back(ShownText(value));
  return row;
}

// As a grid's cell stores it: an empty text is a null.
std::map<int, Value> ValuesOf(const RowDraft& draft) {
  std::map<int, Value> values;
  for (const auto& [column, text] : draft.texts) {
    values.emplace(column, text.empty() ? Value::Null() : Value(text));
  }
  return values;
}

}  // namespace

LookupRows::LookupRows(Library& library, LookupTable table,
                       const std::vector<std::string>& captions)
    : EditableRows(Captioned(LookupColumns(library, table), captions)),
      library_(library),
      table_(table) {}

const std::vector<LookupEntry>& LookupRows::Entries() {
  if (!entries_) {
    entries_ = LookupEntries(library_, table_);
    row_count_ = static_cast<int64_t>(entries_->size());
  }
  return *entries_;
}

std::vector<ShownRow> LookupRows::ReadPage(int64_t page) {
  const std::vector<LookupEntry>& entries = Entries();
  std::vector<ShownRow> rows;
  // Page 1 begins at entry 64; of 70 entries it returns 6, and page 2 begins at 128 and returns
  // none.
  const auto first = static_cast<size_t>(page * kPageRows);
  for (size_t row = first; row < entries.size() && rows.size() < kPageRows; ++row) {
    rows.push_back(Shown(entries[row]));
  }
  return rows;
}

std::string LookupRows::WholeText(const SeenRow& row, int column) {
  return StandOn(row).at(column).ToText();
}

void LookupRows::Save(const RowDraft& draft) {
  const std::map<int, Value> values = ValuesOf(draft);
  if (!draft.row) return Write([&] { AddLookupEntry(library_, table_, values); });
  // A copy, because StandOn returns a reference into entries_, which Write empties.
  const LookupEntry seen = StandOn(*draft.row);
  Write([&] { ChangeLookupEntry(library_, table_, seen, values); });
}

void LookupRows::Delete(const SeenRow& row) {
  const LookupEntry seen = StandOn(row);
  Write([&] { DeleteLookupEntry(library_, table_, seen); });
}

const LookupEntry& LookupRows::StandOn(const SeenRow& row) {
  const std::vector<LookupEntry>& entries = Entries();
  // The number alone is not enough: once an entry before it is gone, the same number stands for
  // the next one, so the shown cells must match too.
  if (row.number >= 0 && std::cmp_less(row.number, entries.size()) &&
      Shown(entries[row.number]) == row.cells) {
    return entries[row.number];
  }
  Close();
  throw Error(db::kDataChanged, "The record has been changed or deleted since it was shown.");
}

void LookupRows::Write(const std::function<void()>& change) {
  try {
    change();
  } catch (const RefusedEntryValue& refusal) {
    // The exception leaves before Close, so after a refusal the held entries stay as they were.
    throw RefusedValue(refusal, refusal.column);
  }
  // What the library holds now, and how many entries.
  Close();
  Entries();
}

}  // namespace qv
