/*
 * Shows rows in a modal grid and, for worksheets, walks the user through picking a block of rows.
 * The constructor hides the note and both buttons, and the Show functions reveal what each case
 * needs. When a range is in effect, the stored function that opens the whole sheet marks that
 * stage: OK then reads Show All and leads on to picking, after which the same button accepts the
 * selection. The caller reads the picked range once Ask has succeeded.
 */
#include "main/dialogs/browse/browse_dialog.h"

#include <fmt/format.h>

#include <utility>

#include "platform/worksheets/cell_range.h"

namespace qv {
namespace {

constexpr std::string_view kWorksheetNote =
    "Note:  All data in each column in the worksheet is expected to be in database format.  "
    "Therefore each column is converted to either a Character, Numeric, or Date format for the "
    "entire column so some cells may not display the actual contents of the cell but instead the "
    "converted column value.  If some cells appear blank or improperly displayed, you will need to "
    "select the specific range where your database data resides from the Select button on the "
    "Table Structure Screen.";

constexpr std::string_view kPickingNote =
    "Note:  All data in each column in the worksheet is converted to either a Character, Numeric, "
    "or Date format for the entire column.  Therefore, some cells may not display the actual "
    "contents of the cell but instead the converted column value.   If extra title/summary lines "
    "are present in the worksheet, you should highlight just the rows of DATA (with column "
    "headings) which you wish to transfer and press OK.";

constexpr std::string_view kRangeHint =
    "Hint:  A selected range is currently in effect.  If you wish to select a different range, "
    "click Show All and all data will be displayed.  You may then highlight with the mouse a new "
    "range of DATA which you intend to transfer.";

constexpr ui::Twips kGridHeight = 4500_twips;

}  // namespace

BrowseDialog::BrowseDialog(Desk& desk, std::string caption)
    : Dialog(desk, {.name = "qvBrowse2", .caption = std::move(caption), .width = 8335_twips}) {
  using namespace ui;
  SetLayout(Column{
      Grow(grdRecords->WithHeader()),
      vsWksFrame,
      Row{Stretch(), cmdOK, cmdCancel},
  });
  SetButtons(cmdOK, cmdCancel);
  OnHelp(nullptr, kBrowseHelp);
  grdRecords->setMinimumHeight(kGridHeight.pixels());
  // Hidden until a Show function wants them; plain records have neither note nor buttons, and are
  // closed by Escape or the window itself.
  vsWksFrame->hide();
  cmdOK->hide();
  cmdCancel->hide();
}

void BrowseDialog::ShowRecords(RowCache rows, std::string_view rights) {
  grdRecords->Browse(std::move(rows), rights);
  grdRecords->setFocus();
}

void BrowseDialog::ShowWorksheet(RowCache rows) {
  // Empty rights keep worksheet data read-only here, as in the two Show functions below.
  ShowRecords(std::move(rows), "");
  ShowNote(kWorksheetNote);
}

void BrowseDialog::ShowRangeInEffect(RowCache rows, std::function<RowCache()> open_whole_sheet) {
  // While this is set, Ok opens the whole sheet instead of closing the dialog.
  open_whole_sheet_ = std::move(open_whole_sheet);
  ShowRecords(std::move(rows), "");
  ShowNote(kRangeHint);
  ShowButtons("&Show All", true);
}

void BrowseDialog::ShowSheetToPickFrom(RowCache whole_sheet) {
  // Cleared so that the next OK accepts a selection. When Ok calls this, the function has already
  // run to produce whole_sheet, so dropping it is harmless.
  open_whole_sheet_ = nullptr;
  ShowRecords(std::move(whole_sheet), "");
  // Lettered columns and the row numbers of the grid match the cell addresses that PickedRange
  // builds.
  grdRecords->CaptionColumnsByLetter();
  ShowNote(kPickingNote);
  ShowButtons("OK", false);
  grdRecords->setSelectionMode(QAbstractItemView::ContiguousSelection);
  grdRecords->setSelectionBehavior(QAbstractItemView::SelectRows);
  // A single row already enables OK; the demand for two is left to Ok, which can explain it.
  grdRecords->on_selection_changed = [this] { cmdOK->setEnabled(SelectedBlock().isValid()); };
}

// It ends one column beyond the last, because a range of a single column would be ignored.
std::string BrowseDialog::PickedRange() const {
  const QItemSelectionRange block = SelectedBlock();
  // Grid rows count from 0 and sheet rows from 1. Rows 1 to 4 selected in a sheet of four columns
  // give "A2:E5", E being the fifth column.
  return fmt::format("A{}:{}{}", block.top() + 1,
                     wks::ColumnLetters(grdRecords->model()->columnCount() + 1),
                     block.bottom() + 1);
}

void BrowseDialog::Ok() {
  // If opening the sheet throws, the stored function is still in place and Show All can be pressed
  // again.
  if (open_whole_sheet_) return ShowSheetToPickFrom(open_whole_sheet_());
  // An empty selection is caught too: both its ends lie at row -1, which makes its height 1.
  if (SelectedBlock().height() < 2) {
    return desk.user.ShowMessage(
        "You must select two or more rows to make a valid range of data.  However, if you only "
        "wish to retrieve a single row, you may specify that row with the record scope option on "
        "the Query screen.",
        Icon::kExclamation);
  }
  Dialog::Ok();
}

void BrowseDialog::Cancel() {
  // Finish can refuse, and then the window stays open.
  if (grdRecords->Finish()) Dialog::Cancel();
}

// Escape closes the window also where it has no Cancel button.
void BrowseDialog::keyPressEvent(QKeyEvent* key) {
  if (key->key() != Qt::Key_Escape) return Dialog::keyPressEvent(key);
  // Runs the same Cancel as the button, so Escape can't bypass Finish.
  Handle("cmdCancel_Click", [this] { Cancel(); });
}

void BrowseDialog::ShowNote(std::string_view note) {
  ui::SetText(lblWksInstructions, note);
  vsWksFrame->show();
}

void BrowseDialog::ShowButtons(std::string_view ok_caption, bool ok_enabled) {
  ui::SetText(cmdOK, ok_caption);
  cmdOK->setEnabled(ok_enabled);
  cmdOK->show();
  cmdCancel->show();
}

// From the first selected row to the last.
QItemSelectionRange BrowseDialog::SelectedBlock() const {
  QModelIndex top;
  QModelIndex bottom;
  for (const QItemSelectionRange& part : grdRecords->selectionModel()->selection()) {
    // An invalid index has row -1, which no real row is below, so the first part has to be taken
    // by the validity test. For bottom, -1 is already the right start.
    if (!top.isValid() || part.top() < top.row()) top = part.topLeft();
    if (part.bottom() > bottom.row()) bottom = part.bottomRight();
  }
  // Parts at rows 5 to 6 and 2 to 3 give 2 to 6, gap included. Without a selection both ends are
  // invalid, which keeps OK disabled.
  return {top, bottom};
}

}  // namespace qv
