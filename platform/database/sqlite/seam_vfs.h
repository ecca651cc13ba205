// SQLite writes its files by its own means; in a test build they pass through the failure seam of
// platform/system too, by a file layer that wraps SQLite's own.

#pragma once

namespace qv::db {

// Makes the wrapping layer SQLite's default, once. Does nothing outside a test build.
void UseSeamVfs();

}  // namespace qv::db
