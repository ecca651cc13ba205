/*
 * In test builds, puts a layer between SQLite and its default VFS, so that tests can make writes
 * and syncs fail or play out a power cut. UseSeamVfs registers a copy of that VFS whose Open sets
 * a SeamFile in front of each real file. From then on SQLite calls the functions in `kMethods`,
 * which pass each call on to the real file. Write, Truncate and Sync turn to the failure seam
 * first, under the name the file was opened with. In other builds UseSeamVfs does nothing.
 */
#include "platform/database/sqlite/seam_vfs.h"

#ifdef QUORVEL_TEST_BUILD

#include <sqlite3.h>

#include <algorithm>
#include <string>

#include "platform/system/failure_seam.h"

// Named, not anonymous: the files of this folder are compiled as one, and these names are common.
namespace qv::db::seam_vfs {

// Ours comes first; SQLite's own file follows it in the same allocation.
struct SeamFile {
  // Must stay the first member: SQLite holds a pointer to it, which Of casts back to the whole
  // SeamFile.
  sqlite3_file base;
  // Not copied. SQLite keeps the name it gives to xOpen unchanged until the file is closed.
  const char* name;
  // The real file starts right after this struct, in the room that UseSeamVfs adds up in
  // `szOsFile`.
  sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

SeamFile& Of(sqlite3_file* file) { return *reinterpret_cast<SeamFile*>(file); }

int Close(sqlite3_file* file) { return Of(file).real()->pMethods->xClose(Of(file).real()); }
int Read(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
  return Of(file).real()->pMethods->xRead(Of(file).real(), buffer, amount, offset);
}

// What `amount` bytes from `offset` hold now, and the file's size, for a power cut to put back.
seam::Replaced Before(sqlite3_file* real, sqlite3_int64 offset, sqlite3_int64 amount) {
  seam::Replaced before;
  sqlite3_int64 size = 0;
  real->pMethods->xFileSize(real, &size);
  before.size = size;
  if (offset < before.size) {
    // Cut off at the end of the file: of 20 bytes from offset 90 in a file of 100, only 10 exist
    // to be kept. A write that starts at or past the end replaces nothing, and only the size is
    // noted.
    before.bytes.assign(static_cast<size_t>(std::min(amount, before.size - offset)), '\0');
    real->pMethods->xRead(real, before.bytes.data(), static_cast<int>(before.bytes.size()), offset);
  }
  return before;
}

int Write(sqlite3_file* file, const void* bytes, int amount, sqlite3_int64 offset) {
  sqlite3_file* real = Of(file).real();
  // Handed over as a function, so the old bytes are read only if the seam asks for them. It has to
  // be asked before xWrite, which overwrites them.
  const auto replaced = [&] { return Before(real, offset, amount); };
  // A refused write never reaches the real file, and SQLite sees a full disk.
  if (!seam::MayWriteNamed(Of(file).name, offset, amount, replaced)) return SQLITE_FULL;
  return real->pMethods->xWrite(real, bytes, amount, offset);
}

int Truncate(sqlite3_file* file, sqlite3_int64 size) {
  sqlite3_file* real = Of(file).real();
  // The seam is told but cannot refuse. What it can keep is the tail about to be cut: going from
  // 100 bytes to 60, the 40 from offset 60. A size at or past the end cuts nothing, hence the
  // lower bound of 0.
  seam::WillTruncateNamed(Of(file).name, size, [&] {
    sqlite3_int64 end = 0;
    real->pMethods->xFileSize(real, &end);
    return Before(real, size, std::max<sqlite3_int64>(end - size, 0));
  });
  return real->pMethods->xTruncate(real, size);
}
int Sync(sqlite3_file* file, int flags) {
  // The real file is not synced then, and SQLite gets an I/O error.
  if (!seam::MaySyncNamed(Of(file).name)) return SQLITE_IOERR_FSYNC;
  return Of(file).real()->pMethods->xSync(Of(file).real(), flags);
}
int FileSize(sqlite3_file* file, sqlite3_int64* size) {
  return Of(file).real()->pMethods->xFileSize(Of(file).real(), size);
}
int Lock(sqlite3_file* file, int level) {
  return Of(file).real()->pMethods->xLock(Of(file).real(), level);
}
int Unlock(sqlite3_file* file, int level) {
  return Of(file).real()->pMethods->xUnlock(Of(file).real(), level);
}
int CheckReservedLock(sqlite3_file* file, int* out) {
  return Of(file).real()->pMethods->xCheckReservedLock(Of(file).real(), out);
}
int FileControl(sqlite3_file* file, int operation, void* argument) {
  return Of(file).real()->pMethods->xFileControl(Of(file).real(), operation, argument);
}
int SectorSize(sqlite3_file* file) {
  return Of(file).real()->pMethods->xSectorSize(Of(file).real());
}
int DeviceCharacteristics(sqlite3_file* file) {
  return Of(file).real()->pMethods->xDeviceCharacteristics(Of(file).real());
}
// The shared memory is the real file's own, so what SQLite puts there does not pass through Write.
int ShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** memory) {
  return Of(file).real()->pMethods->xShmMap(Of(file).real(), region, size, extend, memory);
}
int ShmLock(sqlite3_file* file, int offset, int count, int flags) {
  return Of(file).real()->pMethods->xShmLock(Of(file).real(), offset, count, flags);
}
void ShmBarrier(sqlite3_file* file) { Of(file).real()->pMethods->xShmBarrier(Of(file).real()); }
int ShmUnmap(sqlite3_file* file, int delete_flag) {
  return Of(file).real()->pMethods->xShmUnmap(Of(file).real(), delete_flag);
}
int Fetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** pointer) {
  return Of(file).real()->pMethods->xFetch(Of(file).real(), offset, amount, pointer);
}
int Unfetch(sqlite3_file* file, sqlite3_int64 offset, void* pointer) {
  return Of(file).real()->pMethods->xUnfetch(Of(file).real(), offset, pointer);
}

// The entries go by position and must keep the order of sqlite3_io_methods. Version 3 tells SQLite
// that the shared-memory calls and Fetch and Unfetch are there, so the real file's table must have
// them too.
const sqlite3_io_methods kMethods = {
    3,
    Close,
    Read,
    Write,
    Truncate,
    Sync,
    FileSize,
    Lock,
    Unlock,
    CheckReservedLock,
    FileControl,
    SectorSize,
    DeviceCharacteristics,
    ShmMap,
    ShmLock,
    ShmBarrier,
    ShmUnmap,
    Fetch,
    Unfetch,
};

int Open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* out_flags) {
  auto* real_vfs = static_cast<sqlite3_vfs*>(vfs->pAppData);
  SeamFile& seam_file = Of(file);
  // SQLite closes a file whose `pMethods` is set, even when opening it failed. Ours is therefore
  // set below exactly when the real file's is, so that Close has something to close.
  seam_file.base.pMethods = nullptr;
  // SQLite passes no name for a temporary file.
  seam_file.name = name ? name : "";
  const int result = real_vfs->xOpen(real_vfs, name, seam_file.real(), flags, out_flags);
  if (seam_file.real()->pMethods) seam_file.base.pMethods = &kMethods;
  return result;
}

int Delete(sqlite3_vfs* vfs, const char* name, int sync_directory) {
  // The real function gets the real VFS, not the copy, whose `pAppData` has been replaced.
  auto* real = static_cast<sqlite3_vfs*>(vfs->pAppData);
  return real->xDelete(real, name, sync_directory);
}
int Access(sqlite3_vfs* vfs, const char* name, int flags, int* out) {
  auto* real = static_cast<sqlite3_vfs*>(vfs->pAppData);
  return real->xAccess(real, name, flags, out);
}
int FullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out) {
  auto* real = static_cast<sqlite3_vfs*>(vfs->pAppData);
  return real->xFullPathname(real, name, size, out);
}

}  // namespace qv::db::seam_vfs

namespace qv::db {

void UseSeamVfs() {
  using namespace seam_vfs;  // NOLINT(google-build-using-namespace)
  // Runs once, however often UseSeamVfs is called. A second run would find the seam as the default
  // and make it forward to itself.
  static const bool registered = [] {
    sqlite3_vfs* real = sqlite3_vfs_find(nullptr);
    // Static because SQLite keeps the pointer it is given, not a copy.
    static sqlite3_vfs seam = *real;
    seam.zName = "quorvel-seam";
    seam.pAppData = real;
    // SQLite allocates this much for each file. With 16 bytes for SeamFile and 100 for the real
    // file it is 116, and the real one starts at 16.
    seam.szOsFile = static_cast<int>(sizeof(SeamFile)) + real->szOsFile;
    seam.xOpen = Open;
    seam.xDelete = Delete;
    seam.xAccess = Access;
    seam.xFullPathname = FullPathname;
    // The rest (randomness, sleep, time, loadable code) do not touch files, and are SQLite's own.
    return sqlite3_vfs_register(&seam, 1) == SQLITE_OK;
  }();
  (void)registered;
}

}  // namespace qv::db

#else

namespace qv::db {

void UseSeamVfs() {}

}  // namespace qv::db

#endif
