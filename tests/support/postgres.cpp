#include "tests/support/postgres.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <vector>

namespace qv::test {
namespace {

// Debian keeps the server's programs off the PATH.
std::string ServerProgram(const char* name) {
  std::filesystem::path newest;
  for (const auto& version : std::filesystem::directory_iterator("/usr/lib/postgresql")) {
    newest = std::max(newest, version.path());
  }
  return newest / "bin" / name;
}

// The server refuses to run as root.
std::vector<std::string> Unprivileged(std::vector<std::string> arguments) {
  if (geteuid() == 0) {
    arguments.insert(arguments.begin(),
                     {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"});
  }
  return arguments;
}

}  // namespace

Postgres::Postgres() {
  std::filesystem::permissions(folder_.path(), std::filesystem::perms::all);
  OutputOf(Unprivileged({ServerProgram("initdb"), "--no-sync", "--no-locale", "-E", "UTF8", "-A",
                         "password", "-U", kUser, "--pwfile", folder_.Write("password", kPassword),
                         folder_ / "data"}));
  server_.emplace(Command{Unprivileged(
      {ServerProgram("postgres"), "-D", folder_ / "data", "-k", folder_.path(), "-h", "", "-F"})});
  EXPECT_TRUE(Eventually([&] {
    return Run({{ServerProgram("pg_isready"), "-h", folder_.path()}}).status == 0;
  })) << server_->Err();
}

// Without CommLog=0 the driver that the system installs logs each connection in a file of its own
// in /tmp, which every test then has to look through when it finds a file whose name lost its case.
std::string Postgres::DataSource(const std::string& driver) const {
  return fmt::format("[ODBC]\nDriver={}\nServer={}\nPort=5432\nDatabase=postgres\nCommLog=0\n",
                     driver, folder_.path());
}

std::string Postgres::Psql(const std::string& statements) const {
  return OutputOf({ServerProgram("psql"), "-XAtq", "-c", statements,
                   fmt::format("host={} user={} password={} dbname=postgres client_encoding=UTF8",
                               folder_.path(), kUser, kPassword)});
}

void Postgres::Stop() {
  if (!server_) return;
  server_->Signal(SIGQUIT);
  server_->Wait();
  server_.reset();
}

}  // namespace qv::test
