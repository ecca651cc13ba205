/*
 * Exercises the controls as a form designer would: default property values, help requests and the
 * About box, all in a host with design mode on. The host hands each help request to a callback
 * that stores file and keyword in the fixture, and the tests read those strings right after
 * calling ShowHelp. Each test gets its own runtime, so a check on the daemon sees just what that
 * test started.
 */
#include <gmock/gmock.h>

#include <string>
#include <string_view>

#include <QCoreApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>

#include "platform/controlhost/control.h"
#include "platform/system/file.h"
#include "tests/support/places.h"
#include "tests/support/private_runtime.h"
#include "tests/support/qt/script.h"

namespace qv {
namespace {

class Designer : public testing::Test {
 protected:
  test::PrivateRuntime runtime_;
  std::string help_file_;
  std::string keyword_;
  // The callback writes to the two strings through this, so they are declared before the host and
  // outlive it. It copies because it gets only views.
  ControlHost host_{{.show_help =
                         [this](std::string_view file, std::string_view keyword) {
                           help_file_ = file;
                           keyword_ = keyword;
                         },
                     .design_mode = true,
                     .directory = test::BinDir()}};
};

TEST_F(Designer, OnlyTheClientHasDefaultsAndOnlyTheServerStartsTheTransport) {
  Control client(host_, "VNCL", {{"SocketName", "kept"}});
  // At run time this command sends. Here it must pass without an error, and the check below shows
  // that it does not start the daemon.
  client.Set("Command", 1);
  EXPECT_EQ(client.GetNumber("Priority"), 100);
  EXPECT_EQ(client.GetNumber("Timeout"), 10000);
  EXPECT_EQ(client.GetText("About"), "Click on '...' for About dialog");
  EXPECT_FALSE(runtime_.DaemonIsRunning());

  Control server(host_, "VNSV");
  EXPECT_EQ(server.GetText("Name"), "Socket2");
  EXPECT_EQ(server.GetNumber("Priority"), 0);
  EXPECT_TRUE(runtime_.DaemonIsRunning());
  EXPECT_FALSE(server.ShowPopup("About"));
  server.ShowHelp();
  EXPECT_EQ(keyword_, "");
}

TEST_F(Designer, EveryHelpKeywordLeadsToATopic) {
  Control client(host_, "VNCL");
  client.ShowHelp("Tag");
  // The string starts out empty, so this check has to come before the loop, which leaves a keyword
  // in it.
  EXPECT_EQ(keyword_, "");

  for (const auto& [item, keyword] : {std::pair{"Priority", "Priority Property"},
                                      {"About", "Overview"},
                                      {"ReceiveMessage", "ReceiveMessage Event"},
                                      {"", "Control Reference"}}) {
    client.ShowHelp(item);
    EXPECT_EQ(keyword_, keyword);
  }
  // The file name comes from the last ShowHelp, so at least one request must precede this.
  const std::string help = ReadFile((test::BinDir() / help_file_).string());
  for (const PropertyInfo& property : client.model().properties) {
    client.ShowHelp(property.name);
    // The " {" after the keyword makes the whole heading match: "Priority" alone would not pass
    // for "# Priority Property {".
    EXPECT_THAT(help, testing::HasSubstr("# " + keyword_ + " {")) << property.name;
  }
}

TEST_F(Designer, OneAboutBoxIsOpenAtATime) {
  Control client(host_, "VNCL");
  EXPECT_FALSE(client.ShowPopup("Dest"));
  // The second pass also proves that closing the box lets a new one open.
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
    test::Script script;
    script.Window("About", [&](QWidget& box) {
      EXPECT_FALSE(client.ShowPopup("About"));
      EXPECT_THAT(box.findChildren<QLabel*>(),
                  testing::Contains(testing::Property(&QLabel::text, "Version 1.0")));
      const QPoint off_centre = box.geometry().center() - box.screen()->geometry().center();
      EXPECT_LT(off_centre.manhattanLength(), 10);
      QTest::keyClick(&box, key);
    });
    ASSERT_TRUE(client.ShowPopup("About"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return script.done(); }, 60000));
    // Carries out pending deferred deletions, so that a box closed that way is gone before the
    // next pass asks for one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

}  // namespace
}  // namespace qv
