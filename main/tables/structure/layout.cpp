#include "main/tables/structure/layout.h"

#include <fmt/format.h>

#include <algorithm>

#include "main/common/file_names.h"
#include "main/common/text_format.h"
#include "main/tables/table/table_description.h"
#include "main/tables/text/text_ini.h"
#include "main/tables/worksheets/worksheet_input.h"
#include "platform/database/table_kinds.h"
#include "platform/system/number.h"
#include "platform/system/text.h"
#include "platform/worksheets/cell_range.h"
#include "platform/worksheets/conversion.h"

namespace qv {
namespace {

// Takes a format with its delimiters apart: "MM/DD/YY" is "mm-dd-yy" and "/".
void TakeDateFormat(TableRow& table, const std::string& written) {
  const std::string format = Lower(written);
  const size_t delimiter = format.find_first_not_of("mdy");
  table.date_delimiter = delimiter == format.npos ? "" : Left(format.substr(delimiter), 1);
  const auto* known = std::ranges::find_if(kDateFormats, [&](std::string_view each) {
    return ReplaceAll(each, "-", table.date_delimiter) == format;
  });
  if (known != std::end(kDateFormats)) {
    table.date_format = *known;
  } else {
    table.date_format =
        delimiter == format.npos ? format : ReplaceAll(format, table.date_delimiter, "-");
  }
}

void TakeTextLayout(TableRow& table, std::string_view chosen_format) {
  const TextIni ini(table.location());
  const std::string described = ini.Format();
  FormatChange(table, chosen_format.empty() ? described : chosen_format);
  table.date_format = kDateFormats[0];
  table.date_delimiter = "-";
  table.first_row_fields = ini.ColNameHeader();
  if (described.empty()) return;

  if (ParseTextFormat(described) == ParseTextFormat(table.ascii_format)) {
    FormatChange(table, described);
    table.surround_char = Left(ini.SurroundChar(), 1);
  }
  table.implied_decimals = IntVal(ini.ImpliedDecimals());
  if (const std::string format = ini.DateFormat(); !format.empty()) TakeDateFormat(table, format);
}

}  // namespace

bool IsText(const TableRow& table) { return db::KindOf(table.database_connect).holds_lines; }

bool IsFixedLength(const TableRow& table) {
  return IsText(table) && ParseTextFormat(table.ascii_format) == TextFormat::kFixedLength;
}

int DateWidth(const TableRow& table) {
  return static_cast<int>(Length(TableDescription(table).DateFormat));
}

void Place(TableRow& table, const TableChoice& choice) {
  table.connect_name = Upper(choice.driver_name);
  table.database_connect = choice.location.connect;
  table.database_name = choice.location.database;
  table.real_name = choice.location.name;
  table.table_name = StripExtension(choice.location.name);
  table.manual_update = choice.manual_update;
}

TableRow DescribeTable(const TableChoice& choice) {
  TableRow table{.expanded = true};
  Place(table, choice);
  if (IsText(table)) TakeTextLayout(table, choice.text_format);
  table.wks_skip_blanks = db::KindOf(table.database_connect).holds_cells;
  return table;
}

void TakeLayout(TableRow& table, const TableRow& model) {
  table.ascii_format = model.ascii_format;
  table.field_delimiter = model.field_delimiter;
  table.surround_char = model.surround_char;
  table.first_row_fields = model.first_row_fields;
  table.date_format = model.date_format;
  table.date_delimiter = model.date_delimiter;
  table.implied_decimals = model.implied_decimals;
  table.wks_range = model.wks_range;
  table.wks_range_name = model.wks_range_name;
  table.wks_page = model.wks_page;
  table.wks_skip_blanks = model.wks_skip_blanks;
}

void FormatChange(TableRow& table, std::string_view format) {
  const TextFormat kind = ParseTextFormat(format);
  const bool delimited =
      kind == TextFormat::kCommaDelimited || kind == TextFormat::kCustomDelimited;
  const std::string named = FormatDelimiter(format);
  table.field_delimiter = !delimited ? "" : named.empty() ? "," : named;
  table.surround_char = delimited ? "\"" : "";
  table.ascii_format = TextFormatName(format);
  if (kind == TextFormat::kFixedLength) table.first_row_fields = false;
}

bool IsRangeText(std::string_view range) {
  try {
    wks::ParseCellRange(range);
    return true;
  } catch (const Error&) {
    return false;
  }
}

WorkbookContents ReadWorkbookContents(Services& services, const TableRow& table) {
  WorkbookContents contents;
  std::string_view step = "OpenInputFile";
  try {
    wks::Input input = wks::Input::qv_openinputfile(FilePath(table.location()));
    for (int page = 0; page < input.qv_GetWksNPages(); ++page) {
      contents.sheets.push_back(input.qv_GetWksPageName(page));
    }
    for (int range = 0; range < input.qv_GetWksNRanges(); ++range) {
      contents.range_names.push_back(input.qv_GetWksRangeName(range));
    }
    step = "ReadDict";
    input.QV_ReadDict();
    contents.has_names_row = input.qv_GetWksNameStat();
  } catch (const Error& error) {
    if (error.number() == wks::kNoCellsFound) return contents;  // another sheet may be meant
    const Error failure(error.number(), fmt::format("{} {}", step, error.what()));
    services.ReportError("tblStructureActivate", WithFileName(failure, TableDescription(table)));
    return {};
  }
  return contents;
}

}  // namespace qv
