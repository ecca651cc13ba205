// The rows of the library's tables. schema.cpp names the column behind each member.
//
// A null or missing column reads as empty, 0 or false. Ids are decimal numbers held as text.

#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "main/common/table_choice.h"
#include "platform/database/table.h"
#include "platform/database/table_def.h"
#include "platform/system/text.h"

namespace qv {

// The data dictionary is stored as a setup that no list shows.
inline constexpr std::string_view kDictionaryId = "DICT";
inline constexpr std::string_view kDictionaryName = "QV DATA DICTIONARY";

enum class Side { kSource, kDestination };

// qvSetupHeader
struct SetupRow {
  bool IsExport() const { return transfer_type == "E"; }

  std::string setup_id;
  std::string setup_name;
  std::string transfer_type;    // "I" or "E"
  std::string source_table_id;  // of the primary source
  bool unsaved = false;
  bool verify_setup = false;
  int sort_fields = 0;
  bool read_only = false;
  bool ignore_duplicates = false;
  bool existing_export_destn = false;
  std::string program_before;
  bool before_wait = false;
  bool before_minimize = false;
  std::string program_after;
  bool after_wait = false;
  bool after_minimize = false;
  bool disable_gauge = false;
  bool runtime_browse = false;
  bool runtime_browse_modify = false;
  std::string version;
  int num_relations = 0;
  int source_field_order = 0;  // the next number to issue
  int destn_field_order = 0;
  int from_row = 0;
  int to_row = 0;
  db::Bookmark bookmark = 0;
};

// qvTables and qvDeletedTables
struct TableRow {
  Side side() const { return destination_table ? Side::kDestination : Side::kSource; }
  TableLocation location() const { return {database_name, database_connect, real_name}; }

  std::string table_id;
  std::string setup_id;
  std::string table_name;  // without an extension
  std::string real_name;
  std::string database_name;
  std::string database_connect;
  std::string connect_name;  // the driver's name
  std::string table_alias;
  bool destination_table = false;
  std::string condition_id;
  std::string dict_table_id;
  std::string index_expr;
  bool manual_update = false;
  bool delete_after_update = false;
  std::string last_verified;
  bool expanded = false;
  std::string table_order;

  std::string ascii_format;
  std::string field_delimiter;
  std::string surround_char;
  bool first_row_fields = false;
  std::string date_format;
  std::string date_delimiter;
  int implied_decimals = 0;

  std::string wks_range;
  std::string wks_range_name;
  int wks_page = 0;
  bool wks_skip_blanks = false;
  db::Bookmark bookmark = 0;
};

// qvSourceDetail and qvDestnDetail
struct FieldRow {
  // A row that is not linked holds blanks, or nothing.
  bool IsLinked() const { return !IsBlank(linked_table_id); }

  std::string setup_id;
  std::string table_id;
  int field_order = 0;  // from 1, for each side of a setup; every reference to the field uses it
  int physical_order = 0;
  std::string field_name;  // "[name]", or the expression of a calculated field
  std::string field_alias;
  db::FieldType field_type = db::FieldType::kText;
  int field_size = 0;
  int field_attributes = 0;
  int field_start_pos = 0;
  bool include = false;
  bool calculated = false;

  // Of a destination field only.
  int decimal = 0;

  // Of a source field only.
  std::string linked_table_id;
  std::string linked_field_alias;
  bool must_format = false;
  bool ltrim = false;
  bool rtrim = false;
  bool left_justify = false;
  bool right_justify = false;
  bool upper_case = false;
  bool lower_case = false;
  bool proper_name = false;
  std::string round;  // the number of decimals; empty for no rounding
  bool remove_leading_zeros = false;
  bool add_leading_zeros = false;
  std::string increment;
  bool increment_next = false;
  bool spell_number = false;
  int start_pos = 0;
  int end_pos = 0;
  bool last_first_name = false;
  bool last_last_name = false;
  std::string source_date_order;
  std::string source_date_delim;
  bool source_4_digit_year = false;
  std::string destn_date_order;
  std::string destn_date_delim;
  bool destn_4_digit_year = false;
  std::string default_value;
  std::string user_inputted;
  std::string command_line;
  std::string ini_setting;
  std::string from_range;
  std::string to_range;
  bool range_log = false;
  bool range_skip = false;
  std::string range_continue;  // "A" ask, "E" end the run, anything else go on
  std::string condition_id;
  std::string special_function;
  db::Bookmark bookmark = 0;
};

// qvRelationships
struct RelationRow {
  std::string setup_id;
  std::string table_id1;     // the driving table
  std::string table_id2;     // the related table
  std::string field_order1;  // key lists such as "[3],[4]"
  std::string field_order2;
  std::string update_type;  // "O"verwrite, "A"ppend, "U"pdate or "L"ook up
  int order_num = 0;
  std::string index_tag;
  std::string index_file;
  std::string index_name;
  std::string condition_id;
  db::Bookmark bookmark = 0;
};

// qvConditions: one term of a selection rule
struct ConditionRow {
  std::string setup_id;
  std::string condition_id;
  int condition_order = 0;
  std::string conjunction;
  std::string left_paren;
  std::string right_paren;
  std::string table_id;
  int field_order = 0;
  std::string comparison;   // the column "operator"
  std::string field_value;  // a literal, or the number of the field compared to
  bool literal = false;
  std::string table_id2;
  bool destn_field1 = false;
  bool destn_field2 = false;
  bool case_sensitive = false;
  std::string temp_field;
  std::string temp_field_name;
  std::string transfer_type;
  db::Bookmark bookmark = 0;
};

// qvReplacements
struct ReplacementRow {
  std::string setup_id;
  std::string replace_id;
  std::string table_id;
  int field_order = 0;
  std::string search_for;
  std::string replace_with;
  bool match_case = false;
  bool match_whole_field = false;
  std::string condition_id;
  db::Bookmark bookmark = 0;
};

// qvParameters, which has one row
struct ParametersRow {
  std::string SetupAlias() const { return alias_for_setup.empty() ? "Setup" : alias_for_setup; }

  int setup_id = 0;  // the last ids issued
  std::string table_id;
  std::string condition_id;
  std::string replace_id;
  std::string version;
  std::string runtime_title;
  std::string alias_for_setup;
  std::string app_title;
  std::string main_title;
  std::string sub_title;
  int disable_title = 0;
  std::string app_icon_path;
  db::Bookmark bookmark = 0;
};

// qvDrivers
struct DriverRow {
  std::string driver_name;
  std::string driver_connect;
  std::string default_mask;
  bool use_dir_for_db = false;
  std::string default_directory;
  bool installed = false;
  bool inf_file_req = false;
  bool compound_index = false;
  std::string index_mask;
  std::string table_extension;
  std::string data_type_conversion;
  int password = 0;
  db::Bookmark bookmark = 0;
};

// qvDataTypes
struct DataTypeRow {
  std::string driver_name;
  std::string data_type_name;
  std::string rec_type;  // "D" a data type, "S" a choice of size
  db::FieldType data_type = db::FieldType::kNone;
  std::string field_size;
  std::string field_size_name;
  int field_size_num = 0;
  db::Bookmark bookmark = 0;
};

// qvDictTableExtras
struct DictExtrasRow {
  std::string table_id;
  std::string default_index;
  bool browse_add = false;
  bool browse_edit = false;
  bool browse_delete = false;
  bool merges = false;
  bool appends = false;
  bool exports = false;
  bool prompt_import_src = false;
  bool prompt_import_destn = false;
  bool prompt_export_src = false;
  bool prompt_export_destn = false;
  bool allow_delete_after_transfer = false;
  db::Bookmark bookmark = 0;
};

// qvFunctions
struct FunctionRow {
  std::string function_name;
  int num_of_parameters = 0;
  bool builtin = false;
  db::Bookmark bookmark = 0;
};

// qvState
struct StateRow {
  std::string state_code;
  std::string name;
  db::Bookmark bookmark = 0;
};

// qvPrefix, qvSuffix and qvLastNamePrefix
struct WordRow {
  std::string word;
  db::Bookmark bookmark = 0;
};

}  // namespace qv
