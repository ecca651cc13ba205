// The rows of one of the library's own lists, which the library itself changes.

#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "main/library/lookup_entries.h"
#include "main/tables/browse/editable_rows.h"

namespace qv {

class LookupRows final : public EditableRows {
 public:
  // A caption for each column of the list. Throws when the library lacks the list's table.
  LookupRows(Library& library, LookupTable table, const std::vector<std::string>& captions);

  std::vector<ShownRow> ReadPage(int64_t page) override;
  void Close() override { entries_.reset(); }

  bool updatable() const override { return true; }
  bool MayChange(int column) const override { return MayChangeLookupColumn(table_, column); }
  std::string WholeText(const SeenRow& row, int column) override;
  void Save(const RowDraft& draft) override;
  void Delete(const SeenRow& row) override;

 private:
  // The list is short, and read whole.
  const std::vector<LookupEntry>& Entries();
  const LookupEntry& StandOn(const SeenRow& row);
  // A refusal of the library's names the column, as the grid wants it.
  void Write(const std::function<void()>& change);

  Library& library_;
  const LookupTable table_;
  std::optional<std::vector<LookupEntry>> entries_;
};

}  // namespace qv
