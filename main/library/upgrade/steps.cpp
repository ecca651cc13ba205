/*
 * Lists the format changes as data: each step pairs a condition with the columns it wants and,
 * where needed, a function that adjusts rows once those columns exist. Most conditions look at the
 * library itself, for a missing column, an old driver or an unset option, and carrying out the
 * step makes such a condition false. The earliest steps go by the stored version instead. Order
 * matters, because later steps build on columns, tables and connect strings that earlier ones
 * leave behind.
 */
#include "main/library/upgrade/steps.h"

#include <string>
#include <string_view>
#include <utility>

#include "main/library/library_writes.h"
#include "main/library/upgrade/driver_rows.h"
#include "main/library/upgrade/setup_rows.h"

namespace qv::upgrade {
namespace {

using enum db::FieldType;

constexpr std::string_view kHeader = "qvSetupHeader";
constexpr std::string_view kTables = "qvTables";
// Columns added to qvTables are added here too, though sometimes in a later step: Table_alias
// reaches qvTables with version 1.16 and this table only together with index_expr.
constexpr std::string_view kDeleted = "qvDeletedTables";
constexpr std::string_view kSource = "qvSourceDetail";
constexpr std::string_view kDestn = "qvDestnDetail";
constexpr std::string_view kConditions = "qvConditions";
constexpr std::string_view kParameters = "qvParameters";
constexpr std::string_view kExtras = "qvDictTableExtras";

db::FieldDef Text(std::string name, int size) { return {std::move(name), kText, size}; }
// The helpers without a size leave it to ChangeTo, which works it out from the type.
db::FieldDef YesNo(std::string name) { return {std::move(name), kYesNo}; }
db::FieldDef Byte(std::string name) { return {std::move(name), kByte}; }
db::FieldDef Integer(std::string name) { return {std::move(name), kInteger}; }
db::FieldDef Long(std::string name) { return {std::move(name), kLong}; }
// The type kNone tells ChangeColumns to remove the column. If the table has no such column,
// nothing happens.
db::FieldDef Drop(std::string name) { return {std::move(name), kNone}; }

// These lay in the table rows before the dictionary had a table of its own for them.
std::vector<db::FieldDef> DictionaryOptions() {
  return {Text("Default_index", 64), YesNo("Browse_add"), YesNo("Browse_edit"),
          YesNo("Browse_delete"),    YesNo("Merges"),     YesNo("Appends"),
          YesNo("Exports")};
}

// Works on its own copy and keeps the names, so the same list can serve both to add the options
// and to remove them again.
std::vector<db::FieldDef> DropAll(std::vector<db::FieldDef> columns) {
  for (db::FieldDef& column : columns) column.type = kNone;
  return columns;
}

// Table_id goes in front and is as wide as the dicttableid column of the table rows. As the
// primary key it allows one row of options for each id.
void CreateDictionaryExtras(Upgrade& upgrade) {
  db::TableDef def{std::string(kExtras), DictionaryOptions()};
  def.fields.insert(def.fields.begin(), Text("Table_id", 5));
  def.indexes = {{"PrimaryKey", {{"Table_id"}}, /*primary=*/true, /*unique=*/true}};
  upgrade.database().CreateTable(def);
}

bool Always(const Upgrade&) { return true; }

// The comparison is by text, so a library at "1.16" is past the step for kLongAliasVersion but
// still below "1.16a". The lambda keeps only a view, so the argument has to be a literal or a
// constant that outlives the list.
auto Below(std::string_view version) {
  return [=](const Upgrade& upgrade) { return upgrade.VersionIsBelow(version); };
}

// Names a column that the step itself adds, which is what keeps the step from being due again. As
// in Below, only views are captured.
auto Lacks(std::string_view table, std::string_view column) {
  return [=](const Upgrade& upgrade) { return !upgrade.FindColumn(table, column); };
}

}  // namespace

// A new step belongs at the end, with a condition that its own work makes false. Moving a step up
// can break it: the prompt options are added to qvDictTableExtras, which an earlier step has to
// create, and Wks_Page must be there before its type can change.
std::vector<Step> Steps() {
  // clang-format off
  return {
      // It sets its own version and no later one, so that the next steps are still due.
      {Below("1.03"), {},
       [](Upgrade& upgrade) {
         // The version is written last, so an exception thrown here leaves the old version in
         // place.
         AddTextMemoAndDate(upgrade);
         upgrade.SetVersion("1.03");
       }},
      {Always, {}, SwitchDriverGeneration},
      {Below(kLongAliasVersion),
       {{{kHeader}, {Integer("SortFields")}},
        {{kDestn}, {Text("Field_alias", 64)}},
        {{kSource}, {Text("Field_alias", 64), Text("Field_name", 120)}},
        {{"qvStructures"}, {Text("Field_alias", 64), Long("ID")}},
        {{kTables}, {Text("Table_alias", 64)}}}},
      {Below("1.16a"),
       {{{kDestn}, {Integer("PhysicalOrder"), Drop("tbl_fieldorder")}},
        {{kSource}, {Integer("PhysicalOrder")}},
        {{kParameters}, {Text("Version", 8)}}},
       [](Upgrade& upgrade) { upgrade.SetVersion(upgrade.library.services().settings.gVersion); }},
      {Lacks(kSource, "include"),
       {{{kSource, kDestn}, {YesNo("Include"), Text("Field_name", 66)}},
        {{kTables, kDeleted},
         {Text("Surround_char", 1), Text("Ascii_format", 16), Drop("char_format")}},
        {{kConditions}, {Text("Temp_field", 64)}},
        {{kHeader}, {Text("TransferType", 1)}},
        {{kParameters}, {Text("Version", 8)}}},
       ConvertSetups},
      {Lacks(kTables, "ManualUpdate"),
       {{{kTables, kDeleted}, {YesNo("ManualUpdate")}},
        {{kDestn}, {Integer("Decimal")}},
        {{kSource, kDestn}, {Long("field_size")}}},
       [](Upgrade& upgrade) {
         // Relies on field_size having just become a Long, because a former memo gets 64000, more
         // than the 32767 that a 16-bit integer holds. The text tables are found by the connect
         // string that ConvertSetups stored.
         ResizeTextFields(upgrade);
         FreeTextSizes(upgrade);
       }},
      {ReadsTextThroughOdbc, {}, ReadTextDirectly},
      {Lacks(kHeader, "Unsaved"),
       {{{kHeader}, {YesNo("Unsaved")}}}},
      {Lacks(kTables, "index_expr"),
       {{{kTables}, {Text("index_expr", 255)}},
        {{kDeleted}, {Text("Table_alias", 64), Text("index_expr", 255)}},
        {{kConditions}, {Text("Temp_fieldname", 64)}}},
       ResizeBtrieveLong},
      {Lacks(kTables, "dicttableid"),
       {{{kTables, kDeleted}, {Text("dicttableid", 5)}},
        {{kTables, kDeleted}, DictionaryOptions()}}},
      {Lacks(kHeader, "ExistingExportDestn"),
       {{{kHeader}, {YesNo("ExistingExportDestn")}}},
       KeepExportDestinations},
      {HasShortTextMask, {},
       [](Upgrade& upgrade) {
         // ReadTextFormats has no condition of its own and runs only along with the change of
         // mask. It needs the Ascii_format column, which the step for "include" adds.
         SetTextMask(upgrade, "*.txt;*.dat;*.asc;*.");
         ReadTextFormats(upgrade);
       }},
      {HasExcel4Driver, {}, RenameExcel4Driver},
      {HasExampleFunction, {}, DeleteExampleFunction},
      {[](const Upgrade& upgrade) { return !upgrade.database().HasTable(kExtras); },
       {{{kTables}, DropAll(DictionaryOptions())},
        {{kTables}, {Text("Wks_Range", 9)}}},
       [](Upgrade& upgrade) {
         // Creating the table is what ends this step's condition. It starts with the seven options
         // just dropped from qvTables, and the prompt options follow in a later step.
         CreateDictionaryExtras(upgrade);
         AddWorksheetDrivers(upgrade);
       }},
      {Lacks(kTables, "implied_decimals"),
       {{{kTables}, {Byte("implied_decimals")}},
        {{kDeleted}, DropAll(DictionaryOptions())},
        {{kDeleted}, {Text("Wks_Range", 9), Byte("implied_decimals")}}}},
      {Lacks(kDeleted, "wks_range"),
       {{{kDeleted}, {Text("Wks_Range", 9)}}}},
      {Lacks(kParameters, "AliasForSetup"),
       {{{kParameters},
         {Text("AliasForSetup", 20), Text("AppTitle", 25), Text("MainTitle", 25),
          Text("SubTitle", 120), Integer("DisableTitle")}}},
       [](Upgrade& upgrade) {
         // Both masks add "*.csv" to the earlier list, but only a library from before the major
         // change keeps the entry "*.".
         SetTextMask(upgrade,
                     upgrade.major ? "*.txt;*.dat;*.asc;*.csv;*." : "*.txt;*.dat;*.asc;*.csv");
       }},
      {Lacks(kExtras, "PromptImportSrc"),
       {{{kExtras},
         {YesNo("PromptImportSrc"), YesNo("PromptImportDestn"), YesNo("PromptExportSrc"),
          YesNo("PromptExportDestn"), YesNo("AllowDeleteAfterTransfer")}}},
       WidenQuattroMask},
      {Lacks(kParameters, "App_iconpath"),
       {{{kParameters}, {Text("App_iconPath", 64)}}},
       ResetDictionaryOptions},
      {HasUnsetDictionaryOptions, {}, FillUnsetDictionaryOptions},
      {Lacks(kTables, "wks_rangename"),
       {{{kDeleted, kTables},
         {Text("Wks_RangeName", 255), YesNo("Wks_Page"), Text("Connect_name", 30)}}}},
      {Lacks(kTables, "WksSkipBlanks"),
       {{{kDeleted, kTables}, {YesNo("WksSkipBlanks")}}},
       [](Upgrade& upgrade) {
         // This happens once, when the column is added. What the user chooses later stays, because
         // the condition no longer holds.
         Writable(upgrade.library).tblTables.Change({}, [](TableRow& row) { row.wks_skip_blanks = true; });
       }},
      {std::not_fn(Lacks(kTables, "char_format")),
       {{{kTables, kDeleted}, {Drop("char_format")}}}},
      {[](const Upgrade& upgrade) {
         // An earlier step adds Wks_Page as a Yes/No column, so an old library passes through both
         // steps: first Yes/No, then Integer. value_or supplies an empty definition where the
         // column is missing, so that its type can still be read.
         return upgrade.FindColumn(kTables, "wks_page").value_or(db::FieldDef()).type == kYesNo;
       },
       {{{kDeleted, kTables}, {Integer("Wks_Page")}}}},
      {Lacks(kSource, "field_startpos"),
       {{{kSource, kDestn}, {Long("field_startpos")}}}},
      {Lacks(kHeader, "Ignore_duplicates"),
       {{{kHeader}, {YesNo("Ignore_Duplicates")}}}},
      {Lacks("qvDrivers", "Installed"),
       {{{"qvDrivers"}, {YesNo("Installed")}}},
       [](Upgrade& upgrade) {
         // Drivers already listed when the column arrives are marked as installed. Rows added
         // afterwards are not affected.
         Writable(upgrade.library).tblDrivers.Change({}, [](DriverRow& row) { row.installed = true; });
       }},
      {Lacks(kHeader, "ReadOnly"),
       {{{kHeader}, {YesNo("ReadOnly")}}}},
      {ConvertsXbaseNumbersToDouble, {}, KeepXbaseNumberWidths},
  };
  // clang-format on
}

}  // namespace qv::upgrade
