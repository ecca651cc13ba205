// A home with a fresh, open library, for the tests of the floors that have no windows.

#pragma once

#include "main/common/services.h"
#include "main/library/library.h"
#include "tests/support/main/scripted_user.h"
#include "tests/support/places.h"

namespace qv::test {

struct LibraryFixture {
  // The host, when one is given, must outlive the fixture.
  explicit LibraryFixture(HostEvents* host = nullptr);

  TempDir home;  // with QUORVL.INI and default.mdb
  ScriptedUser user;
  RunWindow run_window;
  HostEvents no_host;
  Services services;
  Library library{services};
};

}  // namespace qv::test
