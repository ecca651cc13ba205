/*
 * Runs the Table Structure window on top of a StructureDraft that belongs to the caller. The
 * constructor lays out and connects the controls, Form_Load fills them through ShowTable, and
 * ShowTable ends in ShowFields, which decides what is enabled. Entries travel the other way
 * through CommitEntries, which browsing, the query, a change of path, the primary index and OK run
 * before they use the draft. Ok then looks for flaws and a missing key, and hands the draft to
 * qvTableOK.
 */
#include "main/dialogs/structure/structure_dialog.h"

#include <fmt/format.h>

#include <optional>

#include <QHeaderView>

#include "main/dialogs/browse.h"
#include "main/dialogs/conditions.h"
#include "main/dialogs/dictionary_options.h"
#include "main/dialogs/options.h"
#include "main/dialogs/structure/add_index_dialog.h"
#include "main/library/aliases.h"
#include "main/tables/opening/stored_tables.h"
#include "platform/database/table_kinds.h"
#include "platform/forms/layout.h"
#include "platform/system/file.h"
#include "platform/system/text.h"

namespace qv {
namespace {

// F1, the Help button and the two-role button, while it reads Help, open this same context.
constexpr int kHelpContext = 34;
// Sets the grid's minimum height in Arrange: with a 24 pixel header, 20 pixel rows and a 1 pixel
// frame, 24 + 5 * 20 + 2 * 1 = 126 pixels.
constexpr int kLeastRowsShown = 5;

// Looks at the table and the workbook's sheets, so the draft must have been opened before the
// dialog is constructed.
ui::Twips HeightFor(const StructureDraft& draft) {
  if (IsText(draft.table)) return draft.HasPreview() ? 9000_twips : 6780_twips;
  return draft.workbook().sheets.empty() ? 5700_twips : 6780_twips;
}

// The letters come in the fixed order A, E, D: add and delete without edit gives "AD", and no
// right at all gives an empty string.
std::string BrowseRights(const DictExtrasRow& options) {
  return fmt::format("{}{}{}", options.browse_add ? "A" : "", options.browse_edit ? "E" : "",
                     options.browse_delete ? "D" : "");
}

}  // namespace

// The options are looked up under the table's own id for a dictionary table, and under
// dict_table_id for a table in a setup. That initializer already reads draft_, request_ and
// table_, so these must stay declared ahead of options_.
StructureDialog::StructureDialog(Desk& desk, StructureDraft& draft)
    : Dialog(desk, {.name = "qvTblStructure",
                    .caption = "Table Structure",
                    .width = 13200_twips,
                    .height = HeightFor(draft)}),
      draft_(draft),
      request_(draft.request()),
      table_(draft.table),
      options_(DictOptionsTags(draft_.tables().library(), table_.table_id,
                               request_.IsDictionary() ? table_.table_id : table_.dict_table_id)) {
  Arrange();
  ConnectButtons();
  ConnectTextPanel();
  ConnectWorksheetPanel();
  // Filled here and not in ShowTable, so that ChangePath, which calls ShowTable again, leaves the
  // typed alias in its box.
  ui::SetText(txtTableAlias, table_.table_alias);
  chkPrimarySource->setChecked(draft_.ShowsPrimarySource() && !request_.IsDictionary());
}

void StructureDialog::Arrange() {
  using namespace ui;
  // A long path is cut off, and not allowed to widen the window.
  lblDatabase->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  // Where the screen is small the panels scroll, and the grid still shows a few rows.
  grdFields->setMinimumHeight(grdFields->horizontalHeader()->sizeHint().height() +
                              kLeastRowsShown * grdFields->verticalHeader()->defaultSectionSize() +
                              2 * grdFields->frameWidth());
  // Every panel goes into the layout, whatever the table is; ShowTable later hides those that do
  // not apply.
  SetLayout(
      Column{
          Row{"File Type:", lblFileType, Stretch(), chkPrimarySource},
          lblDatabase,
          vsTableAlias,
          Grow(Group("Field Definitions", grdFields)),
          chkFirstRow,
          vsText,
          vsWorksheet,
          preview_,
      },
      ButtonPlace::kRight,
      Column{cmdOK, cmdCancel, cmdBrowse, cmdFilter, cmdOptions, cmdPath, cmdPrimaryIndexOrHelp,
             cmdHelp, Stretch()});
}

void StructureDialog::ConnectButtons() {
  SetButtons(cmdOK, cmdCancel, "StructureOK");
  OnHelp(cmdHelp, kHelpContext);
  // The role is decided at the click by the same test that gives the button its text in ShowTable,
  // so the two agree after a change of path as well.
  OnClick(cmdPrimaryIndexOrHelp, [this] {
    if (!OffersPrimaryIndex()) return desk.ShowHelp(kHelpContext);
    // The prompt offers the rows of the draft, so a cell still being edited has to be committed
    // first.
    if (CommitEntries()) ChoosePrimaryIndex();
  });
  OnClick(
      cmdBrowse, [this] { BrowseClick(false); }, "BrowseClick");
  OnClick(
      cmdFilter, [this] { EditQuery(); }, "TablecmdFilter");
  OnClick(cmdOptions, [this] { EditOptions(); });
  OnClick(cmdPath, [this] { ChangePath(); });
  // Goes straight into the draft, without waiting for CommitEntries.
  OnClick(chkPrimarySource, [this] { draft_.make_primary = chkPrimarySource->isChecked(); });
  // Enter counts as a wish to save, but only after a question. The result is true for Enter even
  // when OK is disabled or the user declines, and false for other keys.
  OnKey(grdFields, [this](const QKeyEvent& key) {
    if (!IsEnter(key)) return false;
    if (cmdOK->isEnabled() && desk.user.Confirm("Save changes and exit?")) Ok();
    return true;
  });
}

void StructureDialog::Form_Load() {
  ShowTable();
  Dialog::Form_Load();
}

// OK is disabled when there are no fields, and a disabled button cannot take the focus; Change
// Path is then the way to a table that has some.
void StructureDialog::Form_Activate() { (cmdOK->isEnabled() ? cmdOK : cmdPath)->setFocus(); }

// A dictionary table is named by real_name, the others by alias: a source with the alias Orders
// gives "Source Table Structure - [Orders]".
std::string StructureDialog::Title() const {
  if (request_.IsDictionary()) {
    return fmt::format("Dictionary Table Structure - [{}]", table_.real_name);
  }
  return fmt::format("{} - [{}]",
                     request_.ShowsSource() ? "Source Table Structure" : "Destination Table",
                     table_.table_alias);
}

bool StructureDialog::OffersPrimaryIndex() const {
  return db::KindOf(table_.database_connect).keeps_key && !request_.first_time &&
         !request_.at_run_time;
}

// What changes only with the table's place.
void StructureDialog::ShowTable() {
  SetCaption(Title());
  // There may be no driver for the connection; the path is then shown as for a driver without
  // use_dir_for_db, from database_name alone.
  const std::optional<DriverRow> driver =
      draft_.tables().library().DriverFor(table_.database_connect);
  const bool in_directory = driver && driver->use_dir_for_db;
  ui::SetText(lblFileType, table_.connect_name);
  ui::SetText(lblDatabase,
              ShownPath(in_directory ? FilePath(table_.location()) : Path(table_.database_name)));
  // Arrange lets the label cut off a long path, so the tooltip has the text in full.
  lblDatabase->setToolTip(lblDatabase->text().toHtmlEscaped());

  vsTableAlias->setVisible(request_.IsDictionary());
  chkPrimarySource->setVisible(request_.ShowsSource());
  // A setup cannot be without one, so the mark is taken away by giving it to another table.
  chkPrimarySource->setEnabled(request_.edit_mode && !request_.at_run_time &&
                               !draft_.ShowsPrimarySource());
  // One visible button reads Help in either case: this one, or cmdHelp when this one offers the
  // primary index.
  ui::SetText(cmdPrimaryIndexOrHelp, OffersPrimaryIndex() ? "&Primary Index" : "&Help");
  cmdHelp->setVisible(OffersPrimaryIndex());

  const bool text_file = IsText(table_);
  // A worksheet that is a destination gets no panel, for a range is chosen only in a source.
  const bool source_sheet =
      db::KindOf(table_.database_connect).holds_cells && request_.ShowsSource();
  // More than looks: CommitEntries goes by the visibility of the two panels to decide which
  // entries it reads.
  vsText->setVisible(text_file);
  vsWorksheet->setVisible(source_sheet);
  chkFirstRow->setVisible(text_file || source_sheet);
  preview_->setVisible(draft_.HasPreview());
  if (draft_.HasPreview()) preview_->Show(FilePath(table_.location()));
  ShowFields();
}

void StructureDialog::ShowFields() {
  // Without fields there is nothing to save or browse, while Cancel and Change Path stay usable.
  const bool has_fields = draft_.grid.count() > 0;
  for (QPushButton* button : {cmdOK, cmdBrowse, cmdOptions, cmdPrimaryIndexOrHelp, cmdSelect}) {
    button->setEnabled(has_fields);
  }
  // EditQuery works on the primary source of a setup, so the button stays off for a dictionary
  // table.
  cmdFilter->setEnabled(has_fields && !request_.IsDictionary());
  // A table that is neither text nor worksheet also takes the second branch, though its panel is
  // hidden.
  IsText(table_) ? ShowTextOptions() : ShowWorksheetOptions();
  grdFields->Refresh();
}

// Brings the draft up to what the controls show. False when something was refused.
bool StructureDialog::CommitEntries() {
  // Comes first, so a refused cell stops the commit before anything else is copied.
  if (!grdFields->Commit()) return false;
  // A blank box keeps the former alias, and " Orders " is stored as "Orders".
  if (request_.IsDictionary() && !IsBlank(ui::Text(txtTableAlias))) {
    table_.table_alias = Trim(ui::Text(txtTableAlias));
  }
  // By now the grid and the alias are in the draft: a result of false does not mean that nothing
  // was taken over.
  if (vsWorksheet->isVisible() && !TakeRange()) return false;
  if (vsText->isVisible()) {
    // Called directly, so the commit does not depend on the boxes having signalled their last
    // change.
    DelimiterChange();
    SurroundChange();
    DateClick();
  }
  // Last, so that the query is brought up to date with all the entries above.
  draft_.UpdateQuery();
  return true;
}

// Each early return leaves the dialog open, because Dialog::Ok is not reached.
void StructureDialog::Ok() {
  if (!CommitEntries()) return;
  if (const std::optional<StructureFlaw> flaw = FindFlaw(draft_)) return Complain(*flaw);
  // The key is asked for only once the draft has no flaw, and dismissing the prompt gives up the
  // save.
  if (LacksPrimaryIndex(draft_) && !ChoosePrimaryIndex()) return;
  if (!request_.IsDictionary()) {
    qvTableOK(draft_);
    return Dialog::Ok();
  }
  // Has to precede qvTableOK, since table_ is the draft's own table and is saved with it.
  table_.table_alias = GetTableAlias(draft_.tables().library(), table_.setup_id, table_.table_id,
                                     table_.table_alias);
  // Options edited in EditOptions wait in options_ until this point; the update is handed over as
  // a callback to go with the save.
  qvTableOK(draft_,
            [this] { DictOptionsUpdate(draft_.tables().library(), table_.table_id, options_); });
  Dialog::Ok();
}

// Any place other than the grid and the delimiter ends at the implied decimal box, which is
// emptied. A new Place needs its own branch before that.
void StructureDialog::Complain(const StructureFlaw& flaw) {
  using enum StructureFlaw::Place;
  if (flaw.place == kGrid) return grdFields->Tell(flaw.notice);
  desk.user.ShowMessage(flaw.notice.text, flaw.notice.icon);
  if (flaw.place == kDelimiter) return cmbDelimiter->setFocus();
  txtImpliedDecimal->clear();
  txtImpliedDecimal->setFocus();
}

void StructureDialog::Cancel() {
  const Box question{.text = "Lose any changes, are you sure?",
                     .icon = Icon::kQuestion,
                     .title = "Confirm Cancel",
                     .buttons = Buttons::kYesNo,
                     .default_button = 1,
                     .unattended = Answer::kYes};
  const bool would_lose = draft_.grid.changed() || request_.first_time;
  // The question is skipped when nothing would be lost, and any answer but Yes keeps the dialog
  // open.
  if (!would_lose || desk.user.Ask(question) == Answer::kYes) Dialog::Cancel();
}

bool StructureDialog::ChoosePrimaryIndex() {
  const auto key = PrimaryIndexPrompt(desk, table_.table_name, draft_.grid.rows());
  // Without an answer the grid keeps the key it had.
  if (key) draft_.grid.SetKey(*key);
  return key.has_value();
}

// Serves two purposes: plain browsing, and with pick_range the choice of a worksheet range that
// ends up in txtRange.
void StructureDialog::BrowseClick(bool pick_range) {
  if (!CommitEntries()) return;
  if (!request_.ShowsSource() &&
      dvTableexists(draft_.tables(), table_.location()) != Existence::kExists) {
    return desk.user.ShowMessage(
        "Sorry, your destination table does not exist yet.  You cannot browse it until after you "
        "run the export.",
        Icon::kInformation);
  }
  BrowseRequest browse{.table = table_,
                       .mode = BrowseMode::kTableScreen,
                       .rights = BrowseRights(options_),
                       .pick_range = pick_range};
  // The query belongs to the primary source, so another table is browsed without a condition.
  browse.table.condition_id =
      draft_.ShowsPrimarySource() ? draft_.primary_source().condition_id : "";
  // What an earlier run has made of a table need not have the fields that it is being given.
  const bool has_own_fields = request_.DesignsTable() && !IsText(table_);
  // The grid's fields are passed only for plain browsing of a table that is read as defined here;
  // a range is picked without them.
  if (!pick_range && !has_own_fields) browse.fields = AsFieldRows(draft_.grid.rows(), table_);

  const std::optional<std::string> range = BrowseIt(desk, draft_.tables(), browse);
  if (!range || !pick_range) return;
  ui::SetText(txtRange, *range);
  TakeRange();
}

// Edits the query of the primary source even when the dialog shows another table.
void StructureDialog::EditQuery() {
  if (!CommitEntries()) return;
  const TableRow& source = draft_.primary_source();
  draft_.SetQuery(EditConditions(
      desk, draft_.tables().library(),
      {.setup_id = request_.setup_id,
       .condition_id = source.condition_id,
       .caption = "Query Conditions",
       .instructions =
           "You may insert, modify, and delete conditions or rules that will query data "
           "from the primary source table.  Thus, you may filter undesired records "
           "from a transfer that don't match the conditions you specify.",
       .query = QueryTable{source.table_id, source.table_alias, draft_.PrimarySourceFields()}}));
}

void StructureDialog::EditOptions() {
  if (request_.IsDictionary()) {
    // Nothing is committed first, hence the alias is read from its box. A cancelled options dialog
    // returns no value, and the former options stay.
    options_ = DictOptionsShow(desk, draft_.tables().library(), options_, ui::Text(txtTableAlias))
                   .value_or(options_);
    return;
  }
  const TableRow& source = draft_.primary_source();
  const std::optional<bool> delete_after =
      Configuration(desk, draft_.tables().library(), request_.setup_id, source.delete_after_update,
                    source.database_connect);
  // Without a value the draft keeps its setting.
  if (delete_after) draft_.SetDeleteAfterUpdate(*delete_after);
}

void StructureDialog::ChangePath() {
  // The new table may be of another kind, so caption, panels and buttons are all worked out again.
  if (CommitEntries() && draft_.TableRequestTag()) ShowTable();
}

}  // namespace qv
