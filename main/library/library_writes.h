// The library's tables to write, and its file's handle: for the operations of this folder only.
// Any other folder changes the library through one of those operations, which are each one
// transaction and fail with the engine's Error. The library's target alone (and its tests) defines
// the macro below, so an include from anywhere else does not compile.

#pragma once

#ifndef QUORVEL_LIBRARY_WRITES
#error "Only main/library writes the library's tables: call one of its operations instead."
#endif

#include <functional>
#include <memory>

#include "main/library/library.h"

namespace qv {

class LibraryWrites {
 public:
  static LibraryTables& Tables(Library& library) { return library.tables_; }
  // Null while the library is closed.
  static db::Database* Database(const Library& library) { return library.gLibraryDb.get(); }
  // A table of another library file than the open one, such as a new library while it is filled.
  // `database` must outlive it.
  template <class Row>
  static LibraryTable<Row> TableOf(db::Engine& engine,
                                   const std::shared_ptr<db::Database>& database,
                                   const TableSchema<Row>& schema) {
    return LibraryTable<Row>(engine, database, schema);
  }
  static void ChangeParameters(Library& library,
                               const std::function<void(ParametersRow&)>& change) {
    library.ChangeParameters(change);
  }
};

inline LibraryTables& Writable(Library& library) { return LibraryWrites::Tables(library); }

// The one row of parameters, which a library without it gets now.
inline void ChangeParameters(Library& library, const std::function<void(ParametersRow&)>& change) {
  LibraryWrites::ChangeParameters(library, change);
}

}  // namespace qv
