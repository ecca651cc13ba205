// A statement of an ODBC connection, and the values that go in and come out.

#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/database/drivers/odbc/odbc_connection.h"
#include "platform/database/table_def.h"
#include "platform/system/value.h"

namespace qv::db {

// Parameters and columns count from 0.
class OdbcStatement {
 public:
  explicit OdbcStatement(OdbcConnection& connection);
  OdbcStatement(OdbcConnection& connection, const std::string& text);  // prepared

  SQLHSTMT handle() const { return handle_.get(); }
  void Check(SQLRETURN result) { connection_.Check(result, handle_); }

  // The type is that of the field which the value is for, where that is known.
  void Bind(int parameter, const Value& value, FieldType type = FieldType::kNone);
  // Answers the number of records that it touched.
  int64_t Execute(std::span<const Value> parameters = {});

  std::vector<FieldDef> Fields();
  bool Fetch();
  // A row's columns must be read in their order. A value that is not of the type comes as text.
  Value Get(int column, FieldType type = FieldType::kText);

 private:
  struct Parameter {
    std::string bytes;
    SQLLEN size = 0;
  };

  bool GetBytes(int column, SQLSMALLINT form, std::string& bytes);

  OdbcConnection& connection_;
  OdbcHandle handle_;
  std::vector<Parameter> parameters_;
};

}  // namespace qv::db
