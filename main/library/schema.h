// The tables of a current library, and the member of a row that each column is read into.

#pragma once

#include <string>
#include <variant>
#include <vector>

#include "main/library/rows.h"
#include "platform/database/table_def.h"

namespace qv {

template <class Row>
using Member = std::variant<std::string Row::*, bool Row::*, int Row::*, db::FieldType Row::*>;

template <class Row>
struct TableSchema {
  db::TableDef def;
  std::vector<Member<Row>> members;  // one for each field of `def`
};

namespace schema {

const TableSchema<SetupRow>& SetupHeader();
const TableSchema<TableRow>& Tables();
const TableSchema<TableRow>& DeletedTables();
const TableSchema<FieldRow>& SourceDetail();
const TableSchema<FieldRow>& DestnDetail();
const TableSchema<RelationRow>& Relationships();
const TableSchema<ConditionRow>& Conditions();
const TableSchema<ReplacementRow>& Replacements();
const TableSchema<ParametersRow>& Parameters();
const TableSchema<DriverRow>& Drivers();
const TableSchema<DataTypeRow>& DataTypes();
const TableSchema<DictExtrasRow>& DictTableExtras();
const TableSchema<FunctionRow>& Functions();
const TableSchema<StateRow>& State();
const TableSchema<WordRow>& Prefix();
const TableSchema<WordRow>& Suffix();
const TableSchema<WordRow>& LastNamePrefix();

// It holds no rows in the library: the work database gets a copy of its structure.
db::TableDef Structures();

std::vector<db::TableDef> AllTables();

}  // namespace schema
}  // namespace qv
