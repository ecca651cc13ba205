// The temporary database that lives as long as the library is open.

#include <string>

#include "main/common/file_names.h"
#include "main/library/library.h"
#include "main/library/schema.h"
#include "platform/database/errors.h"
#include "platform/system/error.h"
#include "platform/system/file.h"

namespace qv {
namespace {

void Trace(Services& services, const std::string& text) {
  if (services.settings.HasKeyword("[DEBUG]")) services.user.Ask({.text = text});
}

}  // namespace

db::Database& Library::OpenTempDb() {
  if (gTempDb) return *gTempDb;
  Settings& settings = services_.settings;
  try {
    CreateTempDb();
  } catch (const Error& error) {
    if (error.number() != db::kInvalidPath) throw;
    settings.gTemppath = settings.gAppPath;
    CreateTempDb();
  }
  Trace(services_, "About to copy structure.");
  gTempDb->CreateTable(gLibraryDb->Describe(schema::Structures().name));
  return *gTempDb;
}

void Library::CreateTempDb() {
  const Settings& settings = services_.settings;
  Trace(services_, "gTemppath = " + settings.gTemppath.text());
  const Path file = Unique(settings.gTemppath).WithExtension("mdb");
  Trace(services_, "gTempdbname$ = " + file.text());
  Trace(services_, "dblanguage1 = " + settings.gDbLanguage);
  gTempDb = services_.engine.CreateDatabase(file, settings.gDbLanguage);
  gTempdbname = Locate(file);
}

void Library::DeleteTempDb() {
  if (!gTempDb) return;
  gTempDb.reset();
  try {
    RemoveFile(gTempdbname);
  } catch (const Error&) {
    // A work file that stays behind harms nothing, and this is also the way out of the program.
  }
}

}  // namespace qv
