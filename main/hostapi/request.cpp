#include "main/hostapi/request.h"

#include "main/tables/opening/open_tables.h"
#include "platform/system/text.h"

namespace qv {

void Require(bool condition, int number, std::string_view text) {
  if (!condition) throw CommandRefusal{number, std::string(text)};
}

bool Request::DuringFieldEvent() const {
  return desk.services.run.gCurrentEvent.starts_with("TRANSFER") && !During(kDuringTransferStart);
}

TransferTable& Request::SelectedTable(int refusal) const {
  for (const auto& table : tables.tables()) {
    if (EqualsNoCase(Trim(table->description().TableAlias), selected.table_alias)) return *table;
  }
  throw CommandRefusal{refusal, "Table alias '" + selected.table_alias + "' not found."};
}

std::string Request::NextValue() {
  return Present(message.NextItem(), 40064,
                 "The message ends before the value of its last command.");
}

}  // namespace qv
