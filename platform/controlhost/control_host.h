// The host of a program's custom controls: it loads their libraries and lends them the program's
// services. It must outlive its controls, and every call into them.

#pragma once

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/controlhost/control_interface.h"

namespace qv {

// Each function may be left empty.
struct ControlHostSettings {
  // Called every 25 ms while a control waits, as in a synchronous send: it handles the program's
  // pending events, without waiting for more. It may dispatch, and may take as long as it likes.
  std::function<void()> serve_windows;
  std::function<void(std::string_view text)> show_error_box;
  std::function<void(std::string_view file, std::string_view keyword)> show_help;

  bool design_mode = false;
  uint16_t version = kControlInterfaceVersion;
  std::string directory;  // of the libraries; empty for the system directory
};

class ControlHost {
 public:
  explicit ControlHost(ControlHostSettings settings = {});
  ~ControlHost();
  ControlHost(const ControlHost&) = delete;
  ControlHost& operator=(const ControlHost&) = delete;

  const ControlHostSettings& settings() const { return settings_; }

  // Loads the library, such as "VNSV", the first time. Throws kCannotLoadLibrary.
  const ControlModel& Load(const std::string& library);
  // "Socket1", "Socket2" and so on.
  std::string NameNewControl(const ControlModel& model);

  // An exception cannot pass through a control. One that the program throws when a control calls
  // it back is held, and thrown again when the call into the control has returned.
  int32_t CallControl(const std::function<int32_t()>& call);
  bool CallProgram(const std::function<void()>& call) noexcept;

 private:
  class Library;

  ControlHostSettings settings_;
  std::map<std::string, std::unique_ptr<Library>> libraries_;
  std::map<std::string_view, int> controls_named_;
  std::exception_ptr failure_;
};

}  // namespace qv
