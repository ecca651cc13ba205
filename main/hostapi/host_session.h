// What the events that go to a host and the commands that come from it have in common.

#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include <QPointer>

#include "main/common/host_events.h"
#include "platform/forms/form.h"

namespace qv {

// The values of gCurrentEvent by which commands know when they are allowed.
inline constexpr std::string_view kDuringAppStart = "APP_START";
inline constexpr std::string_view kDuringBrowseTable = "EVENTBROWSETABLE";
inline constexpr std::string_view kDuringDictTable = "EVENTDISPLAYDICTTABLE";
inline constexpr std::string_view kDuringTransferStart = "TRANSFERSTART";
inline constexpr std::string_view kDuringTransferInit = "TRANSFERINIT";
inline constexpr std::string_view kDuringTransferRow = "TRANSFERROW";

// What gRecordCount holds while a data request waits for QV_DATAREADY.
inline constexpr int64_t kAwaitingData = -1;

struct HostSession {
  std::string gApiHost;  // the host's socket; empty while there is none
  std::string lost;      // why the last event could not be delivered; empty when it was
  std::string module_version;
  std::string EventReply;
  QPointer<ui::Form> current_window;          // the last that FORMLOAD told of
  const DataRequest* data_request = nullptr;  // while one is being answered
  // What was refused of the host's answer to that request, which so was not supplied.
  std::optional<std::string> refused_answer;

  bool starting = true;
  // The command texts of runs that were asked for while the program was not yet, or not yet again,
  // at leisure. A host cannot know when that is.
  std::deque<std::string> postponed_runs;
};

}  // namespace qv
