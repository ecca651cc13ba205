// Running another program from a test: our own, or someone else's reader.

#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::test {

struct Command {
  std::vector<std::string> arguments;  // the first is the program, looked for on the PATH
  std::map<std::string, std::optional<std::string>> environment;  // changes; nullopt unsets
  std::string input;
};

struct Finished {
  int status = 0;  // the exit status, or 128 and the number of the signal that ended it
  std::string out;
  std::string err;
};

// A running program. One that outlives its object is killed.
class Child {
 public:
  explicit Child(const Command& command);
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return pid_; }
  bool IsRunning();
  void Signal(int number);

  // What it has written so far.
  std::string Out() const;
  std::string Err() const;

  // A program that does not end within the limit is killed, and the test fails.
  Finished Wait(std::chrono::seconds limit = std::chrono::seconds(120));

 private:
  pid_t pid_ = 0;
  int out_ = -1;
  int err_ = -1;
  std::optional<int> status_;
};

Finished Run(const Command& command);

// The standard output of a program that must succeed.
std::string OutputOf(const Command& command);
std::string OutputOf(std::vector<std::string> arguments);

// Polls until the condition holds; false when it still does not after the limit.
bool Eventually(const std::function<bool()>& condition,
                std::chrono::seconds limit = std::chrono::seconds(60));

// The interpreter that sees the readers installed as Debian packages.
inline constexpr char kPython[] = "/usr/bin/python3";

// Another program that holds a SQLite file in an exclusive transaction, in which it has carried out
// `statements` after `pragmas`, until it is released. Made once it holds the lock, or has ended
// without it: `Holds` tells which, and `Why` what it wrote.
class HeldDatabase {
 public:
  explicit HeldDatabase(const std::string& file, std::string_view pragmas = "",
                        std::string_view statements = "");

  bool Holds() const { return holder_.Out() == "locked\n"; }
  std::string Why() const { return holder_.Err(); }
  // Kills the holder and waits until it has gone.
  void Release();

 private:
  Child holder_;
};

// The command with these libraries loaded into its program before the program's own.
Command Preloading(Command command, const std::vector<std::string>& libraries);

// The interpreter with these arguments, as the host of one of our libraries.
Command InPython(std::vector<std::string> arguments);

}  // namespace qv::test
