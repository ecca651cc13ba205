/*
 * Narrows a typed name down to a table in steps that share driver_ and choice_. The name becomes a
 * full path or a bare data source name, then the file's content, its extension or the user's
 * answer settles the driver. TakeFile starts choice_ afresh and branches on use_dir_for_db: either
 * the directory is the database and the file its table, or the file is a database whose table
 * TakeTable adds. TakeTable and the private checks read what TakeFile has set, so it has to come
 * first. RowForBrowsing stands apart and turns a finished choice into a row.
 */
#include "main/tables/pickers/table_picker.h"

#include <fmt/format.h>

#include <algorithm>
#include <ranges>
#include <utility>

#include "main/common/connect.h"
#include "main/common/file_names.h"
#include "main/common/text_format.h"
#include "main/library/aliases.h"
#include "main/tables/opening/file_types.h"
#include "main/tables/opening/name_checks.h"
#include "main/tables/opening/upper_case_path.h"
#include "main/tables/table/same_table.h"
#include "main/tables/text/text_ini.h"
#include "main/tables/text/text_sampling.h"
#include "platform/database/table_kinds.h"
#include "platform/system/error.h"
#include "platform/system/file.h"
#include "platform/system/text.h"

namespace qv {
namespace {

using Purpose = TablePrompt::Purpose;

// The string shrinks to the count that ReadAt returns, so a file of 3 bytes gives 3 characters and
// an empty file gives an empty string, which IsReadable relies on.
std::string FirstBytes(const Path& file) {
  std::string bytes(512, '\0');
  bytes.resize(File(file, File::Mode::kRead).ReadAt(0, bytes.data(), bytes.size()));
  return bytes;
}

// Such a file is known by its content, whatever it is called.
bool HasOwnFormat(const Path& file) {
  try {
    return IsFile(file) && FirstBytes(file).starts_with("SQLite format 3");
  } catch (const Error&) {
    // An unreadable file merely counts as not ours here. For a table that has to exist, IsReadable
    // reads it again and tells the user the reason.
    return false;
  }
}

// A server type's name is a data source only if it has no directory, does not fit the type's mask
// and matches no file, with or without ".dsn". So "shop" beside a shop.dsn is a file, while
// "Sales.eu" with neither file present is a data source.
bool NamesDataSource(const Path& file, std::string_view name, const DriverRow& type) {
  return db::KindOf(type.driver_connect).is_server() && Path(name).Parent().empty() &&
         !MatchesMasks(name, type.default_mask) && !IsFile(file) && !IsFile(file.text() + ".dsn");
}

// Only the last part of the path is searched for a dot: "v1.2/a" as a text file becomes
// "v1.2/a.txt", but a name such as "made.elsewhere" stays as it is. An empty driver_connect stands
// for our own format, hence ".mdb".
std::string WithUsualExtension(const Path& file, const DriverRow& type) {
  if (Contains(file.FileName(), ".") || IsAllFiles(type)) return file.text();
  if (type.driver_connect.empty()) return file.text() + ".mdb";
  if (db::KindOf(type.driver_connect).holds_lines) return file.text() + ".txt";
  if (db::KindOf(type.driver_connect).is_server()) return file.text() + ".dsn";
  return AddExtension(file.text(), type);
}

// The search runs from the end of the list, so where several drivers share a connect or a mask,
// the one listed last wins.
template <class Test>
std::optional<DriverRow> LastDriver(const Library& library, Test suits) {
  for (const DriverRow& driver : std::views::reverse(library.gDrivers)) {
    if (suits(driver)) return driver;
  }
  return std::nullopt;
}

// Empty for a missing file; none after a message.
std::optional<std::string> DetectFormat(User& user, const Path& file) {
  if (!IsFile(file)) return "";
  if (std::optional<std::string> format = DetectTextFormat(file)) return format;
  user.ShowMessage("Error: Record size exceeds 64K limit.  Cannot open file.", Icon::kExclamation);
  return std::nullopt;
}

// The format of the file's TEXT.INI section; empty when there is none or the user rejects it.
std::string FormatToKeep(Services& services, const TableLocation& file) {
  const std::string format = Upper(TextIni(file).Format());
  // While gRunSetupId is set, the stored format is taken without a question.
  if (format.empty() || !services.run.gRunSetupId.empty()) return format;
  const bool keep = services.user.Confirm(
      fmt::format("Table structure has already been defined for Text File '{}'.  Use the existing "
                  "structure?",
                  file.name),
      "Question");
  return keep ? format : "";
}

void ForgetStructure(const TableLocation& file) {
  TextIni ini(file);
  // Leaving here keeps TEXT.INI from being saved when it holds no format for the file.
  if (ini.Format().empty()) return;
  ini.RemoveSection();
  ini.Save();
}

}  // namespace

TablePicker::TablePicker(OpenTables& tables, TableChoice current, TablePrompt prompt)
    : tables_(tables),
      user_(tables.services().user),
      current_(std::move(current)),
      prompt_(std::move(prompt)) {}

std::optional<Path> TablePicker::FileNamed(const Path& directory, std::string_view name,
                                           const DriverRow& type) const {
  const Path typed = Path(name).IsAbsolute() ? Path(name) : directory / name;
  // A mask such as "*.txt" is no file name, so it is refused like an empty entry.
  if (name.empty() || typed.FileName().starts_with('*')) {
    user_.ShowMessage("Please enter a file name.");
    return std::nullopt;
  }
  // The bare name goes on as a relative path, and that is how the later steps tell a data source
  // from a file.
  if (NamesDataSource(typed, name, type)) return name;

  const Path file = WithUsualExtension(typed, type);
  // A file in our own format is accepted under whatever name it has. For others the check sees the
  // name as typed, before an extension was added.
  if (!HasOwnFormat(file) && !VerifyFileName(user_, typed.FileName())) return std::nullopt;
  if (EqualsNoCase(file.Extension(), "DDF") && !EqualsNoCase(file.Stem(), "FILE")) {
    user_.ShowMessage("Btrieve DDF files must be called FILE.DDF.", Icon::kExclamation);
    return std::nullopt;
  }
  return file;
}

std::optional<DriverRow> TablePicker::DriverOf(const Path& file, const DriverRow& selected) const {
  // The selected type stands when the prompt fixes it or when the name is a data source, which has
  // no file to examine. "All Files" is no driver by itself and so goes on to the search.
  if (!IsAllFiles(selected) && (prompt_.keep_file_type || !file.IsAbsolute())) return selected;

  const Library& library = tables_.library();
  const auto with_connect = [&](std::string_view connect) {
    return LastDriver(library, [&](const DriverRow& driver) {
      return EqualsNoCase(driver.driver_connect, connect);
    });
  };
  const auto has_mask = [&](const DriverRow& driver) {
    return !IsAllFiles(driver) && MatchesMasks(file.FileName(), driver.default_mask);
  };
  // A Btrieve dictionary has our own format too.
  if (!current_.create && !EqualsNoCase(file.Extension(), "DDF") && HasOwnFormat(file)) {
    // Content goes before the masks: a no_paradox.db in our own format opens with our driver even
    // if Paradox is selected. When no such driver is listed, the masks decide.
    if (auto own = with_connect("")) return own;
  }
  // The selected type is tried before the whole list, so that a mask it shares with another driver
  // does not take the user away from it.
  if (has_mask(selected)) return selected;
  // The typed extension names the kind of file, for a new one as much as for one that exists.
  if (auto driver = LastDriver(library, has_mask)) return driver;
  // Any name will do for a new file of the chosen type.
  if (current_.create && !IsAllFiles(selected)) return selected;

  const bool is_text = user_.Confirm(
      fmt::format("File extension '{}' was not recognized.  Is this a Text/ASCII file?",
                  Upper(file.Extension())));
  return is_text ? with_connect(kTextConnect) : std::nullopt;
}

TablePicker::Verdict TablePicker::TakeFile(const Path& file, const DriverRow& driver) {
  // IsReadable, TakeDatabase and Verify work with driver_, so it is set before any of them runs.
  // Rebuilding choice_ whole drops the text format, table name and other results of an earlier
  // try.
  driver_ = driver;
  choice_ = {.driver_name = driver.driver_name,
             .location = {.connect = driver.driver_connect},
             .manual_update = current_.manual_update,
             .create = current_.create};
  if (!current_.create && file.IsAbsolute()) {
    // Nothing is made for a table that has to be there.
    if (!(driver.use_dir_for_db ? DirExists(file.Parent()) : IsFile(file))) {
      user_.ShowMessage(file.text() + "\rFile Path does not exist.");
      return Verdict::kRefused;
    }
    if (IsFile(file) && !IsReadable(file)) return Verdict::kRefused;
  }
  return driver.use_dir_for_db ? TakeTableFile(file) : TakeDatabase(file);
}

TablePicker::Verdict TablePicker::TakeDatabase(const Path& file) {
  if (prompt_.purpose == Purpose::kDestination &&
      IsSameFile(file, tables_.library().gLibraryFile)) {
    user_.ShowMessage(file.text() +
                          "\rThis is the library, which holds the setups.  It may not be "
                          "a destination.",
                      Icon::kExclamation);
    return Verdict::kRefused;
  }
  // Noted before VerifyDatabase runs, as it decides what a failure means: for a database that is
  // still to be made the user has cancelled, for an existing one or a server another name may be
  // given.
  const bool to_be_made = !db::KindOf(driver_.driver_connect).is_server() && !IsFile(file);
  const std::optional<std::string> path = VerifyDatabase(tables_, file.text(), driver_, true);
  if (!path) return to_be_made ? Verdict::kCancelled : Verdict::kRefused;
  // UpperCasePath builds its result from the root, which would turn a data source name into a
  // path, so such a name is only put in upper case.
  choice_.location.database = file.IsAbsolute() ? UpperCasePath(*path) : Upper(*path);
  if (!HostAsksForDatabaseOnly()) return Verdict::kNeedsTable;

  // TakeTable is not called on this way, so the name comes from the current table and the check
  // against the source is made here.
  choice_.location.name = current_.location.name;
  return SuitsSource(choice_.location) ? Verdict::kAccepted : Verdict::kRefused;
}

TablePicker::Verdict TablePicker::TakeTableFile(const Path& file) {
  TableLocation& table = choice_.location;
  table.database = UpperCasePath(file.Parent());
  table.name = StoredTableName(table.database, file.FileName(), driver_);
  // This stands ahead of VerifyDatabase and the question about the text structure, so that a
  // destination which is refused anyway costs the user no answer.
  if (!SuitsSource(table)) return Verdict::kRefused;
  if (!VerifyDatabase(tables_, table.database, driver_, true)) return Verdict::kCancelled;

  const bool is_text = table.kind().holds_lines;
  const std::string kept_format = is_text ? FormatToKeep(tables_.services(), table) : "";
  if (is_text) {
    // An empty kept_format means that there is no stored structure or that the user has turned it
    // down, and the file's content is examined instead. A file that does not exist yet passes with
    // an empty format; only a failed detection ends the pick.
    const auto format = kept_format.empty() ? DetectFormat(user_, FilePath(table)) : kept_format;
    if (!format) return Verdict::kCancelled;
    choice_.text_format = *format;
  }

  // The dictionary may describe a file that is yet to come, but never replaces one.
  const bool create =
      prompt_.purpose == Purpose::kDictionary ? !IsFile(FilePath(table)) : current_.create;
  if (!Verify(table.name, create)) return create ? Verdict::kCancelled : Verdict::kRefused;
  // The section goes only after Verify has accepted the table. Removed any earlier, it would be
  // lost even when the user backs out.
  if (is_text && kept_format.empty()) ForgetStructure(table);
  return Verdict::kAccepted;
}

bool TablePicker::TakeTable(std::string_view name) {
  // The name is tried on a copy, and Verify writes to choice_ only on success, so after a refusal
  // TakeTable can be called again with another name.
  TableLocation table = choice_.location;
  table.name = name;
  return SuitsSource(table) && Verify(name, current_.create);
}

bool TablePicker::SuitsSource(const TableLocation& table) const {
  if (!prompt_.source || prompt_.purpose != Purpose::kDestination) return true;
  const TableLocation& source = *prompt_.source;
  // A table outside the engine can have the very file that holds the source's database as its own,
  // which comparing the two tables need not reveal.
  const bool replaces_database =
      !table.kind().in_engine && IsSameFile(FilePath(table), source.database);
  // An import into an existing table may have its source as destination; with create set, even an
  // import is held to the rule for exports.
  const bool exporting = current_.create || !prompt_.importing;
  if (exporting && (replaces_database || IsSameTable(table, source))) {
    user_.ShowMessage("You may not export a file to itself.", Icon::kExclamation);
    return false;
  }
  if (table.kind().holds_cells && source.kind().holds_cells) {
    user_.ShowMessage(
        "Sorry, you may not convert directly from one worksheet format to another worksheet.  "
        "Consider converting to an intermediate format such as Access and then convert that table "
        "to a new worksheet file.",
        Icon::kInformation);
    return false;
  }
  return true;
}

bool TablePicker::IsReadable(const Path& file) const {
  // An empty text file will do where the fields are not taken from it.
  const bool is_text = db::KindOf(driver_.driver_connect).holds_lines;
  // An empty text file is refused only if its fields are wanted: as a kSource it fails, but with
  // keep_file_type it passes. An empty file of another kind is refused either way.
  const bool gives_fields =
      !prompt_.keep_file_type &&
      (prompt_.purpose == Purpose::kSource || prompt_.purpose == Purpose::kDestinationBase);
  std::string fault;
  try {
    const std::string start = FirstBytes(file);
    if (start.empty() && (gives_fields || !is_text)) fault = "This file is empty.";
    if (is_text && start.find('\0') != start.npos) fault = "This is not a text file.";
  } catch (const Error& error) {
    fault = UnreadableFileText(error);
  }
  if (!fault.empty()) user_.ShowMessage(file.text() + "\r" + fault, Icon::kExclamation);
  return fault.empty();
}

bool TablePicker::HostAsksForDatabaseOnly() const {
  const Library& library = tables_.library();
  const std::string& name = current_.location.name;
  // The current name may be the prompt's alias, its RealName, or the real name of the table that
  // the alias stands for in the running setup, compared without regard to case.
  const auto is_about_table = [&](const TablePromptEntry& entry) {
    const std::optional<TableRow> table = library.FindTable(
        TableAliasID(library, tables_.services().run.gRunSetupId, entry.TableAlias));
    return EqualsNoCase(entry.TableAlias, name) || EqualsNoCase(entry.RealName, name) ||
           (table && EqualsNoCase(table->real_name, name));
  };
  return !name.empty() && std::ranges::any_of(tables_.gTablePrompts, [&](const auto& entry) {
    return entry.PromptDatabase && !entry.PromptTable && is_about_table(entry);
  });
}

bool TablePicker::Verify(std::string_view name, bool create) {
  const std::optional<VerifiedTable> verified =
      VerifyTableName(tables_, choice_.location.database, name, driver_, create);
  if (!verified) return false;
  // The verified name and create flag replace the ones asked for, as the check may settle on
  // others.
  choice_.location.name = verified->name;
  choice_.create = verified->create;
  choice_.existing_destination = verified->existing_destination;
  return true;
}

std::optional<TableRow> RowForBrowsing(User& user, const TableChoice& table) {
  const TableLocation& place = table.location;
  TableRow row{.table_name = StripExtension(place.name),
               .real_name = place.name,
               .database_name = place.database,
               .database_connect = place.connect,
               .connect_name = table.driver_name,
               .table_alias = place.name,
               .manual_update = table.manual_update};
  if (!place.kind().holds_lines) return row;

  // A stored layout goes before a detected one, and the file's content is not examined when there
  // is one. Only a detected comma-delimited file is given the double quote as its surrounding
  // character.
  if (const TextIni ini(place); !ini.Format().empty()) {
    row.ascii_format = ini.Format();
    row.first_row_fields = ini.ColNameHeader();
    row.surround_char = ini.SurroundChar();
  } else if (const std::optional<std::string> format = DetectFormat(user, FilePath(place))) {
    row.ascii_format = *format;
    if (ParseTextFormat(*format) == TextFormat::kCommaDelimited) row.surround_char = '"';
  } else {
    return std::nullopt;
  }
  // The delimiter follows from ascii_format, so it is set after either branch has filled that in.
  row.field_delimiter = FormatDelimiter(row.ascii_format);
  return row;
}

}  // namespace qv
