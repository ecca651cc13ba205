// The drivers of a new library, and the data types of each.

#include <set>
#include <string>
#include <utility>

#include "main/library/shipped_rows.h"
#include "platform/database/table_def.h"
#include "platform/database/table_kinds.h"
#include "platform/system/text.h"

namespace qv {
namespace {

using enum db::FieldType;

// A new library's row of a kind.
DriverRow ShippedDriver(const db::TableKind& kind) {
  return {.driver_name = std::string(kind.driver_name),
          .driver_connect = std::string(kind.connect),
          .default_mask = std::string(kind.default_mask),
          .use_dir_for_db = kind.is_directory(),
          .installed = kind.installed,
          .inf_file_req = kind.needs_index_file,
          .compound_index = kind.compound_index,
          .index_mask = std::string(kind.index_mask),
          .table_extension = std::string(kind.table_extension),
          .data_type_conversion = std::string(kind.type_conversion)};
}

// The rows of a kind's data types, listed under `driver`.
void AddTypes(std::vector<DataTypeRow>& rows, std::string_view driver, const db::TableKind& kind) {
  // Detects repeated names by looking at the previous choice only, so choices that share a name
  // must stand next to each other in `data_types`. Choices A/x, A/y and B without a size give D A
  // x, S A x, S A y and D B.
  std::string_view previous_name;
  for (const db::TypeChoice& choice : kind.data_types) {
    // Skipped before `previous_name` is touched, so a left-out counter does not hide the D row of
    // the next choice.
    if (choice.type == kCounter && !kind.has_counter) continue;
    DataTypeRow row{.driver_name = std::string(driver),
                    .data_type_name = std::string(choice.name),
                    .rec_type = "D",
                    .data_type = choice.type,
                    .field_size_name = std::string(choice.size_name)};
    if (!choice.size_name.empty()) {
      // A counter takes the size of a kLong. Choices without a size name skip this and keep the
      // row's default size.
      row.field_size_num = db::FieldTypeSize(choice.type == kCounter ? kLong : choice.type, 0);
      row.field_size = std::to_string(row.field_size_num);
    }
    // push_back copies the row, so changing rec_type afterwards leaves the D row alone. That D row
    // carries the size of the first choice of its name.
    if (std::exchange(previous_name, choice.name) != choice.name) rows.push_back(row);
    row.rec_type = 'S';
    if (!choice.size_name.empty()) rows.push_back(row);
  }
}

}  // namespace

// A kind's types are listed under its name in capitals; every worksheet's under one name.
std::string DataTypesName(const db::TableKind& kind) {
  // Data type rows carry this name, not the driver's own spelling, so a search for a driver's
  // types has to go through this function.
  return kind.holds_cells ? std::string(kWorksheetTypes) : Upper(kind.driver_name);
}

DriverRow WorksheetDriver(std::string name, std::string connect, std::string extension,
                          std::string mask) {
  // The members not named here, such as the index settings, keep the defaults of DriverRow.
  return {.driver_name = std::move(name),
          .driver_connect = std::move(connect),
          .default_mask = std::move(mask),
          .use_dir_for_db = true,
          .installed = true,
          .table_extension = std::move(extension),
          .data_type_conversion = kWorksheetConversion};
}

std::vector<DriverRow> ShippedDrivers() {
  std::vector<DriverRow> rows;
  // One row for each kind, even where several kinds share one list of types.
  for (const db::TableKind& kind : db::TableKinds()) rows.push_back(ShippedDriver(kind));
  return rows;
}

std::vector<DataTypeRow> ShippedDataTypes() {
  std::vector<DataTypeRow> rows;
  std::set<std::string> listed;
  for (const db::TableKind& kind : db::TableKinds()) {
    std::string name = DataTypesName(kind);
    // insert reports true only for a name not seen before. The first kind with a name therefore
    // decides its types, including whether a counter is among them; a second worksheet kind adds
    // nothing.
    if (listed.insert(name).second) AddTypes(rows, name, kind);
  }
  return rows;
}

}  // namespace qv
