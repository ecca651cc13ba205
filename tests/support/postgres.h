// A PostgreSQL server of a test's own, in a temporary folder and on a Unix socket there.

#pragma once

#include <optional>
#include <string>

#include "tests/support/command.h"
#include "tests/support/places.h"

namespace qv::test {

class Postgres {
 public:
  static constexpr char kUser[] = "tester";
  static constexpr char kPassword[] = "s3cret-word";

  Postgres();
  ~Postgres() { Stop(); }

  // The entries of a *.DSN file for it, without a login.
  std::string DataSource(const std::string& driver = "PostgreSQL Unicode") const;
  // What psql prints for the statements, with "|" between the fields.
  std::string Psql(const std::string& statements) const;
  // As abruptly as a crash.
  void Stop();

 private:
  TempDir folder_;
  std::optional<Child> server_;
};

}  // namespace qv::test
