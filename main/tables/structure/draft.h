// A table's definition while the Table Structure dialog has it. Until it is saved the library gets
// nothing but a new setup's header and the rules of the query, which Discard takes back; no file is
// written.

#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "main/library/rows.h"
#include "main/tables/opening/open_tables.h"
#include "main/tables/structure/field_grid.h"
#include "main/tables/structure/layout.h"
#include "main/tables/structure/request.h"

namespace qv {

class StructureDraft {
 public:
  // The request must outlive the draft, and follows a table that is moved.
  StructureDraft(OpenTables& tables, StructureRequest& request);
  StructureDraft(const StructureDraft&) = delete;
  StructureDraft& operator=(const StructureDraft&) = delete;

  // Finds the table, asking where it is if need be, and reads its fields; there are none when it
  // cannot be read. Throws Abandoned when the user gives up or the library's rows are missing.
  void Open();
  // In place of saving. A new setup goes as a whole, with a source that was saved before.
  void Discard();

  OpenTables& tables() const { return tables_; }
  const StructureRequest& request() const { return request_; }
  const WorkbookContents& workbook() const { return workbook_; }
  // Whether the file can be shown beside its fields.
  bool HasPreview() const { return has_preview_; }

  // Lets the user pick another file or table. False when none was picked.
  bool TableRequestTag();

  // Each of these reads a source again where that can change its fields.
  void ChangeFormat(std::string_view format);
  void ChangeFirstRow(bool holds_names);
  // After any other change of the layout in `table`: a delimiter, the sheet, the range.
  void RefreshStructure();

  // The query and the deleting of records are the primary source's, whichever table is shown.
  const TableRow& primary_source() const { return primary_; }
  bool ShowsPrimarySource() const { return primary_.table_id == table.table_id; }
  std::vector<FieldRow> PrimarySourceFields();
  // A primary source that is in the library takes these at once.
  void SetQuery(std::string condition_id);
  void SetDeleteAfterUpdate(bool wanted);
  // Lets the query follow the fields that were renamed.
  void UpdateQuery();

  // The side's table as the request describes it, and the fields that it has of itself.
  TableRow NewRow(Side side) const;
  StructureRows FieldsAsFound(const TableRow& row) const;

  TableRow table;
  FieldGrid grid;
  bool make_primary = false;

 private:
  Library& library() const { return tables_.library(); }
  User& user() const { return tables_.services().user; }
  void ProvideHeader();
  bool HasBase() const;
  bool BaseIsSource() const;
  TableRow BaseRow() const;
  std::string TemplateOf(Side side) const;
  bool IsThere(const TableChoice& choice) const;
  void Locate();
  bool PickTable();
  TableRow StoredRow() const;
  void Load();
  bool LookIntoSource();
  StructureRows ReadFields();
  StructureRows BaseFields() const;
  void Show(StructureRows rows);
  void Replace(StructureRows rows);
  bool CanReread() const;

  OpenTables& tables_;
  StructureRequest& request_;
  TableRow primary_;
  WorkbookContents workbook_;
  bool has_preview_ = false;
  bool added_header_ = false;
};

}  // namespace qv
