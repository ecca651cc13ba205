// How a run shows itself. main/app supplies the Transfer window; this default shows nothing.

#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace qv {

class RunWindow {
 public:
  virtual ~RunWindow() = default;

  // From Lock to Unlock the run owns the user interface, and only Cancel can be pressed.
  virtual void Lock() {}
  virtual void Unlock(bool /*unload*/) {}
  // Enabling also captions the button "Cancel" again, after a cancel that was not confirmed.
  virtual void EnableCancel(bool /*enabled*/) {}

  virtual void ShowStatus(std::string_view /*text*/) {}
  virtual void ShowGauge(int /*percent*/) {}
  virtual void ShowRecord(int64_t /*number*/, std::optional<int64_t> /*count*/) {}

  // What a run does to the editor's windows.
  virtual void CloseBrowseWindows(std::string_view /*table_alias*/) {}
  virtual void TableAliasChanged(std::string_view /*setup_id*/) {}
};

}  // namespace qv
