#include "main/tables/opening/host_table.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

namespace qv {

HostTable::HostTable(Services& services, const TableDescription& description, FieldHeader header)
    : TransferTable(description, LayOut(std::move(header))),
      services_(services),
      values_(fields().size()) {
  for (const FieldHeaderEntry& field : fields()) aliases_.push_back(field.Alias);
}

const Value& HostTable::dvFv(int field) const {
  return HasCurrentRecord() ? values_.at(field) : NoValue();
}

// The count comes with the first record, so until then there is taken to be that one.
int64_t HostTable::dvRecordCount() {
  const int64_t count = services_.run.gRecordCount;
  return requested_ == 0 ? std::max<int64_t>(count, 1) : count;
}

std::optional<Alteration> HostTable::dvfvSet(int field, const Value& value) {
  values_.at(field) = value;
  return std::nullopt;
}

bool HostTable::JumpTo(const Position& position) {
  if (position.offset == 0) return false;
  requested_ = position.offset - 1;
  return true;
}

bool HostTable::dvReadRecord() {
  if (!services_.host.HasHost()) return NoHostToSupply();
  if (requested_ >= dvRecordCount()) return false;
  for (Value& value : values_) value.SetEmpty();
  ++requested_;
  const DataRequest request{description_.TableAlias, requested_, aliases_, values_};
  if (services_.host.EventTransferDataRequest(request)) {
    return requested_ <= services_.run.gRecordCount;
  }
  // The records that were not supplied must not pass for the end of the table.
  if (services_.run.gInTransfer) {
    services_.CancelRun(fmt::format("The host did not supply record {} of {}.", requested_,
                                    description_.TableAlias));
  }
  return false;
}

// Nobody can give the records, which is no empty table either.
bool HostTable::NoHostToSupply() {
  if (services_.run.gInTransfer) {
    const std::string why =
        fmt::format("The table {} is supplied by a host program, and no host program is connected.",
                    description_.TableAlias);
    services_.user.ShowMessage(why, Icon::kStop, "Error");
    services_.CancelRun(why);
  }
  return false;
}

}  // namespace qv
