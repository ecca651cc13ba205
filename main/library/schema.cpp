/*
 * Describes the library's tables: their columns, their indexes and the struct member behind each
 * column. The helpers at the top build a TableSchema, in which the definition used to create a
 * table and the list of members used to read and write its rows grow side by side. Each table with
 * a row struct has a function that builds its schema on the first call and then returns the same
 * object. AllTables gathers the plain definitions. The bookmark that the row structs carry is not
 * a column and so is listed nowhere here.
 */
#include "main/library/schema.h"

#include <string_view>
#include <utility>

namespace qv::schema {
namespace {

using db::FieldType;

// A size matters only for text. The other types leave it at 0, and Field lets FieldTypeSize work
// out the size to store.
struct ColumnType {
  FieldType type;
  int size = 0;
};

// Takes the greatest number of characters that the column holds. The widest text column here has
// 255; longer values go into memo columns.
constexpr ColumnType Text(int size) { return {FieldType::kText, size}; }
// Ids are decimal numbers held as text, so this leaves room for ten digits. A column that refers
// to another table's id should have the same width, or a long id would not fit.
constexpr ColumnType kId = Text(10);
// For values without a useful limit, such as paths, connect strings and command lines.
constexpr ColumnType kMemo = {FieldType::kMemo};
constexpr ColumnType kYesNo = {FieldType::kYesNo};
constexpr ColumnType kByte = {FieldType::kByte};
constexpr ColumnType kInteger = {FieldType::kInteger};
constexpr ColumnType kLong = {FieldType::kLong};

// Builds the engine's field definition. The name is copied into a string of its own, so the view
// passed in need not outlive the call.
db::FieldDef Field(std::string_view name, ColumnType type) {
  return {std::string(name), type.type, db::FieldTypeSize(type.type, type.size)};
}

// Ties a column's name and type to the member that holds its value. Since the member is given by
// pointer, the order of the columns need not be that of the struct; SetupHeader, for one, lists
// ProgramAfter before BeforeWait. Members of type string, int, bool and db::FieldType occur.
template <class Row>
struct Column {
  std::string_view name;
  ColumnType type;
  Member<Row> member;
};

// An index that allows duplicates. The fields are separated by semicolons, so "setupid;table_id"
// is one index over two columns, with setupid first.
db::IndexDef Index(std::string name, std::string_view fields) {
  return {.name = std::move(name), .fields = db::ParseIndexFields(fields)};
}

// Like Index, but two records cannot have the same values in its fields.
db::IndexDef UniqueIndex(std::string name, std::string_view fields) {
  return {.name = std::move(name), .fields = db::ParseIndexFields(fields), .unique = true};
}

// The index is called PrimaryKey in each table that has one, so only the fields are given.
db::IndexDef PrimaryKey(std::string_view fields) {
  return {"PrimaryKey", db::ParseIndexFields(fields), /*primary=*/true, /*unique=*/true};
}

// Appends columns to a schema and returns it. The table is taken by value, so the caller's copy,
// if it keeps one, does not change.
template <class Row>
TableSchema<Row> With(TableSchema<Row> table, std::initializer_list<Column<Row>> columns) {
  for (const Column<Row>& column : columns) {
    // Both lists get one entry per column, so position i in def.fields and position i in members
    // are the same column. Adding to only one of them would shift every later value into the wrong
    // member.
    table.def.fields.push_back(Field(column.name, column.type));
    table.members.push_back(column.member);
  }
  return table;
}

// Starts from a schema that has a name and indexes but no columns, and lets With add them. Row
// cannot be deduced from nested braces, so callers name it, as in Table<R>(...).
template <class Row>
TableSchema<Row> Table(std::string name, std::vector<db::IndexDef> indexes,
                       std::initializer_list<Column<Row>> columns) {
  return With<Row>({.def = {.name = std::move(name), .indexes = std::move(indexes)}}, columns);
}

// Live and deleted tables have the same columns in the same order, so a TableRow fits either. Only
// the name and the indexes differ, and the caller gives those.
TableSchema<TableRow> TableOfTables(std::string name, std::vector<db::IndexDef> indexes) {
  using R = TableRow;
  // Some widths are limits on the value: surround_char holds a single character, and
  // implied_decimals is a byte, so 0 to 255. dicttableid has 5 characters rather than the 10 of
  // other ids, the same as the key of qvDictTableExtras.
  return Table<R>(std::move(name), std::move(indexes),
                  {
                      {"table_id", kId, &R::table_id},
                      {"setupid", kId, &R::setup_id},
                      {"table_name", Text(255), &R::table_name},
                      {"real_name", Text(255), &R::real_name},
                      {"database_name", kMemo, &R::database_name},
                      {"database_connect", kMemo, &R::database_connect},
                      {"connect_name", Text(30), &R::connect_name},
                      {"table_alias", Text(64), &R::table_alias},
                      {"destinationtable", kYesNo, &R::destination_table},
                      {"conditionid", kId, &R::condition_id},
                      {"dicttableid", Text(5), &R::dict_table_id},
                      {"index_expr", Text(255), &R::index_expr},
                      {"manualupdate", kYesNo, &R::manual_update},
                      {"deleteafterupdate", kYesNo, &R::delete_after_update},
                      {"lastverified", Text(64), &R::last_verified},
                      {"expanded", kYesNo, &R::expanded},
                      {"TableOrder", Text(255), &R::table_order},
                      {"ascii_format", Text(16), &R::ascii_format},
                      {"field_delimiter", Text(10), &R::field_delimiter},
                      {"surround_char", Text(1), &R::surround_char},
                      {"firstrowfields", kYesNo, &R::first_row_fields},
                      {"date_format", Text(20), &R::date_format},
                      {"date_delimiter", Text(10), &R::date_delimiter},
                      {"implied_decimals", kByte, &R::implied_decimals},
                      {"wks_range", Text(9), &R::wks_range},
                      {"wks_rangename", Text(255), &R::wks_range_name},
                      {"wks_page", kInteger, &R::wks_page},
                      {"WksSkipBlanks", kYesNo, &R::wks_skip_blanks},
                  });
}

// The columns that source and destination fields share. Each side has its own table, so the key of
// setup and field number lets a setup have a source field 3 and a destination field 3 at once, but
// not two source fields 3.
TableSchema<FieldRow> TableOfFields(std::string name) {
  using R = FieldRow;
  // field_name has two characters more than field_alias, which leaves room for a 64-character name
  // in its brackets. The indexes on alias and on name are not unique, so the engine does not stop
  // two fields of a table from sharing either. field_type is stored as the number of the enum
  // value.
  return Table<R>(
      std::move(name),
      {PrimaryKey("setupid;field_order"), Index("Setupid", "setupid"),
       Index("Index1", "setupid;table_id;field_alias"),
       Index("Index2", "setupid;table_id;field_name"), Index("Index3", "setupid;table_id")},
      {
          {"setupid", kId, &R::setup_id},
          {"table_id", kId, &R::table_id},
          {"field_order", kLong, &R::field_order},
          {"PhysicalOrder", kInteger, &R::physical_order},
          {"field_name", Text(66), &R::field_name},
          {"field_alias", Text(64), &R::field_alias},
          {"field_type", kInteger, &R::field_type},
          {"field_size", kLong, &R::field_size},
          {"field_attributes", kLong, &R::field_attributes},
          {"field_startpos", kLong, &R::field_start_pos},
          {"include", kYesNo, &R::include},
          {"calculated", kYesNo, &R::calculated},
      });
}

// A list of words in one column, which is also the primary key, so a word cannot be stored twice.
// Only the names of the table and the column vary.
TableSchema<WordRow> TableOfWords(std::string name, std::string_view column) {
  return Table<WordRow>(std::move(name), {PrimaryKey(column)},
                        {{column, Text(30), &WordRow::word}});
}

}  // namespace

// The schema is a static inside the function: it is built on the first call, even one made while
// other statics are being initialized, and the reference stays good until the program ends. The
// functions below work in the same way.
const TableSchema<SetupRow>& SetupHeader() {
  using R = SetupRow;
  // The second index is unique, so two setups cannot have the same name, whatever their ids. The
  // two field order columns are the counters from which each side's field numbers are issued.
  static const auto table =
      Table<R>("qvSetupHeader", {PrimaryKey("setupid"), UniqueIndex("SetupName", "SetupName")},
               {
                   {"setupid", kId, &R::setup_id},
                   {"SetupName", Text(255), &R::setup_name},
                   {"TransferType", Text(1), &R::transfer_type},
                   {"SourceTable_id", kId, &R::source_table_id},
                   {"Unsaved", kYesNo, &R::unsaved},
                   {"VerifySetup", kYesNo, &R::verify_setup},
                   {"SortFields", kInteger, &R::sort_fields},
                   {"ReadOnly", kYesNo, &R::read_only},
                   {"Ignore_Duplicates", kYesNo, &R::ignore_duplicates},
                   {"ExistingExportDestn", kYesNo, &R::existing_export_destn},
                   {"ProgramBefore", kMemo, &R::program_before},
                   {"ProgramAfter", kMemo, &R::program_after},
                   {"BeforeWait", kYesNo, &R::before_wait},
                   {"AfterWait", kYesNo, &R::after_wait},
                   {"BeforeMinimize", kYesNo, &R::before_minimize},
                   {"AfterMinimize", kYesNo, &R::after_minimize},
                   {"DisableGauge", kYesNo, &R::disable_gauge},
                   {"Runtimebrowse", kYesNo, &R::runtime_browse},
                   {"RuntimebrowseModify", kYesNo, &R::runtime_browse_modify},
                   {"version", Text(16), &R::version},
                   {"NumRelations", kLong, &R::num_relations},
                   {"SourceFieldOrder", kLong, &R::source_field_order},
                   {"DestnFieldOrder", kLong, &R::destn_field_order},
                   {"FromRow", kLong, &R::from_row},
                   {"ToRow", kLong, &R::to_row},
               });
  return table;
}

// Tables are keyed by their id alone, not by setup and id, so an id has to be unique over all the
// setups.
const TableSchema<TableRow>& Tables() {
  // Index1 leads to an alias within one setup, and Table_alias to an alias in any of them. Neither
  // is unique, so an alias may be repeated.
  static const auto table = TableOfTables(
      "qvTables", {PrimaryKey("table_id"), Index("Setupid", "setupid"),
                   Index("Index1", "setupid;table_alias"), Index("Table_alias", "table_alias")});
  return table;
}

// Holds rows of the same shape as qvTables but has no index, so no key stops a table id from
// occurring more than once.
const TableSchema<TableRow>& DeletedTables() {
  static const auto table = TableOfTables("qvDeletedTables", {});
  return table;
}

// The shared field columns come first and those of a source field follow, which puts
// linkedtable_id at position 12, counted from 0.
const TableSchema<FieldRow>& SourceDetail() {
  using R = FieldRow;
  // A link to a destination field consists of a table id and an alias, each as wide as the column
  // it refers to, and does not contain the field's number. round is text rather than a number, so
  // that empty, for no rounding, differs from "0", for no decimals.
  static const auto table = With<R>(TableOfFields("qvSourceDetail"),
                                    {
                                        {"linkedtable_id", kId, &R::linked_table_id},
                                        {"linkedfield_alias", Text(64), &R::linked_field_alias},
                                        {"mustformat", kYesNo, &R::must_format},
                                        {"ltrim", kYesNo, &R::ltrim},
                                        {"rtrim", kYesNo, &R::rtrim},
                                        {"leftjustify", kYesNo, &R::left_justify},
                                        {"rightjustify", kYesNo, &R::right_justify},
                                        {"Uppercase", kYesNo, &R::upper_case},
                                        {"lowercase", kYesNo, &R::lower_case},
                                        {"Propername", kYesNo, &R::proper_name},
                                        {"round", Text(10), &R::round},
                                        {"RemoveLeadingZeros", kYesNo, &R::remove_leading_zeros},
                                        {"AddLeadingZeros", kYesNo, &R::add_leading_zeros},
                                        {"Increment", Text(64), &R::increment},
                                        {"IncrementNext", kYesNo, &R::increment_next},
                                        {"spellnumber", kYesNo, &R::spell_number},
                                        {"StartPos", kLong, &R::start_pos},
                                        {"EndPos", kLong, &R::end_pos},
                                        {"lastfirst_name", kYesNo, &R::last_first_name},
                                        {"lastlast_name", kYesNo, &R::last_last_name},
                                        {"SourceDateOrder", Text(10), &R::source_date_order},
                                        {"SourceDateDelim", Text(10), &R::source_date_delim},
                                        {"source4digityear", kYesNo, &R::source_4_digit_year},
                                        {"DestnDateOrder", Text(10), &R::destn_date_order},
                                        {"DestnDateDelim", Text(10), &R::destn_date_delim},
                                        {"Destn4digityear", kYesNo, &R::destn_4_digit_year},
                                        {"default", Text(255), &R::default_value},
                                        {"userinputted", Text(255), &R::user_inputted},
                                        {"Commandline", Text(255), &R::command_line},
                                        {"INIsetting", Text(255), &R::ini_setting},
                                        {"FromRange", Text(255), &R::from_range},
                                        {"ToRange", Text(255), &R::to_range},
                                        {"RangeLog", kYesNo, &R::range_log},
                                        {"RangeSkip", kYesNo, &R::range_skip},
                                        {"RangeContinue", Text(1), &R::range_continue},
                                        {"conditionid", kId, &R::condition_id},
                                        {"specialfunction", Text(255), &R::special_function},
                                    });
  return table;
}

// Of the two field tables only this one has Decimal. The members of a FieldRow that belong to
// source fields have no column here, so they are not stored with a destination field.
const TableSchema<FieldRow>& DestnDetail() {
  static const auto table =
      With<FieldRow>(TableOfFields("qvDestnDetail"), {{"Decimal", kInteger, &FieldRow::decimal}});
  return table;
}

// The key is the setup with both tables, so a setup can relate the same two tables in the same
// direction only once.
const TableSchema<RelationRow>& Relationships() {
  using R = RelationRow;
  // The key lists are text such as "[3],[4]", in which the two sides match up by position. With
  // one-digit numbers a key takes four characters with its comma, so 255 characters hold at most
  // 64 of them. UpdateType has room for its one letter.
  static const auto table = Table<R>(
      "qvRelationships", {PrimaryKey("setupid;table_id1;table_id2"), Index("Setupid", "setupid")},
      {
          {"setupid", kId, &R::setup_id},
          {"table_id1", kId, &R::table_id1},
          {"table_id2", kId, &R::table_id2},
          {"field_order1", Text(255), &R::field_order1},
          {"field_order2", Text(255), &R::field_order2},
          {"UpdateType", Text(1), &R::update_type},
          {"OrderNum", kLong, &R::order_num},
          {"index_tag", Text(255), &R::index_tag},
          {"index_file", Text(255), &R::index_file},
          {"indexname", Text(255), &R::index_name},
          {"conditionid", kId, &R::condition_id},
      });
  return table;
}

// A rule is the set of terms that share a setup and a condition id. ConditionOrder completes the
// key, so each term of a rule needs a number of its own.
const TableSchema<ConditionRow>& Conditions() {
  using R = ConditionRow;
  // Index1 covers the two columns by which TermsOf in query_terms.cpp selects. The column
  // "operator" is bound to a member called comparison, because operator is a keyword in C++.
  // Temp_field is as wide as an alias, which is what it holds until the term has its field number.
  static const auto table =
      Table<R>("qvConditions",
               {PrimaryKey("setupid;conditionid;ConditionOrder"), Index("Setupid", "setupid"),
                Index("Index1", "setupid;conditionid")},
               {
                   {"setupid", kId, &R::setup_id},
                   {"conditionid", kId, &R::condition_id},
                   {"ConditionOrder", kLong, &R::condition_order},
                   {"conjunction", Text(10), &R::conjunction},
                   {"LeftParen", Text(10), &R::left_paren},
                   {"RightParen", Text(10), &R::right_paren},
                   {"table_id", kId, &R::table_id},
                   {"field_order", kLong, &R::field_order},
                   {"operator", Text(30), &R::comparison},
                   {"field_value", Text(255), &R::field_value},
                   {"literal", kYesNo, &R::literal},
                   {"table_id2", kId, &R::table_id2},
                   {"destn_field1", kYesNo, &R::destn_field1},
                   {"destn_field2", kYesNo, &R::destn_field2},
                   {"casesensitive", kYesNo, &R::case_sensitive},
                   {"Temp_field", Text(64), &R::temp_field},
                   {"Temp_fieldname", Text(64), &R::temp_field_name},
                   {"TransferType", Text(10), &R::transfer_type},
               });
  return table;
}

// The rule's id is the whole key, so ids must not repeat from one setup to another. That is why
// StoreReplacement can look for a rule by its id alone.
const TableSchema<ReplacementRow>& Replacements() {
  using R = ReplacementRow;
  // The search text and its replacement are limited to 255 characters each. The field is named by
  // table id and number, as in a condition's term.
  static const auto table =
      Table<R>("qvReplacements", {PrimaryKey("replaceid"), Index("Setupid", "setupid")},
               {
                   {"setupid", kId, &R::setup_id},
                   {"replaceid", kId, &R::replace_id},
                   {"table_id", kId, &R::table_id},
                   {"field_order", kLong, &R::field_order},
                   {"SearchFor", Text(255), &R::search_for},
                   {"ReplaceWith", Text(255), &R::replace_with},
                   {"matchcase", kYesNo, &R::match_case},
                   {"matchwholefield", kYesNo, &R::match_whole_field},
                   {"conditionid", kId, &R::condition_id},
               });
  return table;
}

// A table of one row needs no key or index to find it, hence the empty list.
const TableSchema<ParametersRow>& Parameters() {
  using R = ParametersRow;
  // The last setup id issued is kept as a number, while the other three ids are text like the
  // columns they are issued for. AliasForSetup may be empty, in which case SetupAlias answers
  // "Setup".
  static const auto table = Table<R>("qvParameters", {},
                                     {
                                         {"SETUPID", kLong, &R::setup_id},
                                         {"tableid", kId, &R::table_id},
                                         {"conditionid", kId, &R::condition_id},
                                         {"replaceid", kId, &R::replace_id},
                                         {"Version", Text(8), &R::version},
                                         {"runtimetitle", Text(64), &R::runtime_title},
                                         {"AliasForSetup", Text(20), &R::alias_for_setup},
                                         {"AppTitle", Text(25), &R::app_title},
                                         {"MainTitle", Text(25), &R::main_title},
                                         {"SubTitle", Text(120), &R::sub_title},
                                         {"DisableTitle", kInteger, &R::disable_title},
                                         {"App_iconpath", Text(64), &R::app_icon_path},
                                     });
  return table;
}

// A driver is identified by its name, which has 30 characters here as it does in connect_name of
// the table rows and in qvDataTypes.
const TableSchema<DriverRow>& Drivers() {
  using R = DriverRow;
  // The index on driverconnect is not unique, so several drivers may have the same connect string.
  static const auto table =
      Table<R>("qvDrivers",
               {PrimaryKey("drivername"), Index("DriverConnect", "driverconnect"),
                Index("DriverName", "drivername")},
               {
                   {"drivername", Text(30), &R::driver_name},
                   {"driverconnect", Text(255), &R::driver_connect},
                   {"defaultmask", Text(64), &R::default_mask},
                   {"UseDirForDB", kYesNo, &R::use_dir_for_db},
                   {"defaultdirectory", kMemo, &R::default_directory},
                   {"Installed", kYesNo, &R::installed},
                   {"InfFilereq", kYesNo, &R::inf_file_req},
                   {"CompoundIndex", kYesNo, &R::compound_index},
                   {"indexmask", Text(64), &R::index_mask},
                   {"tableextension", Text(10), &R::table_extension},
                   {"datatypeconversion", Text(255), &R::data_type_conversion},
                   {"password", kInteger, &R::password},
               });
  return table;
}

// Data types and choices of size share this table and are told apart by Rec_type, "D" or "S".
// Without a primary key, the engine accepts rows that are alike.
const TableSchema<DataTypeRow>& DataTypes() {
  using R = DataTypeRow;
  // All four indexes begin with the driver's name, so each serves searches within one driver.
  // data_type is bound to an enum member and stored as its number. The size occurs twice, as text
  // and as a number.
  static const auto table =
      Table<R>("qvDataTypes",
               {Index("Index1", "driver_name;data_typename;Rec_type"),
                Index("Index2", "driver_name;data_type"), Index("Index3", "driver_name;Rec_type"),
                Index("Index4", "driver_name;field_size")},
               {
                   {"driver_name", Text(30), &R::driver_name},
                   {"data_typename", Text(30), &R::data_type_name},
                   {"Rec_type", Text(1), &R::rec_type},
                   {"data_type", kInteger, &R::data_type},
                   {"field_size", Text(10), &R::field_size},
                   {"field_sizename", Text(30), &R::field_size_name},
                   {"field_sizenum", kLong, &R::field_size_num},
               });
  return table;
}

// Holds at most one row for each dictionary table, since the table's id is the whole key. That id
// has the width of dicttableid in qvTables.
const TableSchema<DictExtrasRow>& DictTableExtras() {
  using R = DictExtrasRow;
  static const auto table =
      Table<R>("qvDictTableExtras", {PrimaryKey("Table_id")},
               {
                   {"Table_id", Text(5), &R::table_id},
                   {"Default_index", Text(64), &R::default_index},
                   {"Browse_add", kYesNo, &R::browse_add},
                   {"Browse_edit", kYesNo, &R::browse_edit},
                   {"Browse_delete", kYesNo, &R::browse_delete},
                   {"Merges", kYesNo, &R::merges},
                   {"Appends", kYesNo, &R::appends},
                   {"Exports", kYesNo, &R::exports},
                   {"PromptImportSrc", kYesNo, &R::prompt_import_src},
                   {"PromptImportDestn", kYesNo, &R::prompt_import_destn},
                   {"PromptExportSrc", kYesNo, &R::prompt_export_src},
                   {"PromptExportDestn", kYesNo, &R::prompt_export_destn},
                   {"AllowDeleteAfterTransfer", kYesNo, &R::allow_delete_after_transfer},
               });
  return table;
}

// The name is the key, so a function cannot be listed twice with different numbers of parameters.
const TableSchema<FunctionRow>& Functions() {
  using R = FunctionRow;
  static const auto table = Table<R>("qvFunctions", {PrimaryKey("FunctionName")},
                                     {
                                         {"FunctionName", Text(255), &R::function_name},
                                         {"NumofParameters", kInteger, &R::num_of_parameters},
                                         {"builtin", kYesNo, &R::builtin},
                                     });
  return table;
}

// Keyed by the two-character code; the name is not indexed and could repeat.
const TableSchema<StateRow>& State() {
  static const auto table = Table<StateRow>(
      "qvState", {PrimaryKey("State_code")},
      {{"State_code", Text(2), &StateRow::state_code}, {"Name", Text(40), &StateRow::name}});
  return table;
}

// The three word tables from here on share WordRow, so nothing in a row tells which list it came
// from; the schema decides that.
const TableSchema<WordRow>& Prefix() {
  static const auto table = TableOfWords("qvPrefix", "prefix");
  return table;
}

const TableSchema<WordRow>& Suffix() {
  static const auto table = TableOfWords("qvSuffix", "suffix");
  return table;
}

// Here the column is named LastNamePrefix, like the table without its qv, while its member is
// still WordRow::word.
const TableSchema<WordRow>& LastNamePrefix() {
  static const auto table = TableOfWords("qvLastNamePrefix", "LastNamePrefix");
  return table;
}

// This table has no row struct and no members to bind, so it is a bare definition, built anew at
// each call. It has no index either. The name and the alias are as wide as in the two field
// tables, so values from there fit.
db::TableDef Structures() {
  return {
      .name = "qvStructures",
      .fields = {Field("Field_name", Text(66)), Field("Field_alias", Text(64)),
                 Field("Field_type", kInteger), Field("Field_size", kLong), Field("ID", kLong)}};
}

// Copies the 17 definitions that belong to schemas and adds qvStructures. A new table has to be
// entered here as well as given its function, or it will be missing from this list. The first call
// also builds any schema that has not been used yet.
std::vector<db::TableDef> AllTables() {
  return {SetupHeader().def,    Tables().def,        DeletedTables().def, SourceDetail().def,
          DestnDetail().def,    Relationships().def, Conditions().def,    Replacements().def,
          Parameters().def,     Drivers().def,       DataTypes().def,     DictTableExtras().def,
          Functions().def,      State().def,         Prefix().def,        Suffix().def,
          LastNamePrefix().def, Structures()};
}

}  // namespace qv::schema
