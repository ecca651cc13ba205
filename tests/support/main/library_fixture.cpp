/*
 * Sets up an open library in a temporary home. The settings come first, because CreateLibrary
 * takes its language from them; the library is created, then opened, then told to load its
 * drivers.
 */
#include "tests/support/main/library_fixture.h"

namespace qv::test {

LibraryFixture::LibraryFixture(HostEvents* host)
    : services(user, run_window, host != nullptr ? *host : no_host) {
  Settings& settings = services.settings;
  settings.gAppName = "Quorvel";
  settings.gAppPath = settings.gTemppath = home.path();
  settings.gDbLanguage = ";LANGID=0x0809;CP=1252;COUNTRY=0";
  settings.gIniFile = home.Write("QUORVL.INI", "[DEFAULTS]\r\nDB_Language=GENERAL\r\n");

  CreateLibrary(services.engine, home / "default.mdb", settings.gDbLanguage);
  library.Open(home / "default.mdb");
  library.LoadDrivers();
}

}  // namespace qv::test
