// The entry of every test program that opens windows. They are offscreen unless QT_QPA_PLATFORM
// asks for a real display.

#include <gmock/gmock.h>

#include "platform/forms/application.h"
#include "tests/support/qt/script.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", /*replace=*/0);
  testing::InitGoogleMock(&argc, argv);
  const qv::ui::Application application;
  const qv::test::Script expecting_nothing;
  return RUN_ALL_TESTS();
}
