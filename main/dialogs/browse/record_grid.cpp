/*
 * Shows a GridModel in a Qt table view, fetching rows as they come into view and saving edits
 * record by record. Scrolling, resizing and focus start fetch_timer_, and FetchView then loads the
 * rows through UseTable, which turns work away while the table is busy and reports failures. Typed
 * values collect in the model's draft until SaveDraft writes them. A refused draft is kept, and
 * refusal_ blocks further saves until TellRefusal has shown the reason. Browse makes the model and
 * so must come before the grid is used; a successful Finish ends fetching.
 */
#include "main/dialogs/browse/record_grid.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>
#include <limits>
#include <utility>
#include <vector>

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>

#include "main/tables/opening/open_tables.h"
#include "platform/database/errors.h"
#include "platform/system/guards.h"
#include "platform/system/text.h"

namespace qv {
namespace {

// Asked for both above and below the rows in view.
constexpr int kRowsFetchedAhead = 16;
// How often FetchView tries again while the table is busy.
constexpr int kBusyPollMilliseconds = 200;
// In characters of the grid's font.
constexpr int kNarrowestColumn = 10;
constexpr int kWidestColumn = 45;
constexpr int kWidestGrid = 120;

// Every value is edited as its whole text, and one that was not changed is not written.
class TextDelegate : public QStyledItemDelegate {
 public:
  using TextFinder = std::function<std::optional<QString>(const QModelIndex&)>;

  TextDelegate(QObject* owner, TextFinder find_text)
      : QStyledItemDelegate(owner), find_text_(std::move(find_text)) {}

  // The box is filled here with the whole text, which the finder may have to read from the table.
  // If the finder yields nothing, the null result means that no editor opens.
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                        const QModelIndex& cell) const override {
    const std::optional<QString> text = find_text_(cell);
    if (!text) return nullptr;
    auto* box = new QLineEdit(parent);
    box->setFrame(false);
    // A QLineEdit otherwise stops at 32767 characters and would cut longer values.
    box->setMaxLength(std::numeric_limits<int>::max());
    box->setText(*text);
    return box;
  }

  // Qt calls this after createEditor; the inherited version would put the model's value over the
  // whole text.
  void setEditorData(QWidget*, const QModelIndex&) const override {}

  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& cell) const override {
    auto* box = static_cast<QLineEdit*>(editor);
    // setText leaves the box unmodified, so this is true only after the user has typed. Clearing
    // the mark below keeps a second commit from writing the value again.
    if (box->isModified()) model->setData(cell, box->text());
    box->setModified(false);
  }

 private:
  TextFinder find_text_;
};

// A centred caption that is wider than its column would be cut at both ends, so such a caption
// reads from its start instead, and ends in an ellipsis.
class CaptionHeader : public QHeaderView {
 public:
  explicit CaptionHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

 protected:
  void initStyleOptionForIndex(QStyleOptionHeader* option, int section) const override {
    QHeaderView::initStyleOptionForIndex(option, section);
    // The margin counts on both sides: a section of 100 pixels with a margin of 4 leaves room for
    // 92.
    const int margins = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, option, this);
    const int room = sectionSize(section) - margins;
    if (option->fontMetrics.horizontalAdvance(option->text) > room) {
      option->text = option->fontMetrics.elidedText(option->text, Qt::ElideRight, room);
      option->textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    }
  }
};

// Failures that the user can answer by correcting or undoing the record. TellRefusal passes the
// others to ReportError, unless a column was named.
bool IsForUserToMend(const Error& error) {
  constexpr int kNumbers[] = {db::kDuplicateKey, db::kNullKey, db::kRequiredField,
                              db::kRuleViolated, db::kDataChanged};
  return std::ranges::count(kNumbers, error.number()) > 0;
}

std::string KeyHints(const GridModel& model) {
  std::vector<std::string> hints;
  if (model.MayAdd()) hints.push_back("Ins adds");
  if (model.MayEdit()) hints.push_back("F2 or typing edits");
  if (model.MayDelete()) hints.push_back("Del deletes");
  return hints.empty() ? "Read only" : Join(hints, ", ");
}

}  // namespace

RecordGrid::RecordGrid(Services& services, ui::Forms& forms, OpenTables& tables,
                       std::string error_label)
    : services_(services), forms_(forms), tables_(tables), error_label_(std::move(error_label)) {
  setItemDelegate(
      new TextDelegate(this, [this](const QModelIndex& cell) { return TextToEdit(cell); }));
  setEditTriggers(DoubleClicked | EditKeyPressed | AnyKeyPressed);
  setSelectionMode(SingleSelection);
  setHorizontalScrollMode(ScrollPerPixel);
  setAlternatingRowColors(true);
  setCornerButtonEnabled(false);
  setWordWrap(false);
  setHorizontalHeader(new CaptionHeader(this));
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setSectionsClickable(false);
  // Fitting columns to their contents looks at this many rows, not at the whole table.
  horizontalHeader()->setResizeContentsPrecision(kPageRows);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() * 3 / 2);
  lblKeys->setForegroundRole(QPalette::PlaceholderText);

  // Single shot, so every further fetch has to be asked for.
  fetch_timer_.setSingleShot(true);
  fetch_timer_.callOnTimeout(this, [this] { FetchView(); });
  refusal_timer_.setSingleShot(true);
  refusal_timer_.callOnTimeout(this, [this] { TellRefusal(); });
}

ui::Item RecordGrid::WithHeader() {
  using namespace ui;
  return Column{Row{lblRecordNumber, Stretch(), lblKeys}, Grow(this)};
}

void RecordGrid::Browse(RowCache rows, std::string_view rights) {
  auto model = std::make_unique<GridModel>(std::move(rows), rights);
  // The view turns to the new model before the assignment below destroys the old one.
  setModel(model.get());
  model_ = std::move(model);
  // Closing only releases the rows; when the focus comes back, focusInEvent starts a new fetch.
  closing_ = tables_.WhenClosing([this] { model_->Release(); });

  lblRecordNumber->setHidden(!model_->is_editable());
  lblKeys->setHidden(!model_->is_editable());
  ui::SetText(lblKeys, KeyHints(*model_));
  setTabKeyNavigation(model_->MayAdd() || model_->MayEdit());
  // The columns are fitted now, before this grid has fetched rows, and again by FetchView after
  // its first fetch.
  fitted_to_rows_ = false;
  FitColumns();
  // NoUpdate makes the cell current without selecting it.
  selectionModel()->setCurrentIndex(model_->index(0, 0), QItemSelectionModel::NoUpdate);
  FetchSoon();
}

bool RecordGrid::Finish() {
  if (!model_) return true;
  // Text in an open editor must reach the draft first, or the save would miss it.
  EndCellEdit();
  if (!SaveDraft()) {
    // Told at once instead of by the timer, so that the reason comes before the question.
    TellRefusal();
    if (!services_.user.Confirm(
            "The record was not saved.  Close the window and lose its changes?")) {
      // The window stays and the draft with it, but the table is let go until the next fetch.
      model_->Release();
      return false;
    }
    model_->DropDraft();
  }
  // From here on UseTable and FetchView do nothing, so a timer still running cannot open the table
  // again.
  finished_ = true;
  model_->Release();
  return true;
}

QSize RecordGrid::sizeHint() const {
  const int width = verticalHeader()->sizeHint().width() + horizontalHeader()->length() +
                    verticalScrollBar()->sizeHint().width() + 2 * frameWidth();
  // With characters 6 pixels wide on average, the grid asks for at most 720 pixels.
  return {std::min(width, kWidestGrid * fontMetrics().averageCharWidth()),
          QTableView::sizeHint().height()};
}

void RecordGrid::keyPressEvent(QKeyEvent* key) {
  // While a cell editor is open, keys keep their usual Qt meaning; otherwise TakeKey has the first
  // say.
  if (state() == EditingState || !TakeKey(*key)) QTableView::keyPressEvent(key);
}

bool RecordGrid::TakeKey(const QKeyEvent& key) {
  const bool drafting = model_->draft_row().has_value();
  if (key.key() == Qt::Key_Escape && drafting) {
    model_->DropDraft();
    FetchSoon();
  } else if ((key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) && drafting) {
    // The result can be ignored, because a refusal starts the timer that reports it.
    SaveDraft();
  } else if (key.key() == Qt::Key_Insert && model_->MayAdd()) {
    // The count is read after the save, which may have raised it. With 5 records the blank row is
    // row 5, but if row 5 held a new record that was just saved, the cursor goes to row 6.
    if (SaveDraft()) setCurrentIndex(model_->index(model_->record_count(), 0));
  } else if (key.key() == Qt::Key_Delete && model_->MayDelete() && !drafting) {
    DeleteRecord();
  } else {
    // Until a file has been read to its end, its last row is a guess.
    if (key.matches(QKeySequence::MoveToEndOfDocument)) UseTable([this] { model_->FindEnd(); });
    return false;
  }
  return true;
}

void RecordGrid::focusInEvent(QFocusEvent* event) {
  QTableView::focusInEvent(event);
  FetchSoon();
}

void RecordGrid::updateGeometries() {
  QTableView::updateGeometries();
  FetchSoon();
}

void RecordGrid::scrollContentsBy(int dx, int dy) {
  QTableView::scrollContentsBy(dx, dy);
  FetchSoon();
}

// Going on from a new record leads to the blank row below it, which only its saving makes. The end
// of the table is its last record, and the blank row is a step beyond it.
QModelIndex RecordGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
  if (action == MoveEnd && modifiers & Qt::ControlModifier) {
    const QModelIndex end = QTableView::moveCursor(action, modifiers);
    // With 10 records the blank row is row 10, so Ctrl+End goes to row 9. In an empty table last
    // is -1 and the blank row is kept.
    const int last = model_->record_count() - 1;
    const bool is_blank_row = end.row() > last && !model_->draft_row();
    return is_blank_row && last >= 0 ? model_->index(last, end.column()) : end;
  }
  const bool in_last_column = currentIndex().column() == model_->columnCount() - 1;
  const bool goes_on = action == MoveDown || (action == MoveNext && in_last_column);
  // Only the row after the last record needs the save below; elsewhere Qt's own movement does.
  if (!goes_on || currentIndex().row() != model_->record_count()) {
    return QTableView::moveCursor(action, modifiers);
  }
  EndCellEdit();
  // A refused draft holds the cursor where it is. An untouched blank row has no draft, so the
  // cursor just goes to its first column.
  return SaveDraft() ? model_->index(model_->record_count(), 0) : currentIndex();
}

// Where a block of cells is picked, Shift stretches it from where it began, with Ctrl too, as in a
// worksheet; Qt would start a new block at Ctrl+Shift+End.
QItemSelectionModel::SelectionFlags RecordGrid::selectionCommand(const QModelIndex& cell,
                                                                 const QEvent* event) const {
  // The event may be null, and its type has to be checked before the cast to a key event.
  const bool stretches = selectionMode() == ContiguousSelection && event &&
                         event->type() == QEvent::KeyPress &&
                         static_cast<const QKeyEvent*>(event)->modifiers() & Qt::ShiftModifier;
  if (!stretches) return QTableView::selectionCommand(cell, event);
  const QItemSelectionModel::SelectionFlags whole =
      selectionBehavior() == SelectRows      ? QItemSelectionModel::Rows
      : selectionBehavior() == SelectColumns ? QItemSelectionModel::Columns
                                             : QItemSelectionModel::NoUpdate;
  return QItemSelectionModel::SelectCurrent | whole;
}

void RecordGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  // Qt can report a change during the first setModel in Browse, before model_ is set.
  if (!model_) return;
  // Without a draft the comparison is unequal too, and SaveDraft then returns at once.
  if (current.row() != model_->draft_row()) SaveDraft();
  ShowPlace();
}

void RecordGrid::selectionChanged(const QItemSelection& selected,
                                  const QItemSelection& deselected) {
  QTableView::selectionChanged(selected, deselected);
  on_selection_changed();
}

void RecordGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  QTableView::closeEditor(editor, hint);
  // Qt gives this hint when Enter ends the editing, so Enter in a cell saves the whole record.
  if (hint == QAbstractItemDelegate::SubmitModelCache) SaveDraft();
}

void RecordGrid::FitColumns() {
  resizeColumnsToContents();
  const int character = fontMetrics().averageCharWidth();
  for (int column = 0; column < model_->columnCount(); ++column) {
    // With 6-pixel characters, a 30-pixel column grows to 42 and is then raised to the least width
    // of 60; the widest is 270.
    setColumnWidth(column, std::clamp(columnWidth(column) + 2 * character,
                                      kNarrowestColumn * character, kWidestColumn * character));
  }
}

void RecordGrid::ShowPlace() {
  ui::SetText(lblRecordNumber, fmt::format("Record #{}", currentIndex().row() + 1));
}

// Stays empty when UseTable turns the work away or the read fails.
std::optional<QString> RecordGrid::TextToEdit(const QModelIndex& cell) {
  std::optional<QString> text;
  UseTable([&] { text = ui::ToQt(model_->WholeText(cell)); });
  return text;
}

void RecordGrid::EndCellEdit() {
  QWidget* editor = indexWidget(currentIndex());
  if (!editor) return;
  // Committing puts the text into the draft. NoHint then closes the box without saving the record,
  // which is left to the caller.
  commitData(editor);
  closeEditor(editor, QAbstractItemDelegate::NoHint);
}

// What was read now could be half of a run's work, and what was written could be undone with it.
bool RecordGrid::IsTableBusy() const {
  // using_table_ also stops work that is asked for while other work is under way, such as a fetch
  // while a question box is open.
  return using_table_ || services_.run.gInTransfer || services_.engine.transaction_depth() > 0;
}

// False also when the work was not begun. The flag is set after the work returns, so an exception
// leaves it false.
bool RecordGrid::UseTable(const std::function<void()>& work) {
  if (finished_ || IsTableBusy()) return false;
  const ScopedValue under_way(using_table_, true);
  bool done = false;
  forms_.Handle(error_label_, [&] {
    const Hourglass hourglass(services_.user);
    work();
    done = true;
  });
  FetchSoon();
  return done;
}

// Starting the timer anew would put the fetch off for as long as the user scrolls.
void RecordGrid::FetchSoon() {
  // A busy poll that is waiting its 200 milliseconds is cut short, while a fetch that is already
  // due is left alone.
  if (!fetch_timer_.isActive() || fetch_timer_.interval() > 0) fetch_timer_.start(0);
}

void RecordGrid::FetchView() {
  if (!model_ || finished_) return;
  // rowAt gives -1 where there is no row. For a top row of 40, a viewport 300 pixels high and rows
  // of 30, 11 rows count as in view, so rows 24 to 67 are wanted.
  const int top = std::max(rowAt(0), 0);
  const int rows_in_view = viewport()->height() / verticalHeader()->defaultSectionSize() + 1;
  const int first = std::max(top - kRowsFetchedAhead, 0);
  const int last = top + rows_in_view + kRowsFetchedAhead;
  if (model_->Holds(first, last)) return;
  if (IsTableBusy()) return fetch_timer_.start(kBusyPollMilliseconds);
  // A row that leaves the cache can take no more typing.
  if (currentIndex().row() < first || currentIndex().row() > last) EndCellEdit();
  UseTable([&] { model_->Fetch(first, last); });
  if (!std::exchange(fitted_to_rows_, true)) {
    // Wider columns, and the scroll bar that they may bring, move the current cell: the scroll
    // ranges are brought up to date at once, so that the cell can be scrolled back into view.
    FitColumns();
    updateGeometries();
    scrollTo(currentIndex());
  }
  ShowPlace();
}

// True when no draft is left.
bool RecordGrid::SaveDraft() {
  if (!model_->draft_row()) return true;
  // A refusal not yet told blocks another try, so moving about meanwhile does not write the same
  // draft again.
  if (refusal_) return false;
  try {
    if (services_.engine.transaction_depth() > 0) {
      // Thrown inside the try, so it is kept and told like a refusal by the table.
      throw Error(db::kLockedHere, "The record cannot be saved while a transfer is running.");
    }
    model_->SaveDraft();
    // A run needs the table to itself, so it is not held open after the save.
    if (services_.run.gInTransfer) model_->Release();
    on_written();
  } catch (const std::exception& failure) {
    // Only a RefusedValue knows its column; after other failures the cursor keeps the column it is
    // in.
    const auto* value = dynamic_cast<const RefusedValue*>(&failure);
    refused_column_ = value ? std::optional(value->column) : std::nullopt;
    refusal_ = AsError(failure);
    refusal_timer_.start(0);
  }
  FetchSoon();
  return !refusal_;
}

void RecordGrid::TellRefusal() {
  if (!refusal_) return;
  refusal_timer_.stop();
  if (const std::optional<int> row = model_->draft_row()) {
    // Brings the user back to the refused row. refusal_ is still set here, so the move cannot set
    // off another save.
    setCurrentIndex(model_->index(*row, refused_column_.value_or(currentIndex().column())));
  }
  const Error refusal = *refusal_;
  forms_.Handle(error_label_, [&] {
    if (refused_column_ || IsForUserToMend(refusal)) {
      services_.user.ShowMessage(
          fmt::format("{}\r\rCorrect the record, or press Esc to undo your changes.",
                      refusal.what()),
          Icon::kExclamation);
    } else {
      services_.ReportError(error_label_, refusal);
    }
  });
  // Cleared only after the box has closed; from now on the draft can be saved again.
  refusal_.reset();
}

void RecordGrid::DeleteRecord() {
  const int row = currentIndex().row();
  // Leaves out the blank row, whose number equals the record count, and the -1 of no current cell.
  if (row < 0 || row >= model_->record_count()) return;
  UseTable([&] {
    const qv::Box question{fmt::format("Delete record #{}?", row + 1), Icon::kQuestion, "Question",
                           Buttons::kYesNo, /*default_button=*/1};
    // Asked inside UseTable, so no fetch or other table work starts while the box is open.
    if (services_.user.Ask(question) != Answer::kYes) return;
    model_->Delete(row);
    on_written();
  });
}

}  // namespace qv
