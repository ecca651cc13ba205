// The entry of every test program that opens windows. They are offscreen unless QT_QPA_PLATFORM
// asks for a real display.

#include <gmock/gmock.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/forms/application.h"
#include "platform/system/guards.h"
#include "tests/support/qt/script.h"

namespace {

// The smallest screen that windows are made for, 1024x768; QT_SCALE_FACTOR=1.5 makes it the room
// that large fonts leave. The file lives as long as the tests.
void OffscreenOnTheSmallestScreen(const std::filesystem::path& config) {
  std::ofstream(config) << R"({"screens": [{"name": "small", "x": 0, "y": 0, "width": 1024,
                                             "height": 768, "logicalDpi": 96, "dpr": 1}]})";
  const std::string platform = "offscreen:configfile=" + config.string();
  setenv("QT_QPA_PLATFORM", platform.c_str(), /*replace=*/0);
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path config = std::filesystem::temp_directory_path() /
                                       ("quorvel-screen-" + std::to_string(getpid()) + ".json");
  OffscreenOnTheSmallestScreen(config);
  const qv::ScopeExit remove_config([&] { std::filesystem::remove(config); });
  testing::InitGoogleMock(&argc, argv);
  const qv::ui::Application application;
  const qv::test::Script expecting_nothing;
  return RUN_ALL_TESTS();
}
