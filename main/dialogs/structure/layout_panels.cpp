// The Table Structure dialog's panels for text files and for worksheets.

#include <string>
#include <utility>
#include <vector>

#include "main/common/text_format.h"
#include "main/dialogs/structure/structure_dialog.h"
#include "main/tables/structure/layout.h"
#include "platform/forms/layout.h"
#include "platform/system/guards.h"
#include "platform/system/number.h"
#include "platform/system/text.h"

namespace qv {

// A change reads the file again, which may show a box; the focus that a control loses to that box
// must not begin another.
void StructureDialog::Change(const Handler& change) {
  // A nested call is dropped, not put off: its change does not run. The flag also covers
  // ShowFields, so that events set off by refilling the controls start no new change.
  if (changing_) return;
  const ScopedValue under_way(changing_, true);
  change();
  ShowFields();
}

// Text files.

QGroupBox* StructureDialog::TextPanel() {
  using namespace ui;
  // A delimiter is a single character. The three boxes must be editable, since lineEdit() is null
  // in one that is not.
  for (QComboBox* box : {cmbDelimiter, cmbSurround, cmbDateDelimiter}) {
    box->lineEdit()->setMaxLength(1);
  }
  SetItems(cmbDateFormat, {std::begin(kDateFormats), std::end(kDateFormats)});
  // Leaves only digits, or nothing, for IntVal to read.
  KeyFilter(txtImpliedDecimal, "0123456789");
  // On a narrow screen the captions wrap, so that the panel is no wider than the screen.
  const auto caption = [](std::string_view text) { return Paragraph("", text); };
  return Named("vsText",
               Group("Text File Options:", Grid{{caption("Text Format:"), Grow(cmbFormat),
                                                 caption("Date Format:"), Grow(cmbDateFormat)},
                                                {caption("Field Delimiter:"), cmbDelimiter,
                                                 caption("Date Delimiter:"), cmbDateDelimiter},
                                                {caption("Surrounding Character:"), cmbSurround,
                                                 caption("Implied decimals"), txtImpliedDecimal}}));
}

// A picked entry is taken on the click and a typed one when the box loses the focus. One entry can
// thus reach the handler twice, which is why the handlers first compare it with what table_ holds.
void StructureDialog::OnEntry(QComboBox* box, const Handler& handler, std::string label) {
  OnClick(box, handler, std::move(label));
  OnLostFocus(box, handler);
}

void StructureDialog::ConnectTextPanel() {
  OnClick(
      cmbFormat, [this] { Change([this] { draft_.ChangeFormat(ui::Text(cmbFormat)); }); },
      "FormatChange");
  OnEntry(
      cmbDelimiter, [this] { DelimiterChange(); }, "DelimiterChange");
  OnEntry(
      cmbSurround, [this] { SurroundChange(); }, "SurroundChange");
  OnEntry(
      cmbDateFormat, [this] { DateClick(); }, "DateClick");
  OnEntry(
      cmbDateDelimiter, [this] { DateClick(); }, "DateClick");
  OnClick(
      chkFirstRow, [this] { FirstRowClick(); }, "chkFirstRow");
  // Goes straight into table_ with each keystroke and bypasses Change, so the fields are not shown
  // again.
  On(txtImpliedDecimal, &QLineEdit::textChanged,
     [this] { table_.implied_decimals = IntVal(ui::Text(txtImpliedDecimal)); });

  grdFields->on_field_changed = [this] { ShowFieldInPreview(); };
  preview_->on_marked = [this](int start_pos, int size) {
    // Marking a stretch of the preview sets the current field's place, which has a meaning only
    // for fixed-length records. What is being typed is taken first, and if that is refused the
    // mark is dropped.
    if (!IsFixedLength(table_) || !grdFields->Commit()) return;
    draft_.grid.Mark(grdFields->current_row(), start_pos, size);
    grdFields->Refresh();
    grdFields->setFocus();
  };
}

void StructureDialog::ShowTextOptions() {
  const TextFormat format = ParseTextFormat(table_.ascii_format);
  const bool custom = format == TextFormat::kCustomDelimited;
  ui::SetText(cmbFormat, TextFormatName(table_.ascii_format));
  // A comma-delimited file shows "," whatever table_ holds. The box is disabled then, and
  // DelimiterChange ignores a disabled box, so this comma never gets into table_.
  ui::SetText(cmbDelimiter, format == TextFormat::kCommaDelimited ? "," : table_.field_delimiter);
  ui::SetText(cmbSurround, table_.surround_char);
  cmbDelimiter->setEnabled(custom);
  cmbSurround->setEnabled(custom || format == TextFormat::kCommaDelimited);

  // TEXT.INI may have named a format that the list lacks.
  const QString date_format = ui::ToQt(table_.date_format);
  // Added before it is selected, because setCurrentText on a list without an edit box finds only
  // entries that are there.
  if (cmbDateFormat->findText(date_format) < 0) cmbDateFormat->addItem(date_format);
  cmbDateFormat->setCurrentText(date_format);
  ui::SetText(cmbDateDelimiter, table_.date_delimiter);
  ui::SetText(txtImpliedDecimal, std::to_string(table_.implied_decimals));

  // The check box is shared with the worksheet options, which give it another caption and meaning.
  ui::SetText(chkFirstRow, "Field names in first row");
  chkFirstRow->setChecked(table_.first_row_fields);
  chkFirstRow->setEnabled(true);
}

void StructureDialog::ShowFieldInPreview() {
  FieldGrid& grid = draft_.grid;
  const int length = draft_.HasPreview() ? preview_->record_length() : 0;
  // A length of zero, as without a preview, is passed on as no length at all.
  grid.set_record_length(length > 0 ? std::optional(length) : std::nullopt);
  const int row = grdFields->current_row();
  // The extra row at the end of an open grid has no field, so the count is tested before rows() is
  // indexed. In that case, and for other formats, a stretch of size 0 is selected.
  if (IsFixedLength(table_) && row < grid.count()) {
    preview_->PreviewSelectField(grid.rows()[row].start_pos, grid.rows()[row].size);
  } else {
    preview_->PreviewSelectField(1, 0);
  }
}

void StructureDialog::DelimiterChange() {
  const std::string delimiter = ui::Text(cmbDelimiter);
  if (!cmbDelimiter->isEnabled() || delimiter == table_.field_delimiter) return;
  Change([&] {
    table_.field_delimiter = delimiter;
    draft_.RefreshStructure();
  });
}

void StructureDialog::SurroundChange() {
  const std::string surround = ui::Text(cmbSurround);
  if (surround == table_.surround_char) return;
  Change([&] {
    table_.surround_char = surround;
    draft_.RefreshStructure();
  });
}

// Serves both date boxes: a difference in either one stores both. The grid follows the new layout
// here without a call to RefreshStructure.
void StructureDialog::DateClick() {
  const std::string format = ui::Text(cmbDateFormat);
  const std::string delimiter = ui::Text(cmbDateDelimiter);
  if (format == table_.date_format && delimiter == table_.date_delimiter) return;
  Change([&] {
    table_.date_format = format;
    table_.date_delimiter = delimiter;
    draft_.grid.FollowLayout();
  });
}

void StructureDialog::FirstRowClick() {
  Change([this] {
    // The visible panel decides what the tick means: field names in the first row for text files,
    // skipping blanks for worksheets.
    if (vsText->isVisible()) return draft_.ChangeFirstRow(chkFirstRow->isChecked());
    table_.wks_skip_blanks = chkFirstRow->isChecked();
    draft_.RefreshStructure();
  });
}

// Worksheets.

QGroupBox* StructureDialog::WorksheetPanel() {
  using namespace ui;
  return Named("vsWorksheet",
               Group("Source Worksheet options",
                     Grid{{lblSheet, Grow(cmbSheet), "Range Name:", Grow(cmbRangeName)},
                          {"Range Coord:", txtRange, Row{cmdSelect, Stretch()}}}));
}

void StructureDialog::ConnectWorksheetPanel() {
  // The choice is stored before RefreshStructure runs, so that the structure is read with it. The
  // handler keeps its own copy of take, which would otherwise be gone once this method returns.
  const auto on_choice = [this](QComboBox* list, const Handler& take) {
    OnClick(list, [this, take] {
      Change([&] {
        take();
        draft_.RefreshStructure();
      });
    });
  };
  on_choice(cmbSheet, [this] { table_.wks_page = cmbSheet->currentIndex(); });
  on_choice(cmbRangeName, [this] { table_.wks_range_name = ui::Text(cmbRangeName); });
  OnClick(
      cmdSelect, [this] { BrowseClick(true); }, "BrowseClick");
  OnLostFocus(txtRange, [this] { TakeRange(); });
  OnKey(txtRange, [this](const QKeyEvent& key) {
    if (key.key() == Qt::Key_F2) BrowseClick(true);
    // Enter is not to save with a range that has just been refused.
    return key.key() == Qt::Key_F2 || (IsEnter(key) && !TakeRange());
  });
  // textEdited reports only the user's edits, so the setText here does not set it off again. The
  // cursor is put back because setText moves it to the end.
  On(txtRange, &QLineEdit::textEdited, [this] {
    const int position = txtRange->cursorPosition();
    txtRange->setText(txtRange->text().toUpper());
    txtRange->setCursorPosition(position);
  });
}

// A stored table's fields and links stand on its block, which therefore stays.
void StructureDialog::ShowWorksheetOptions() {
  const WorkbookContents& workbook = draft_.workbook();
  std::vector<std::string> range_names = workbook.range_names;
  // The empty entry at the top lets the user choose no range name.
  range_names.insert(range_names.begin(), "");
  ui::SetItems(cmbSheet, workbook.sheets);
  ui::SetItems(cmbRangeName, range_names);
  // wks_page counts from 0, like the list, which must be filled before its index is set.
  cmbSheet->setCurrentIndex(table_.wks_page);
  ui::SetText(cmbRangeName, table_.wks_range_name);
  ui::SetText(txtRange, table_.wks_range);
  // The doubled ampersand shows as one; a single one would mark a shortcut key.
  ui::SetText(chkFirstRow, "Ignore blank rows && columns");
  chkFirstRow->setChecked(table_.wks_skip_blanks);

  const bool open = !request_.edit_mode && !workbook.sheets.empty();
  // With a single sheet there is nothing to choose.
  cmbSheet->setEnabled(open && workbook.sheets.size() > 1);
  cmbRangeName->setEnabled(open && !workbook.range_names.empty());
  txtRange->setEnabled(open);
  chkFirstRow->setEnabled(open);
  if (!open) cmdSelect->setEnabled(false);
}

// False when the box was refused.
bool StructureDialog::TakeRange() {
  // Spaces do not count, so "A1 : D10" is the same as "A1:D10". An unchanged range returns at
  // once, as when the box loses the focus after Enter has taken it.
  std::string range = ReplaceAll(ui::Text(txtRange), " ", "");
  if (range == table_.wks_range) return true;
  // An empty box is valid and means that no coordinates are given.
  const bool valid = range.empty() || IsRangeText(range);
  Change([&] {
    if (!valid) {
      desk.user.ShowMessage(
          "Worksheet range should be specified in the format of:\r\r<Start Column Letter><Start "
          "Row>:<End Column Letter><End Row>\rExample:  A1:D10",
          Icon::kExclamation);
      range.clear();
    }
    if (!range.empty()) table_.wks_range_name.clear();  // a name would go before it
    // Stores the new range and compares the old one with it, so that the structure is read again
    // only on a real change. A refused text was emptied above: if "A1:D10" was stored before, it
    // is replaced by no range and the structure is read again.
    if (std::exchange(table_.wks_range, range) != range) draft_.RefreshStructure();
  });
  // Done after Change, when the message box has closed and the fields have been shown.
  if (!valid) txtRange->setFocus();
  return valid;
}

}  // namespace qv
