// The kinds of table the program moves data between, and what each can do. One row a kind: the
// engine's drivers open theirs by it, a new library's driver rows are made from it, and the rest
// of the program asks a kind what it can do rather than reading its connect string again.
//
// Facts only: opening a table is its driver's work (drivers/drivers.cpp), and text files and
// worksheets, which the engine knows nothing of, are read and written above this floor.

#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "platform/database/table_def.h"

namespace qv::db {

// What the name of a kind's database is.
enum class Storage {
  kOneFile,    // a file that holds every table
  kDirectory,  // a directory, with a file for each table
  kServer,     // a data source's name, no path
};

// The rules that a field name of the kind must follow.
enum class FieldNames {
  kAny,      // the engine's own: up to 64 characters
  kXbase,    // letters, digits and "_", up to 10
  kParadox,  // no parentheses, up to 25
  kText,     // no "=" or quote, and no ",", which would split the names line
};

// One way that a kind stores a field, as a new library lists it for the structure grid. The
// choices that share a name are the sizes of one data type, and the first of them is its standard.
// Without a size name the user types the size.
struct TypeChoice {
  std::string_view name;
  FieldType type;
  std::string_view size_name;
};

struct TableKind {
  std::string_view driver_name;  // as the file-type lists show it
  std::string_view connect;      // what a table's connect string begins with, as a library holds it
  std::string_view isam_key;     // in "Installable ISAMs"; empty for a kind that is always there
  std::string_view default_mask;  // the files to offer, ";"-separated
  std::string_view table_extension;
  std::string_view index_mask;       // the index files of a kind that keeps them beside its tables
  std::string_view type_conversion;  // the engine types a field becomes, as a library holds it
  std::span<const TypeChoice> data_types;  // in the order the structure grid offers them
  int sheet_type = -1;  // a worksheet's file type, as the worksheet readers and writers number it
  Storage storage = Storage::kOneFile;
  FieldNames field_names = FieldNames::kAny;
  int widest_text = 255;          // in characters, as the structure grid allows
  bool bounded_text = false;      // its files have no room for a wider Text: one is cut to fit
  bool installed = true;          // in a new library
  bool needs_index_file = false;  // its indexes are listed in a file beside the table
  bool compound_index = false;    // one index file holds several indexes
  bool has_counter = false;       // a Counter field gives each new record the next number
  bool makes_database = false;    // building a table makes its database file when there is none

  // What it can do.
  bool in_engine = true;    // the database engine opens it; else the program reads and writes it
  bool can_seek = true;     // a record can be sought by the keys of an index
  bool can_merge = true;    // a related record can be found and updated in place
  bool can_append = true;   // records can be added after those it holds
  bool has_indexes = true;  // a relation to it names an index; a data source finds records itself
  bool keeps_key = false;   // its primary key orders its records and refuses a duplicate
  bool keeps_deleted = false;  // a deleted record stays in the file, marked, until it is packed
  bool defined_in_dictionary = false;  // its database is a dictionary file that defines each table
  bool holds_lines = false;            // a text file, whose layout a TEXT.INI section describes
  bool holds_cells = false;            // a worksheet: a range of cells, its first row the names

  bool is_server() const { return storage == Storage::kServer; }
  bool is_directory() const { return storage == Storage::kDirectory; }
  // The longest field name it takes, in characters.
  size_t longest_field_name() const;
};

// Every kind, in the order a new library lists them.
std::span<const TableKind> TableKinds();

// The kind that a connect string names: its first item (text files and worksheets: its whole
// text), compared without regard to case. An unknown connect string answers an unnamed kind: an
// engine table, or none when it begins with "EXT;".
const TableKind& KindOf(std::string_view connect);

// Whether the connect string names a listed kind.
bool IsKnownKind(std::string_view connect);

}  // namespace qv::db
