/*
 * Holds a constant row for each kind of table and finds the row that a connect string names.
 * Builder functions fill in what the rows of one family share, and the defaults in TableKind
 * supply whatever a row leaves out. Lookups go through FindKind, which reduces the string asked
 * for and each row's own string to names it can compare. KindOf falls back to one of two unnamed
 * rows, so it returns a reference to a constant that lives as long as the program, whether or not
 * the kind is known.
 */
#include "platform/database/table_kinds.h"

#include <algorithm>

#include "platform/system/text.h"

namespace qv::db {
namespace {

// Each number keeps its type, and with it the width and decimals that hold it: a Long becomes
// N(11,0) and a Currency N(21,4), not a Double's N(24,15).
constexpr std::string_view kDbaseConversion = "[1] [2] [3] [4] [5] [6] [7] [8] [10] [11=0] [12]";
// The numbers are those of FieldType, and "[11=0]" in the dBase string turns kLongBinary into
// kNone. FoxPro keeps 11, in step with its type list, which has General where dBase's doesn't.
constexpr std::string_view kFoxProConversion = "[1] [2] [3] [4] [5] [6] [7] [8] [10] [11] [12]";
// A Yes/No and a Byte become an Integer here, and a Long, Currency or Single becomes a Double. The
// large types, 11 and 12, become kNone, which is the one difference from version 4 below.
constexpr std::string_view kParadox3Conversion =
    "[1=3] [2=3] [3] [4=7] [5=7] [6=7] [7] [8] [10] [11=0] [12=0]";
constexpr std::string_view kParadox4Conversion =
    "[1=3] [2=3] [3] [4=7] [5=7] [6=7] [7] [8] [10] [11] [12]";
// A Long stays a Long, while the other numbers become Doubles. A Memo isn't dropped but becomes
// Text, 10.
constexpr std::string_view kTextConversion =
    "[1=7] [2=7] [3=7] [4] [5=7] [6=7] [7] [8] [10] [11=0] [12=10]";
// Every number becomes a Double, the only numeric type that kCellTypes offers.
constexpr std::string_view kWorksheetConversion =
    "[1=7] [2=7] [3=7] [4=7] [5=7] [6=7] [7] [8] [10] [11=0] [12=0]";

using enum FieldType;

// A Counter is offered only where the kind has one.
constexpr TypeChoice kEngineTypes[] = {
    {"Text", kText, ""},
    {"Memo", kMemo, "-"},
    {"Number", kDouble, "Double"},
    {"Number", kByte, "Byte"},
    {"Number", kInteger, "Integer"},
    {"Number", kLong, "Long Integer"},
    {"Number", kSingle, "Single"},
    {"Date/Time", kDate, "8"},
    {"Currency", kCurrency, "8"},
    {"Counter", kCounter, "4"},
    {"Yes/No", kYesNo, "1"},
    {"OLE Object", kLongBinary, "-"},
};

// The sizes of Numeric are the types whose numbers it holds, each with its own width. The last
// type is FoxPro's only.
constexpr TypeChoice kXbaseTypes[] = {
    {"Character", kText, ""},           {"Numeric", kDouble, "Double"},
    {"Numeric", kByte, "Byte"},         {"Numeric", kInteger, "Integer"},
    {"Numeric", kLong, "Long Integer"}, {"Numeric", kSingle, "Single"},
    {"Numeric", kCurrency, "Currency"}, {"Date", kDate, "8"},
    {"Logical", kYesNo, "1"},           {"Memo", kMemo, "-"},
    {"General", kLongBinary, "-"},
};
// A view of the same array without its last entry. General must stay last: a type added after it
// would put General in dBase's list and leave the new one out.
constexpr std::span<const TypeChoice> kDbaseTypes =
    std::span(kXbaseTypes).first(std::size(kXbaseTypes) - 1);

// The last two came with version 4.
constexpr TypeChoice kParadoxTypes[] = {
    {"Alphanumeric", kText, ""},
    {"Number", kDouble, "Double"},
    {"Short Number", kInteger, "Integer"},
    {"Currency", kCurrency, "8"},
    {"Date", kDate, "8"},
    {"Memo", kMemo, "-"},
    {"OLE Object", kLongBinary, "-"},
};
// Leaves out Memo and OLE Object by position, so those two must remain at the end of the array.
constexpr std::span<const TypeChoice> kParadox3Types =
    std::span(kParadoxTypes).first(std::size(kParadoxTypes) - 2);

// A text file's choices are the same three field types that a worksheet has, but its numbers and
// dates differ from a cell's in their size names.
constexpr TypeChoice kTextTypes[] = {
    {"Text", kText, ""}, {"Numeric", kDouble, ""}, {"Date", kDate, ""}};

constexpr TypeChoice kCellTypes[] = {
    {"Text", kText, ""}, {"Numeric", kDouble, "Double"}, {"Date", kDate, "8"}};

// What the dBase and FoxPro rows share; the arguments are what sets them apart. Whether one index
// file holds several indexes follows from the mask: "*.NDX" gives false, "*.MDX" and "*.CDX" give
// true. A new mask counts as compound unless the comparison is extended.
constexpr TableKind Xbase(std::string_view name, std::string_view connect,
                          std::string_view isam_key, std::string_view index_mask,
                          std::string_view conversion, std::span<const TypeChoice> types) {
  // The initializers have to keep the order in which TableKind declares its members, or this
  // doesn't compile.
  return {.driver_name = name,
          .connect = connect,
          .isam_key = isam_key,
          .default_mask = "*.DBF",
          .table_extension = "DBF",
          .index_mask = index_mask,
          .type_conversion = conversion,
          .data_types = types,
          .storage = Storage::kDirectory,
          .field_names = FieldNames::kXbase,
          .widest_text = 254,
          .bounded_text = true,
          .needs_index_file = true,
          .compound_index = index_mask != "*.NDX",
          .keeps_deleted = true};
}

// Unlike Xbase this sets no index mask and asks for no index file, and the widest text stays at
// the default of 255.
constexpr TableKind Paradox(std::string_view name, std::string_view connect,
                            std::string_view isam_key, std::string_view conversion,
                            std::span<const TypeChoice> types) {
  return {.driver_name = name,
          .connect = connect,
          .isam_key = isam_key,
          .default_mask = "*.DB",
          .table_extension = "DB",
          .type_conversion = conversion,
          .data_types = types,
          .storage = Storage::kDirectory,
          .field_names = FieldNames::kParadox,
          .bounded_text = true,
          .keeps_key = true};
}

// A file that the program reads and writes itself, record by record from the first.
constexpr TableKind OutsideEngine(TableKind kind) {
  // `kind` is a copy, and these four values replace whatever the caller put in its row. All else
  // passes through, which is how a worksheet keeps its `can_append = false` while a text file
  // keeps the default of true.
  kind.storage = Storage::kDirectory;
  kind.in_engine = false;
  kind.can_seek = false;
  kind.can_merge = false;
  return kind;
}

constexpr TableKind Worksheet(std::string_view name, std::string_view connect,
                              std::string_view extension, std::string_view mask, int sheet_type) {
  // The storage isn't given here because OutsideEngine sets it.
  return OutsideEngine({.driver_name = name,
                        .connect = connect,
                        .default_mask = mask,
                        .table_extension = extension,
                        .type_conversion = kWorksheetConversion,
                        .data_types = kCellTypes,
                        .sheet_type = sheet_type,
                        .bounded_text = true,
                        .can_append = false,
                        .holds_cells = true});
}

// The order of a new library's rows.
constexpr TableKind kKinds[] = {
    {.driver_name = "Quorvel Database",
     .connect = "",
     .default_mask = "*.MDB",
     .type_conversion = "SAME",
     .data_types = kEngineTypes,
     .has_counter = true,
     .makes_database = true},
    {.driver_name = "ODBC",
     .connect = "ODBC;",
     .default_mask = "*.DSN",
     .type_conversion = "SAME",
     .data_types = kEngineTypes,
     .storage = Storage::kServer,
     .can_seek = false,
     .has_indexes = false},
    {.driver_name = "Btrieve",
     .connect = "BTRIEVE;",
     .isam_key = "BTRIEVE",
     .default_mask = "*.DDF",
     .type_conversion = "SAME",
     .data_types = kEngineTypes,
     .installed = false,
     .defined_in_dictionary = true},
    Xbase("dBase III", "DBASE III;", "dBase III", "*.NDX", kDbaseConversion, kDbaseTypes),
    Xbase("dBase IV", "DBASE IV;", "dBase IV", "*.MDX", kDbaseConversion, kDbaseTypes),
    Xbase("FoxPro 2.5", "FOXPRO 2.5;", "FoxPro 2.5", "*.CDX", kFoxProConversion, kXbaseTypes),
    Paradox("Paradox 3.x", "PARADOX 3.X;", "Paradox 3.X", kParadox3Conversion, kParadox3Types),
    Paradox("Paradox 4.x", "PARADOX 4.X;", "Paradox 4.X", kParadox4Conversion, kParadoxTypes),
    OutsideEngine({.driver_name = "Text File",
                   .connect = "EXT;TEXT",
                   .default_mask = "*.txt;*.dat;*.asc;*.csv",
                   .table_extension = "TXT",
                   .type_conversion = kTextConversion,
                   .data_types = kTextTypes,
                   .field_names = FieldNames::kText,
                   .holds_lines = true}),
    Worksheet("Excel v2.1-5.0", "EXT;EXCEL", "XLS", "*.XLS", 7),
    Worksheet("Lotus 123 v1.0-v2.x", "EXT;LOTUS", "WK1", "*.WKS;*.WK1;*.WK2", 0),
    Worksheet("Lotus 123 v3.0-v5.0", "EXT;LOTUS3", "WK1", "*.WK3;*.WK4;*.WK5", 1),
    Worksheet("Quattro PRO v1.0-v6.0", "EXT;QUATTRO", "WQ1", "*.WKQ;*.WQ?;*.WB?", 11),
    Worksheet("Symphony v1.x", "EXT;SYMPHONY", "WR1", "*.WR?", 15),
};

// A connect string that no row names: no driver opens it, and it is asked what an engine table
// can do.
constexpr TableKind kUnknown{};
// Stands in for an unlisted "EXT;" string, so a caller that asks `in_engine` or `can_seek` gets
// the answer for a file outside the engine.
constexpr TableKind kUnknownOutsideEngine = OutsideEngine({});

constexpr std::string_view kOutsideEngine = "EXT;";

// A text file's or a worksheet's kind is its whole connect string; an engine driver's is the first
// item, and the items after it say where and how to connect.
std::string_view KindName(std::string_view connect) {
  // Cut at its first ";", each of these strings would be just "EXT" and they would all match the
  // first such row. An engine string is cut: "ODBC;DSN=Sales" gives "ODBC".
  if (StartsWithNoCase(connect, kOutsideEngine)) return Trim(connect);
  return Trim(connect.substr(0, connect.find(';')));
}

const TableKind* FindKind(std::string_view connect) {
  const std::string_view name = KindName(connect);
  // The row's string is reduced in the same way as the caller's, so "odbc;DSN=Sales" and the row's
  // "ODBC;" meet as "odbc" and "ODBC". The first match wins, so two rows mustn't reduce to the
  // same name.
  const auto found = std::ranges::find_if(
      kKinds, [&](const TableKind& kind) { return EqualsNoCase(name, KindName(kind.connect)); });
  return found == std::end(kKinds) ? nullptr : &*found;
}

}  // namespace

size_t TableKind::longest_field_name() const {
  switch (field_names) {
    case FieldNames::kXbase:
      return 10;
    case FieldNames::kParadox:
      return 25;
    // Both go on to the 64 below. With no default case, a compiler that checks enum switches can
    // point out a rule added later.
    case FieldNames::kAny:
    case FieldNames::kText:
      break;
  }
  return 64;
}

std::span<const TableKind> TableKinds() { return kKinds; }

// Never fails: "EXT;OTHER" gets the unnamed row outside the engine and "OTHER;" the unnamed engine
// row, whose list of data types is empty.
const TableKind& KindOf(std::string_view connect) {
  if (const TableKind* kind = FindKind(connect)) return *kind;
  return StartsWithNoCase(connect, kOutsideEngine) ? kUnknownOutsideEngine : kUnknown;
}

// The way to tell a listed kind from the fallback rows of KindOf, which returns a usable row for
// either.
bool IsKnownKind(std::string_view connect) { return FindKind(connect) != nullptr; }

}  // namespace qv::db
