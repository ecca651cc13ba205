/*
 * Builds a small working import: a text file with its description, a database with an empty table
 * to fill, and the library rows that join the two. SampleFields is the one list of columns from
 * which the description, the table and the field rows are made, so these agree in order and names.
 * AddSampleSetup writes the files first and then adds the library rows in one transaction: tables,
 * header, linked fields and the relationship.
 */
#include "main/library/sample_setup.h"

#include <fmt/format.h>

#include <string>
#include <vector>

#include "main/common/connect.h"
#include "main/library/field_rows.h"
#include "main/library/library_writes.h"
#include "platform/system/file.h"
#include "platform/system/profile.h"
#include "platform/system/text.h"

namespace qv {
namespace {

using enum db::FieldType;

// The same name serves as the file's name, as its section in TEXT.INI and as the real name of the
// source table, so the three have to change together.
constexpr char kTextFile[] = "SAMPLE.TXT";
constexpr char kDatabaseFile[] = "SAMPLE.MDB";
constexpr char kTable[] = "Customers";
// Names the index both where the table is created and where the relationship refers to it.
constexpr char kKeyIndex[] = "PrimaryKey";

// The columns stand in the order of SampleFields, below a line of names. The values show what an
// import has to cope with: a comma inside quotes, an apostrophe, an accented letter, zip codes
// whose leading zero would be lost in a number, and a negative amount.
constexpr std::string_view kRecords = R"("Number","Name","City","Zip","Since","Balance"
1001,"Ada Brennan","Boston","02110",1994-03-15,1250.75
1002,"Okafor, Chidi","Newark","07102",1998-11-02,0.00
1003,"Renée Dubois","Portland","04101",2005-07-21,318.40
1004,"Sam O'Neill","Denver","80202",2012-01-09,-42.10
1005,"Mei Tanaka","Seattle","98101",2021-09-30,9800.00
)";

// One column in its two forms. The sizes differ in meaning: Number is 6 characters wide in the
// text but a 4-byte long in the table, and Balance goes from 13 characters to an 8-byte currency.
struct SampleField {
  db::FieldDef in_text;
  db::FieldDef in_table;
  std::string description;  // as TEXT.INI has it
};

// The first is the key.
std::vector<SampleField> SampleFields() {
  // The width in each description repeats the size of the text form, so a change to one needs the
  // same change to the other. A new column also needs a value in each line of kRecords.
  return {
      {{"Number", kDouble, 6}, {"Number", kLong, 4}, "Numeric Width 6"},
      {{"Name", kText, 40}, {"Name", kText, 40}, "Char Width 40"},
      {{"City", kText, 30}, {"City", kText, 30}, "Char Width 30"},
      {{"Zip", kText, 10}, {"Zip", kText, 10}, "Char Width 10"},
      {{"Since", kDate, 10}, {"Since", kDate, 8}, "Date(yyyy-mm-dd) width 10"},
      {{"Balance", kDouble, 13}, {"Balance", kCurrency, 8}, "Numeric Width 13.2"},
  };
}

// Writes the records and their description.
void WriteTextFile(const Path& directory) {
  // A text file that is already there is left alone, so changes made to it survive. Its entries in
  // TEXT.INI are set again each time.
  if (!IsFile(directory / kTextFile)) ReplaceFile(directory / kTextFile, WithCrLf(kRecords));
  Profile descriptions(directory / "TEXT.INI");
  descriptions.Set(kTextFile, "ColNameHeader", "True");
  descriptions.Set(kTextFile, "Format", "COMMADELIMITED");
  descriptions.Set(kTextFile, "SurroundChar", "\"");
  for (int column = 1; const SampleField& field : SampleFields()) {
    // The columns are numbered from 1, so the first entry is Col1 with the value "Number" Numeric
    // Width 6, the name in quotes.
    descriptions.Set(kTextFile, fmt::format("Col{}", column++),
                     fmt::format("\"{}\" {}", field.in_text.name, field.description));
  }
  descriptions.Save();
}

// Makes sure that the database and its table exist without touching what they hold.
void CreateDestination(Services& services, const Path& file) {
  db::TableDef def{.name = kTable};
  for (const SampleField& field : SampleFields()) def.fields.push_back(field.in_table);
  // The key is the first field, so this has to follow the loop that fills the list; front() on an
  // empty list would be undefined.
  def.indexes = {{kKeyIndex, {{def.fields.front().name}}, /*primary=*/true, /*unique=*/true}};

  db::Engine& engine = services.engine;
  // An existing database is opened rather than replaced, and the table is created only if it is
  // missing, so records from earlier runs stay.
  const auto database = IsFile(file) ? engine.OpenDatabase({file.text()})
                                     : engine.CreateDatabase(file, services.settings.gDbLanguage);
  if (!database->HasTable(kTable)) database->CreateTable(def);
}

// For a text source the directory plays the part of the database and the file that of the table.
// The real name is SAMPLE.TXT, while the table name and the alias are its stem, SAMPLE. The format
// columns describe the layout that kRecords has.
TableRow AddSource(Library& library, const std::string& setup_id, const Path& directory) {
  return Writable(library).tblTables.Add({.table_id = library.NewTableId(),
                                          .setup_id = setup_id,
                                          .table_name = Path(kTextFile).Stem(),
                                          .real_name = kTextFile,
                                          .database_name = directory.text(),
                                          .database_connect = std::string(kTextConnect),
                                          .connect_name = "Text File",
                                          .table_alias = Path(kTextFile).Stem(),
                                          .expanded = true,
                                          .ascii_format = "Comma Delimited",
                                          .field_delimiter = ",",
                                          .surround_char = "\"",
                                          .first_row_fields = true,
                                          .date_format = "yyyy-mm-dd",
                                          .date_delimiter = "-"});
}

// Here the database is the file itself. The connect string is left empty, and destination_table is
// what makes side() answer kDestination.
TableRow AddDestination(Library& library, const std::string& setup_id, const Path& file) {
  return Writable(library).tblTables.Add({.table_id = library.NewTableId(),
                                          .setup_id = setup_id,
                                          .table_name = kTable,
                                          .real_name = kTable,
                                          .database_name = file.text(),
                                          .connect_name = "Quorvel Database",
                                          .table_alias = Upper(kTable),
                                          .destination_table = true,
                                          .expanded = true});
}

// Adds the fields in pairs, one on each side, and links the source field to the destination field.
void AddLinkedFields(Library& library, const TableRow& source, const TableRow& destination) {
  for (int position = 0; const SampleField& field : SampleFields()) {
    FieldRow from = SetupFieldAdd(library, source, field.in_text);
    FieldRow to = SetupFieldAdd(library, destination, field.in_table);
    // Positions count from 0 and are the same on both sides, unlike field_order, which counts from
    // 1.
    from.physical_order = to.physical_order = position++;
    from.linked_table_id = to.table_id;
    // The link is by table id and alias, not by field number. The alias is read from the row that
    // SetupFieldAdd returned, so the link names the field as it was added.
    from.linked_field_alias = to.field_alias;
    Writable(library).tblSourceDetail.Save(from);
    // SetupFieldAdd could not know the positions or the link, so both rows are written a second
    // time.
    Writable(library).tblDestnDetail.Save(to);
  }
}

}  // namespace

void AddSampleSetup(Library& library, const Path& directory) {
  Services& services = library.services();
  // The files are made before the transaction begins and are not part of it: if adding the rows
  // fails, they remain, and the next call uses them as they are.
  WriteTextFile(directory);
  CreateDestination(services, directory / kDatabaseFile);

  db::Transaction transaction(services.engine);
  const std::string setup_id = library.NewSetupId();
  const TableRow source = AddSource(library, setup_id, directory);
  const TableRow destination = AddDestination(library, setup_id, directory / kDatabaseFile);
  // The header names its source table, so the tables have to be added first to have their ids.
  // num_relations counts the single relationship added below.
  Writable(library).tblSetupHeader.Add({.setup_id = setup_id,
                                        .setup_name = "SAMPLE",
                                        .transfer_type = "I",
                                        .source_table_id = source.table_id,
                                        .runtime_browse = true,
                                        .runtime_browse_modify = true,
                                        .version = services.settings.gVersion,
                                        .num_relations = 1});
  // Number is the first field added on each side, so it gets field number 1, and that is what
  // "[1]" means in the relationship's two key lists.
  AddLinkedFields(library, source, destination);
  // A merge by customer number: it asks no question, and running it again adds nobody twice.
  Writable(library).tblRelationships.Add({.setup_id = setup_id,
                                          .table_id1 = source.table_id,
                                          .table_id2 = destination.table_id,
                                          .field_order1 = "[1]",
                                          .field_order2 = "[1]",
                                          .update_type = "U",
                                          .order_num = 1,
                                          .index_tag = kKeyIndex,
                                          .index_name = kKeyIndex});
  // Until this point none of the rows is final, so a failure on the way leaves no setup without
  // its fields or its relationship.
  transaction.Commit();
}

}  // namespace qv
