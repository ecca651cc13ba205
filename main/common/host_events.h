// The events that a host program is told of. These defaults are the answers when there is no host;
// main/hostapi sends the real ones.

#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/system/value.h"

namespace qv {

namespace ui {
class Form;
}

struct SetupIdentity {
  std::string id;
  std::string name;
  std::string transfer_type;  // "I" or "E"
};

struct TransferIdentity {
  SetupIdentity setup;
  std::string source_aliases;  // joined by ",", the primary source first
  std::string destination_aliases;
};

struct NewSetupTable {
  std::string database;
  std::string table;
  std::string file_type;
};

// How a dictionary table is offered in the Lists dialog. The host may change all of it.
struct DictTableDisplay {
  std::string texts[4];
  int number = 0;
};

struct FunctionCall {
  std::string_view name;
  std::string_view arguments;
  std::string_view table_alias;
  std::string_view field_alias;
};

struct InvalidData {
  enum class Type {
    kTooLong = 1,
    kInvalidDate = 2,
    kOverflow = 3,
    kDuplicateKey = 101,
    kNullKey = 102,
  };

  Type type;
  std::string_view message;
  std::string_view table_alias;
  std::string_view field_alias;
};

// One record of a table that the host supplies, to be filled by its commands.
struct DataRequest {
  std::string_view table_alias;
  int64_t record = 0;
  std::span<const std::string> field_aliases;
  std::span<Value> values;
};

enum class RowAnswer { kGoOn, kCancel, kSkip };  // a host that cannot be reached cancels
enum class HostErrorAnswer { kNone, kAbort, kIgnore, kEndProgram, kRetry };
enum class FunctionVerdict { kNoHost, kNoAnswer, kRefused, kAccepted };
enum class SetupList { kOpenForm, kRunForm };

// An event that answers a bool answers false when the host refuses. While an event is sent, the
// host's commands are carried out: they read and change the run's tables and current values.
class HostEvents {
 public:
  virtual ~HostEvents() = default;

  virtual bool HasHost() const { return false; }
  // Why the last event could not be delivered to the host, which has gone; empty while it answers.
  virtual std::string LostHost() const { return ""; }

  virtual bool EventApp_start() { return true; }
  virtual bool EventEndProgram() { return true; }
  virtual HostErrorAnswer EventErrortrap(std::string_view /*label*/, int /*number*/,
                                         std::string_view /*text*/, int /*stage*/) {
    return HostErrorAnswer::kNone;
  }
  virtual bool EventFormLoad(ui::Form& /*form*/) { return true; }

  // The editor and its dialogs.
  virtual bool EventNewTransferSetup(const SetupIdentity&, const NewSetupTable& /*source*/,
                                     const NewSetupTable& /*destination*/) {
    return true;
  }
  virtual bool EventOpenTransferSetup(const SetupIdentity&) { return true; }
  virtual bool EventActivateTransferSetup(const SetupIdentity&) { return true; }
  virtual bool EventSaveTransferSetup(const SetupIdentity&) { return true; }
  virtual bool EventCloseTransferSetup(const SetupIdentity&) { return true; }
  virtual bool EventDisplaySetupName(SetupList, const SetupIdentity&) { return true; }
  virtual bool EventDisplayDictTable(DictTableDisplay&) { return true; }
  virtual bool EventDisplayExtFunction(std::string_view /*setup_id*/, std::string_view /*function*/,
                                       std::string_view /*expression*/,
                                       std::string_view /*aliases*/) {
    return true;
  }
  virtual FunctionVerdict EventValidateExtFunction(std::string_view /*function*/) {
    return FunctionVerdict::kNoHost;
  }
  // `rights` holds "A", "E" and "D" for add, edit and delete; the host may change it.
  virtual bool EventBrowseTable(std::string_view /*setup_id*/, std::string_view /*table_alias*/,
                                bool /*dictionary*/, std::string& /*rights*/) {
    return true;
  }

  // A run. Record numbers and counts are those of the RunStatus.
  virtual bool EventTransferStart(const TransferIdentity&) { return true; }
  virtual bool EventTransferInit(const TransferIdentity&) { return true; }
  virtual RowAnswer EventTransferRow() { return RowAnswer::kGoOn; }
  virtual bool EventEvalFunction(const FunctionCall&, const Value& /*current*/) { return true; }
  // The host's number: 0 goes on, 1 cancels, 2 skips the record.
  virtual int EventInvalidData(const InvalidData&, const Value&) { return 0; }
  // The host supplies the values of a record of a manually updated table, and the record count.
  virtual bool EventTransferDataRequest(const DataRequest&) { return true; }
  // False when the completion message is not to be shown.
  virtual bool EventTransferEnd(const SetupIdentity&, bool /*cancelled*/, int64_t /*records*/) {
    return true;
  }
};

}  // namespace qv
