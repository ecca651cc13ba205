/*
 * Presents cached database rows to a Qt view and collects the edits of one record at a time. Reads
 * take typed text first, then the cached row, then an empty text. The first change in a row starts
 * a draft, and until that is saved or dropped no other row can be edited. Fetching, saving,
 * deleting and dropping all end, when they succeed, in ShowChanges, which brings the row count
 * known to the view in line with the source.
 */
#include "main/dialogs/browse/grid_model.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <utility>

#include "platform/database/errors.h"
#include "platform/forms/strings.h"
#include "platform/system/guards.h"
#include "platform/system/number.h"
#include "platform/system/text.h"
#include "platform/worksheets/cell_range.h"

namespace qv {
namespace {

// A view counts the height of all its rows in an int.
constexpr int kMostRows = 40'000'000;

// A cell has one line.
QString OneLine(std::string_view text) { return ui::Shown(text).replace('\n', u'¶'); }

// A currency is shown with two decimals unless its field has its own.
constexpr int kCurrencyDecimals = 2;

// As a desktop program shows an amount: with fixed decimals, rounded half away from zero, so that
// 0.125 shows as 0.13. A text that is no number is shown as it is.
std::string CurrencyText(const std::string& text, int decimals) {
  double amount = 0;
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), amount);
  // The whole text must be a number: "12 USD" stops early and is shown unchanged, as is an empty
  // text.
  if (failure != std::errc() || end != text.data() + text.size()) return text;
  return FixedText(amount, decimals);
}

}  // namespace

GridModel::GridModel(RowCache rows, std::string_view rights)
    : rows_(std::move(rows)),
      editable_(dynamic_cast<EditableRows*>(&rows_.source())),
      rights_(editable_ && editable_->updatable() ? Upper(rights) : "") {
  ShowChanges();
}

int GridModel::rowCount(const QModelIndex& parent) const {
  // Where adding is allowed, one more row follows the records for a new one; its index is
  // record_count_.
  return parent.isValid() ? 0 : record_count_ + MayAdd();
}

int GridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.source().columns().size());
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role == Qt::TextAlignmentRole) return Qt::AlignCenter;
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Horizontal && lettered_columns_) {
    return ui::ToQt(wks::ColumnLetters(section + 1));
  }
  if (orientation == Qt::Horizontal) return OneLine(rows_.source().columns().at(section).Alias);
  // Tested before the asterisk, so a new record that is being typed shows dots. Without a draft
  // the comparison is with an empty optional and fails.
  if (section == draft_row()) return "...";
  return section == record_count_ ? "*" : QString::number(section + 1);
}

void GridModel::CaptionColumnsByLetter() {
  lettered_columns_ = true;
  // Without columns the last section would be -1.
  if (columnCount() > 0) emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

QVariant GridModel::data(const QModelIndex& cell, int role) const {
  if (IsYesNo(cell)) {
    if (role != Qt::CheckStateRole) return {};
    const std::string text = Text(cell);
    // An empty value shows as unchecked; any text other than "0", such as "-1", as checked.
    return text.empty() || text == "0" ? Qt::Unchecked : Qt::Checked;
  }
  if (role == Qt::DisplayRole) return OneLine(DisplayedText(cell));
  if (role == Qt::TextAlignmentRole && ColumnOf(cell).IsNumber()) {
    return (Qt::AlignRight | Qt::AlignVCenter).toInt();
  }
  return {};
}

Qt::ItemFlags GridModel::flags(const QModelIndex& cell) const {
  const Qt::ItemFlags shown = QAbstractTableModel::flags(cell);
  // An open draft locks every row but its own, so a draft never mixes two records.
  if (!cell.isValid() || (draft_ && cell.row() != draft_row())) return shown;
  const FieldHeaderEntry& column = ColumnOf(cell);
  if (column.Type == db::FieldType::kLongBinary || column.Attributes & db::kAutoIncrement ||
      (editable_ && !editable_->MayChange(cell.column()))) {
    return shown;
  }
  // An existing row can be edited only once it is in the cache, because setData has to note the
  // values it was seen with.
  const bool allowed = cell.row() == record_count_ || (MayEdit() && rows_.Find(cell.row()));
  if (!allowed) return shown;
  return shown | (IsYesNo(cell) ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable);
}

bool GridModel::setData(const QModelIndex& cell, const QVariant& value, int role) {
  if (!flags(cell).testAnyFlags(Qt::ItemIsEditable | Qt::ItemIsUserCheckable)) return false;
  if (!draft_) {
    draft_.emplace();
    // Keeps the row as the user saw it before the change. For a new record draft_->row stays
    // empty, which is how draft_row tells the two apart. The flags test above has made sure that
    // Seen finds the row.
    if (cell.row() < record_count_) draft_->row = Seen(cell.row());
  }
  // Only the columns that were changed get an entry; the others go on showing the cached values.
  draft_->texts[cell.column()] = role == Qt::CheckStateRole
                                     ? Value(value.toInt() == Qt::Checked).ToText()
                                     : ui::FromQt(value.toString());
  emit dataChanged(cell, cell);
  emit headerDataChanged(Qt::Vertical, cell.row(), cell.row());
  return true;
}

std::optional<int> GridModel::draft_row() const {
  if (!draft_) return std::nullopt;
  // A new record's row is worked out afresh each time: if a fetch raises the count from 10 to 12,
  // its draft moves from row 10 to row 12.
  return draft_->row ? static_cast<int>(draft_->row->number) : record_count_;
}

void GridModel::DropDraft() {
  // Read before the reset, since it is derived from the draft.
  const std::optional<int> row = draft_row();
  draft_.reset();
  if (row) emit headerDataChanged(Qt::Vertical, *row, *row);
  ShowChanges();
}

void GridModel::Fetch(int first_row, int last_row) {
  // Runs also when Fetch throws, so the view learns of whatever rows had arrived by then.
  const ScopeExit show([this] { ShowChanges(); });
  rows_.Fetch(first_row, last_row);
}

// The highest row index a record can have here is kMostRows - 1, so this asks for a row beyond it,
// to make the source read on to its end.
void GridModel::FindEnd() { Fetch(kMostRows, kMostRows); }

std::string GridModel::WholeText(const QModelIndex& cell) {
  const std::string shown = Text(cell);
  // Typed text is taken as complete. A stored one that ends in dots may be shortened, so the
  // source is asked; if the dots belong to the value, that costs only a lookup.
  const bool may_be_cut = !TypedText(cell) && shown.ends_with("...");
  return may_be_cut ? editable_->WholeText(Seen(cell.row()), cell.column()) : shown;
}

void GridModel::SaveDraft() {
  // Marked before the attempt, so the cache counts as stale even if Save throws. In that case
  // DropDraft is not reached and the typed text is kept.
  rows_.MarkStale();
  if (draft_) editable_->Save(*draft_);
  DropDraft();
}

void GridModel::Delete(int row) {
  rows_.MarkStale();
  // Seen still looks the row up after MarkStale, so marking must not empty the cache.
  editable_->Delete(Seen(row));
  ShowChanges();
}

const FieldHeaderEntry& GridModel::ColumnOf(const QModelIndex& cell) const {
  return rows_.source().columns()[cell.column()];
}

// A text file gives text, whatever the type of the field.
bool GridModel::IsYesNo(const QModelIndex& cell) const {
  return editable_ && ColumnOf(cell).Type == db::FieldType::kYesNo;
}

std::optional<std::string> GridModel::TypedText(const QModelIndex& cell) const {
  if (!draft_ || cell.row() != draft_row()) return std::nullopt;
  const auto typed = draft_->texts.find(cell.column());
  // No entry differs from an empty one: a cell that the user cleared gives an empty text and does
  // not fall back to the stored value.
  if (typed == draft_->texts.end()) return std::nullopt;
  return typed->second;
}

// The value itself is left alone: it is edited and saved as it is stored.
std::string GridModel::DisplayedText(const QModelIndex& cell) const {
  const FieldHeaderEntry& column = ColumnOf(cell);
  if (!editable_ || column.Type != db::FieldType::kCurrency) return Text(cell);
  // "5" shows as 5.00 if the field's Decimals is 0, and as 5.000 if it is 3.
  return CurrencyText(Text(cell), column.Decimals > 0 ? column.Decimals : kCurrencyDecimals);
}

std::string GridModel::Text(const QModelIndex& cell) const {
  // The row for a new record lies at record_count_ and is never looked up in the cache.
  const ShownRow* row = cell.row() < record_count_ ? rows_.Find(cell.row()) : nullptr;
  return TypedText(cell).value_or(row ? (*row)[cell.column()] : "");
}

SeenRow GridModel::Seen(int row) const {
  const ShownRow* cells = rows_.Find(row);
  if (!cells) throw Error(db::kNoCurrentRecord, "No current record.");
  return {row, *cells};
}

void GridModel::ShowChanges() {
  // Capped while still 64 bits wide, so the narrowing to int can't overflow. At 40,000,000 rows an
  // int leaves about 53 pixels of height for each.
  const auto count = static_cast<int>(std::min<int64_t>(rows_.source().row_count(), kMostRows));
  if (count > record_count_) {
    // Qt needs the count to change between the begin and end calls. Going from 10 to 12 announces
    // rows 10 and 11, which pushes the row for a new record down to 12.
    beginInsertRows({}, record_count_, count - 1);
    record_count_ = count;
    endInsertRows();
  } else if (count < record_count_) {
    beginRemoveRows({}, count, record_count_ - 1);
    record_count_ = count;
    endRemoveRows();
  }
  // With no rows the bottom-right index below would be invalid.
  if (rowCount() == 0) return;
  // Cells can change while the count stays the same, as when blank rows are fetched or a draft is
  // dropped, so the whole grid is refreshed.
  emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

}  // namespace qv
