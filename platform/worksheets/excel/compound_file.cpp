/*
 * Takes the stream of workbook records out of a compound file and wraps records into a new one, in
 * memory both ways. UnwrapWorkbook runs WorkbookStream under ParseIsolated and judges the outcome:
 * no result means a damaged file, an empty one a document of another kind. WrapWorkbook goes the
 * other way and shares only the stream's name with it.
 */
#include "platform/worksheets/excel/compound_file.h"

#include <gsf/gsf.h>

#include <memory>
#include <optional>
#include <utility>

#include "platform/system/error.h"
#include "platform/worksheets/isolation.h"
#include "platform/worksheets/workbook.h"

namespace qv::wks {
namespace {

constexpr char kWorkbookStream[] = "Workbook";

struct Unref {
  void operator()(gpointer object) const { g_object_unref(object); }
};

template <class Object>
using Owned = std::unique_ptr<Object, Unref>;

const guint8* Unsigned(std::string_view bytes) {
  return reinterpret_cast<const guint8*>(bytes.data());
}

Owned<GsfInput> FindStream(GsfInfile* storage, const char* name) {
  // The entries are walked one by one because the name is compared without regard to case.
  for (int i = 0; i < gsf_infile_num_children(storage); ++i) {
    const char* found = gsf_infile_name_by_index(storage, i);
    if (found == nullptr || g_ascii_strcasecmp(found, name) != 0) continue;
    Owned<GsfInput> stream(gsf_infile_child_by_index(storage, i));
    if (!stream) ThrowDamaged();
    return stream;
  }
  return nullptr;
}

// Empty when the file holds no workbook. One saved for two versions holds both streams.
std::string WorkbookStream(std::string_view file) {
  // FALSE leaves the bytes with the caller, so the file must outlive the source.
  const Owned<GsfInput> source(gsf_input_memory_new(Unsigned(file), std::ssize(file), FALSE));
  const Owned<GsfInfile> storage(gsf_infile_msole_new(source.get(), nullptr));
  if (!storage) ThrowDamaged();
  // The order matters where both streams exist: "Book" is only tried when "Workbook" is not there.
  Owned<GsfInput> stream = FindStream(storage.get(), kWorkbookStream);
  if (!stream) stream = FindStream(storage.get(), "Book");
  if (!stream) return {};

  const gsf_off_t size = gsf_input_size(stream.get());
  // A stream cannot be longer than the file around it; this is checked before that much memory is
  // taken.
  if (size > std::ssize(file)) ThrowDamaged();
  std::string bytes(size, '\0');
  if (!gsf_input_read(stream.get(), size, reinterpret_cast<guint8*>(bytes.data()))) ThrowDamaged();
  return bytes;
}

}  // namespace

bool IsCompoundFile(std::string_view bytes) {
  return bytes.starts_with("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
}

std::string UnwrapWorkbook(std::string_view file) {
  auto records = ParseIsolated(file.size(), [&] { return WorkbookStream(file); });
  if (!records) ThrowDamaged();
  if (records->empty()) ThrowForeign();
  return std::move(*records);
}

std::string WrapWorkbook(std::string records) {
  const Owned<GsfOutput> memory(gsf_output_memory_new());
  const Owned<GsfOutfile> storage(gsf_outfile_msole_new(memory.get()));
  const Owned<GsfOutput> stream(gsf_outfile_new_child(storage.get(), kWorkbookStream, FALSE));
  // The stream is closed before its storage, which writes its directory when it is closed itself.
  if (!gsf_output_write(stream.get(), records.size(), Unsigned(records)) ||
      !gsf_output_close(stream.get()) || !gsf_output_close(GSF_OUTPUT(storage.get()))) {
    throw Error(kOutOfMemory, "The workbook could not be put together.");
  }
  // A large workbook is not held a third time.
  std::string().swap(records);
  // These bytes belong to the memory object, so they are copied into the result before it is
  // released.
  const guint8* file = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(memory.get()));
  return {reinterpret_cast<const char*>(file), static_cast<size_t>(gsf_output_size(memory.get()))};
}

}  // namespace qv::wks
