/*
 * Loads control libraries and carries calls and exceptions between them and the program. Load
 * makes one Library for each name, whose constructor runs VBINITCC and receives the model through
 * RegisterModel; it stays loaded until the host goes. CallControl and CallProgram work as a pair
 * through failure_, which the second fills and the first empties by throwing.
 */
#include "platform/controlhost/control_host.h"

#include <fmt/format.h>

#include <utility>

#include "platform/system/directories.h"
#include "platform/system/error.h"
#include "platform/system/guards.h"
#include "platform/tasks/shared_library.h"

namespace qv {

class ControlHost::Library final : private ControlLoader {
 public:
  Library(const ControlHostSettings& settings, const std::string& name)
      : settings_(settings),
        module_(settings.directory.empty() ? SystemDirectory() : settings.directory, name),
        terminate_(module_.Find<decltype(VBTERMCC)>("VBTERMCC")) {
    const auto initialize = module_.Find<decltype(VBINITCC)>("VBINITCC");
    // VBINITCC has to run before model_ is tested, since it is what calls RegisterModel.
    if (!initialize(settings.version, !settings.design_mode, *this) || !model_) {
      throw Error(kCannotLoadLibrary, fmt::format("Can't load custom control {}", name));
    }
  }
  // The body runs before module_ is destroyed, so the library's code is still there for the call.
  ~Library() { terminate_(); }

  const ControlModel& model() const { return *model_; }

 private:
  bool RegisterModel(const ControlModel& model) override {
    model_ = &model;
    return true;
  }

  void ShowErrorBox(std::string_view text) override {
    if (settings_.show_error_box) settings_.show_error_box(text);
  }

  const ControlHostSettings& settings_;
  SharedLibrary module_;
  decltype(VBTERMCC)* terminate_;
  const ControlModel* model_ = nullptr;
};

ControlHost::ControlHost(ControlHostSettings settings) : settings_(std::move(settings)) {}

ControlHost::~ControlHost() = default;

const ControlModel& ControlHost::Load(const std::string& library) {
  // If loading throws, the entry stays null and the next Load tries again.
  std::unique_ptr<Library>& loaded = libraries_[library];
  if (!loaded) loaded = std::make_unique<Library>(settings_, library);
  return loaded->model();
}

std::string ControlHost::NameNewControl(const ControlModel& model) {
  // Numbers are not reused: after Socket1 and Socket2 comes Socket3, even if both are gone. The
  // map's keys point at the model's text, which needs the library to stay loaded.
  return fmt::format("{}{}", model.default_name, ++controls_named_[model.default_name]);
}

int32_t ControlHost::CallControl(const std::function<int32_t()>& call) {
  // Calls can nest, when a handler uses another control. Each starts with no failure, so it throws
  // only what arose within it.
  const ScopedValue own_failure(failure_, nullptr);
  const int32_t result = call();
  if (failure_) std::rethrow_exception(failure_);
  return result;
}

bool ControlHost::CallProgram(const std::function<void()>& call) noexcept {
  try {
    call();
    return true;
  } catch (...) {
    // The first exception is kept, and later ones in the same call are dropped.
    if (!failure_) failure_ = std::current_exception();
    return false;
  }
}

}  // namespace qv
