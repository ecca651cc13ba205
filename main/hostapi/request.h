// One message of a host while its commands are carried out, and what a command is.

#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <QAction>
#include <QPointer>

#include "main/dialogs/desk.h"
#include "main/hostapi/host_session.h"
#include "main/hostapi/protocol.h"
#include "main/hostapi/qvhost.h"
#include "main/runtime/runtime.h"
#include "main/tables/table/transfer_table.h"
#include "platform/system/value.h"

namespace qv {

// Thrown by a command that cannot be carried out. It ends the message and is the APIERR reply.
// The library's Refusal is another type: two of one name in one program share their destructor.
struct CommandRefusal {
  int number;
  std::string text;
};

// Throws the refusal unless the condition holds.
void Require(bool condition, int number, std::string_view text);
// The value that is there, or else the refusal.
template <class T>
T Present(std::optional<T> value, int number, std::string_view text) {
  if (!value) throw CommandRefusal{number, std::string(text)};
  return *std::move(value);
}

// What the earlier commands of the message have selected.
struct Selection {
  std::string table_alias;  // in upper case, like the field's
  std::string field_alias;
  bool is_destination = false;
  int field_number = 0;  // within its table, from 1; 0 while none is selected
  QPointer<QAction> menu_item;
};

struct Request {
  bool IsRead() const { return operation == "R"; }
  bool IsAnswer() const { return operation == "A"; }
  bool IsWrite() const { return operation == "S" || IsAnswer(); }

  bool During(std::string_view event) const { return desk.services.run.gCurrentEvent == event; }
  // From TRANSFERINIT to TRANSFEREND, when the run's fields are there.
  bool DuringFieldEvent() const;

  // The open table of the selected alias; there being none is refused with that number.
  TransferTable& SelectedTable(int refusal) const;

  // An item that is to be stored, and so must not be missing.
  std::string NextValue();

  void AddText(std::string_view text) { results.push_back("C" + std::string(text)); }
  void AddNumber(const Value& number) { results.push_back("N" + number.ToText()); }

  Desk& desk;
  OpenTables& tables;
  HostSession& session;
  Runtime& runtime;
  std::string sender;
  IncomingMessage message;
  std::string operation;
  Selection selected;
  std::vector<std::string> results;
};

struct HostCommand {
  QvCommand code;
  void (*carry_out)(Request&);
};

// The program as a whole and its windows; a run's tables and options; its fields and values.
std::span<const HostCommand> ProgramCommands();
std::span<const HostCommand> TableCommands();
std::span<const HostCommand> FieldCommands();

}  // namespace qv
