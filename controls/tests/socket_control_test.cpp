/*
 * Runs client and server controls against a real transport, by their properties and by the calls
 * of SocketControl, and compares failures by number and text. Where one side must wait while the
 * other works, a forked process opens its own host and socket, and the two find each other by
 * socket name. A synchronous send runs the receiver's handler before it returns. Queued messages
 * need a Dispatch, which the tests call themselves or have a socket notifier call.
 */
#include "platform/controlhost/socket_control.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>

#include "controls/host_strings.h"
#include "platform/system/error.h"
#include "platform/tasks/shared_library.h"
#include "tests/support/forked.h"
#include "tests/support/private_runtime.h"
#include "transport/vntrapi.h"

namespace qv {
namespace {

using enum SocketControl::Kind;
using enum SocketControl::Delivery;
using test::Forked;
using testing::ElementsAre;

constexpr std::chrono::minutes kLong(1);

// Gives "20513 Invalid timeout value" for an Error with that number and text, and an empty string
// for success, so one comparison covers both. Other exception types pass through and fail the
// test.
std::string FailureOf(const std::function<void()>& call) {
  try {
    call();
    return "";
  } catch (const Error& error) {
    return fmt::format("{} {}", error.number(), error.what());
  }
}

class SocketControls : public testing::Test {
 protected:
  test::PrivateRuntime runtime_;
  // Handling Qt events here is what lets a timer fire while a send is waiting;
  // WindowsAreServedWhileASendWaits depends on it.
  ControlHost host_{
      {.serve_windows = [] { QCoreApplication::processEvents(); }, .directory = test::BinDir()}};
};

// The rows sit on both sides of the limits: a Timeout of -2 fails and -1 passes, a Priority of
// 32768 fails and 32767 passes. An empty Dest is accepted as a value, although a send without a
// destination fails with 20536. The rows run in order on one control, so what an accepted row sets
// stays for the rows after it.
TEST_F(SocketControls, CheckValuesAtDesignTimeAndAtRunTime) {
  const struct {
    const char* property;
    PropertyValue value;
    std::string failure;
  } cases[] = {
      {"Priority", 99, "20512 Invalid message priority"},
      {"Priority", 32768, "20512 Invalid message priority"},
      {"priority", 32767, ""},
      {"Timeout", -2, "20513 Invalid timeout value"},
      {"Timeout", -1, ""},
      {"Timeout", 0, ""},
      {"MsgLen", 0, "20514 Invalid message length"},
      {"MsgLen", 64001, "20514 Invalid message length"},
      {"Command", 3, "30000 Unknown method specified"},
      {"Dest", "a b", "20537 Destination contains embedded blanks"},
      {"Dest", "", ""},
      {"SocketName", "a\\b", "20542 Invalid separator found in socket name"},
      {"Socket", 1, "383 'Socket' property cannot be set now"},
      {"Timeout", "1", "13 Type mismatch"},
      {"Colour", 1, "422 Property 'Colour' not found"},
  };
  for (const bool design_mode : {false, true}) {
    ControlHost host({.design_mode = design_mode, .directory = test::BinDir()});
    for (const char* library : {"VNCL", "VNSV"}) {
      Control control(host, library);
      for (const auto& each : cases) {
        EXPECT_EQ(FailureOf([&] { control.Set(each.property, each.value); }), each.failure)
            << library << " " << each.property;
      }
      // The value was set under the name "priority", so this also shows that property names ignore
      // case.
      EXPECT_EQ(control.GetNumber("Priority"), 32767);
    }
  }
}

TEST_F(SocketControls, TheNameOpensTheSocket) {
  Control control(host_, "VNSV");
  EXPECT_EQ(control.model().class_name, "VantServer");
  EXPECT_EQ(control.GetText("Name"), "Socket1");
  EXPECT_NE(control.GetNumber("NetInst"), 0);
  // The control has a Name but no SocketName yet, so there is no socket to receive from.
  EXPECT_EQ(FailureOf([&] { control.Set("Command", 2); }), "20505 Unable to locate socket");

  control.Set("SocketName", "one");
  const int32_t first = control.GetNumber("Socket");
  control.Set("SocketName", "one");
  EXPECT_EQ(control.GetNumber("Socket"), first);
  // Setting the identical name kept the socket, but a change of case alone opens a new one. The
  // check for duplicates does ignore case: "One" below collides with "ONE".
  control.Set("SocketName", "ONE");
  EXPECT_NE(control.GetNumber("Socket"), first);
  EXPECT_EQ(FailureOf([&] { SocketControl(host_, kServer, "One"); }),
            "20504 Duplicate socket name");

  // The empty name is reported as an error and still closes the socket. That frees the name, so
  // the same "One" that failed above now opens.
  EXPECT_EQ(FailureOf([&] { control.Set("SocketName", ""); }), "20540 Socket name is missing");
  EXPECT_EQ(control.GetNumber("Socket"), 0);
  EXPECT_EQ(FailureOf([&] { SocketControl(host_, kServer, "One"); }), "");
}

TEST_F(SocketControls, SendAndReceiveThroughPropertiesAndTheEvent) {
  SocketControl client(host_, kClient, "client");
  EXPECT_EQ(FailureOf([&] { client.Send("client", "x"); }), "20502 Transaction failure");

  SocketControl server(host_, kServer, "server");
  std::vector<PropertyValue> seen;
  server.On("ReceiveMessage", [&](std::span<PropertyValue> arguments) {
    seen.assign(arguments.begin(), arguments.end());
  });
  // The explicit length of 3 keeps the zero byte inside the string. The event must report 3 bytes
  // and deliver them unchanged, which a text cut at the first zero would not.
  const std::string bytes("a\0\xFF", 3);
  client.Send("server", bytes);
  EXPECT_THAT(seen, ElementsAre(PropertyValue("client"), PropertyValue(3), PropertyValue(bytes),
                                PropertyValue(0)));

  // The Send above left its destination and its three bytes in the client's properties, so Command
  // sends them again. A MsgLen of 4 exceeds those bytes and fails only when the command runs; a
  // MsgLen of 1 cuts the message to "a".
  client.Set("MsgLen", 4);
  EXPECT_EQ(FailureOf([&] { client.Set("Command", 1); }), "20514 Invalid message length");
  client.Set("MsgLen", 1);
  client.Set("Flags", 1);
  client.Set("Command", 1);
  // This receive does not raise the event itself, so the old bytes are still there. The event
  // comes with the Dispatch, and after it the queue is empty.
  server.Set("Command", 2);
  EXPECT_EQ(seen[2], PropertyValue(bytes));
  server.Dispatch();
  EXPECT_EQ(seen[2], PropertyValue("a"));
  EXPECT_EQ(FailureOf([&] { server.Set("Command", 2); }), "20507 Message queue is empty");

  // The handler's result becomes the number of the sender's error.
  server.OnReceiveMessage([](auto&, auto&) { return 2; });
  EXPECT_EQ(FailureOf([&] { client.Send("server", "x"); }), "2 User-defined error");
  EXPECT_EQ(FailureOf([&] { client.Send("", "x"); }), "20536 Destination is missing");

  // Flags tells the receiver's reply from a send that failed with the same number.
  const auto answered = [&] { return (client.GetNumber("Flags") & MSG_ANSWERED) != 0; };
  server.OnReceiveMessage([](auto&, auto&) { return KXERR_NOT_PROCESSED; });
  EXPECT_EQ(FailureOf([&] { client.Send("server", "x"); }), "20502 Transaction failure");
  EXPECT_TRUE(answered());
  EXPECT_THAT(FailureOf([&] { client.Send("nobody", "x"); }), testing::StartsWith("20511 "));
  EXPECT_FALSE(answered());
}

// The host asks for a run. Its handler in the program raises an event for each record, and the host
// reads a value from inside its own handler for each.
TEST_F(SocketControls, HandlersNestAcrossTwoPrograms) {
  constexpr int kRecords = 300;
  SocketControl program(host_, kServer, "QUORVL");
  QEventLoop loop;
  // Has the loop call Dispatch whenever the socket becomes readable, since nothing else here polls
  // for the "run" message.
  QSocketNotifier notifier(program.descriptor(), QSocketNotifier::Read);
  QObject::connect(&notifier, &QSocketNotifier::activated, [&] { program.Dispatch(); });
  int record = 0;
  // This handler is entered again while its own "row" send is waiting: the peer answers each row
  // with "read". The counter therefore lives outside the handler, where the inner call finds the
  // current row.
  program.OnReceiveMessage([&](const std::string& Orig, const std::string& Msg) {
    if (Msg == "read") {
      program.Send(Orig, std::to_string(record), kAsynchronous);
      return 0;
    }
    for (record = 1; record <= kRecords; ++record) {
      EXPECT_EQ(FailureOf([&] { program.Send(Orig, "row"); }), "");
    }
    loop.quit();
    return 0;
  });

  Forked peer([] {
    ControlHost host({.directory = test::BinDir()});
    SocketControl socket(host, kClient, "host");
    int rows = 0;
    std::string result;
    // For row 7 the program sends "row", this side sends "read", "7" arrives in result before that
    // send returns, and the count goes up to 7 as well. A mismatch returns 1, which fails the
    // program's send and its check.
    socket.OnReceiveMessage([&](const std::string& Orig, const std::string& Msg) {
      if (Msg != "row") {
        result = Msg;
        return 0;
      }
      socket.Send(Orig, "read");
      return result == std::to_string(++rows) ? 0 : 1;
    });
    // Sent without waiting, because the handler of "run" returns only after the last row.
    socket.Send("QUORVL", "run", kAsynchronous);
    while (rows < kRecords) socket.Dispatch(kLong);
  });
  loop.exec();
  EXPECT_EQ(peer.Wait(), 0);
}

TEST_F(SocketControls, WindowsAreServedWhileASendWaits) {
  const Forked silent([] {
    ControlHost host({.directory = test::BinDir()});
    const SocketControl socket(host, kServer, "silent");
    pause();
  });
  // Without this wait the send could come before the socket exists and fail for want of a receiver
  // instead of timing out.
  ASSERT_TRUE(runtime_.AwaitSocket("silent"));
  auto control = std::make_unique<SocketControl>(host_, kClient, "client");

  control->Set("Timeout", 1);
  EXPECT_EQ(FailureOf([&] { control->Send("silent", "x"); }), "20510 Timeout occurred");

  // With -1 the wait has no time limit. The timer destroys the control in the middle of its own
  // Send, which must then end with an error and not go on using the control.
  control->Set("Timeout", -1);
  QTimer::singleShot(60, [&] { control.reset(); });
  EXPECT_EQ(FailureOf([&] { control->Send("silent", "x"); }), "20544 Application terminated");
}

TEST_F(SocketControls, WhatAHandlerThrowsReachesItsOwnProgramAndFailsTheSend) {
  SocketControl server(host_, kServer, "server");
  server.OnReceiveMessage([](auto&, auto&) -> int32_t { throw std::domain_error("stop"); });
  Forked peer([] {
    ControlHost host({.directory = test::BinDir()});
    EXPECT_EQ(FailureOf([&] { SocketControl(host, kClient, "client").Send("server", "x"); }),
              "20502 Transaction failure");
  });
  // FailureOf and the sender know only Error, so the handler's own exception type must come out of
  // Dispatch here, while the peer sees a plain transaction failure. The Dispatch at the end shows
  // that the exception is not thrown a second time.
  EXPECT_THROW(server.Dispatch(kLong), std::domain_error);
  EXPECT_EQ(peer.Wait(), 0);
  EXPECT_NO_THROW(server.Dispatch());
}

TEST_F(SocketControls, AMissingLibraryOrAnOldHostRefusesTheLoad) {
  EXPECT_THAT(FailureOf([&] { Control(host_, "NONE"); }), testing::StartsWith("48 "));
  std::string shown;
  // The control library refuses a host of this version. Its explanation goes to the error box,
  // while the caller gets only the general error 48.
  ControlHost old({.show_error_box = [&](std::string_view text) { shown = text; },
                   .version = 0x100,
                   .directory = test::BinDir()});
  EXPECT_EQ(FailureOf([&] { Control(old, "VNCL"); }), "48 Can't load custom control VNCL");
  EXPECT_THAT(shown, testing::EndsWith("2.0\nor compatible host application."));
}

TEST_F(SocketControls, ARecordSurvivesBeingAString) {
  const SharedLibrary library(test::BinDir(), "VNSV");
  const auto to_string = library.Find<decltype(VNTRVBTYPETOSTRING)>("VNTRVBTYPETOSTRING");
  const auto to_record = library.Find<decltype(VNTRSTRINGTOVBTYPE)>("VNTRSTRINGTOVBTYPE");
  const int32_t record[] = {1, 0, -3};
  int32_t copy[] = {9, 9, 9, 9};
  // Only the low 16 bits of the count matter: 0x10000 + 12 copies 12 bytes, which are three
  // numbers, so the fourth element keeps its 9. The zero bytes within the record must not end the
  // string.
  const uint32_t count = 0x10000 + sizeof record;
  EXPECT_EQ(to_record(copy, to_string(record, count), count), copy);
  EXPECT_THAT(copy, ElementsAre(1, 0, -3, 9));
}

}  // namespace
}  // namespace qv
