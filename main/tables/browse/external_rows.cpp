#include "main/tables/browse/external_rows.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "main/tables/text/text_sampling.h"
#include "platform/system/error.h"
#include "platform/system/guards.h"
#include "platform/system/number.h"
#include "platform/worksheets/conversion.h"

namespace qv {
namespace {

// A worksheet's numbers are shown as the worksheet program shows them, not with the noise digits
// of the double they are stored as. A column that holds texts too gives a number in the full text
// of its double, which is known by reading back as it; other texts are shown as they are.
std::string WorksheetText(const Value& value) {
  if (value.kind() == Value::Kind::kReal) return wks::ShownNumber(value.real());
  if (!value.IsText()) return ShownText(value);
  const std::optional<double> number = ParseNumber(value.text());
  return number && NumberText(*number) == value.text() ? wks::ShownNumber(*number)
                                                       : ShownText(value);
}

}  // namespace

// The open table, and what has been learnt of it.
class ExternalRows::Reading {
 public:
  Reading(OpenTables& tables, const ExternalView& view)
      : table_(tables.OpenForReading(view.table, view.fields)) {
    if (!table_) throw Abandoned();
    if (view.make_filter) filter_ = view.make_filter(*table_);
    table_->SetFilter(filter_.get());
  }

  const TransferTable& table() const { return *table_; }

  bool MoveToPage(int64_t page) {
    const int64_t first = page * kPageRows;
    if (end_ && first >= *end_) return false;
    if (IsAskedByNumber()) {
      return Move(first, [&] { return table_->ReturnTo({first + 1, first + 1}); });
    }
    bool found = ReturnToPage(std::min(page, std::ssize(page_starts_) - 1));
    while (found && row_ < first) found = MoveNext();
    return found;
  }

  bool MoveNext() {
    return Move(row_ + 1, [this] { return table_->dvMoveNext(); });
  }

  // Until the end has been met there is always one more, so that the grid can be scrolled to it.
  int64_t RowCount() {
    if (IsAskedByNumber()) return std::min(end_.value_or(INT64_MAX), table_->dvRecordCount());
    return end_ ? *end_ : std::max(table_->dvRecordCount(), rows_met_ + 1);
  }

 private:
  bool IsAskedByNumber() const { return table_->description().IsHostSupplied() && !filter_; }

  bool ReturnToPage(int64_t page) {
    if (page <= 0) return Move(0, [this] { return table_->dvMoveFirst(); });
    const int64_t first = page * kPageRows;
    return Move(first, [&] { return table_->ReturnTo({first + 1, page_starts_[page]}); });
  }

  // A line that is too long to be read is a row without a record, and hides none behind it.
  template <class Step>
  bool Move(int64_t row, Step step) {
    row_ = row;
    try {
      if (!step()) {
        end_ = row;
        return false;
      }
    } catch (const Error& error) {
      if (error.number() != kTextTooLong) throw;
    }
    rows_met_ = std::max(rows_met_, row + 1);
    if (row == std::ssize(page_starts_) * kPageRows) {
      page_starts_.push_back(table_->position().offset);
    }
    return true;
  }

  std::unique_ptr<TransferTable> table_;
  std::unique_ptr<RecordFilter> filter_;
  std::vector<int64_t> page_starts_;
  int64_t row_ = 0;
  int64_t rows_met_ = 0;
  std::optional<int64_t> end_;
};

ExternalRows::ExternalRows(OpenTables& tables, ExternalView view)
    : RowSource(view.columns), tables_(tables), view_(std::move(view)) {}

std::vector<ShownRow> ExternalRows::ReadPage(int64_t page) {
  // A host is told why it is asked, and gives its count where a run has its own.
  const RunStatus& status = tables_.services().run;
  const auto browsing = tables_.services().BrowseHostTable(host_count_);

  std::shared_ptr<Reading> reading = reading_;
  if (!reading) {
    reading = std::make_shared<Reading>(tables_, view_);
    positions_ = MatchColumns(reading->table().fields());
    reading_ = reading;
  }
  const TransferTable& table = reading->table();
  const auto shown_text = table.description().kind().holds_cells ? WorksheetText : ShownText;

  std::vector<ShownRow> rows;
  bool found = reading->MoveToPage(page);
  for (; found; found = rows.size() < kPageRows && reading->MoveNext()) {
    ShownRow& row = rows.emplace_back();
    for (const int position : positions_) row.push_back(shown_text(table.dvFv(position)));
    if (table.dvEOF()) row.front() = kUnreadableLine;
    met_binary_ |= table.flaw() == LineFlaw::kBinary;
  }
  row_count_ = reading->RowCount();
  host_count_ = status.gRecordCount;
  return rows;
}

}  // namespace qv
