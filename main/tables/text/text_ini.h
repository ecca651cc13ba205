// TEXT.INI describes the text files of its directory, each in a section named after the file.

#pragma once

#include <string>
#include <vector>

#include "main/common/table_choice.h"
#include "main/common/user.h"
#include "main/library/library.h"
#include "main/tables/table/table_description.h"
#include "platform/system/profile.h"

namespace qv {

// One file's section. Changes reach the disk with Save, all at once.
class TextIni {
 public:
  explicit TextIni(const TableLocation& file);

  // As they are written; empty when they are not.
  std::string Format() const;
  std::string SurroundChar() const;
  std::string ImpliedDecimals() const;
  bool ColNameHeader() const;
  // Whether the section describes any column, however well.
  bool HasColumns() const;

  // With their names in upper case; every number is a Double. A column whose width is given as
  // less than 1 throws kInvalidFileFormat.
  FieldHeader Columns() const;
  // That of the first date column, in upper case and with its delimiters: "MM/DD/YYYY".
  std::string DateFormat() const;

  // Writes ColNameHeader, Format and SurroundChar.
  void SetLayout(const TableRow& table);
  void SetImpliedDecimals(int decimals);
  // Writes one column, counted from 1. The user is told of a type that no text file has.
  void UpdateTextINILine(User& user, const TableRow& table, int column,
                         const FieldHeaderEntry& field);
  void RemoveSection();
  void Save();

 private:
  std::vector<std::string> ColumnLines() const;  // in upper case

  Profile profile_;
  std::string section_;
};

// Describes a text table from its field rows, unless its section already has columns or its
// directory is missing or read only. Other failures go to the error function, and its Abort throws
// Abandoned.
void TextINICheck(Library& library, const TableRow& table);

}  // namespace qv
