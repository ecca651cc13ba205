#include "platform/database/drivers/paradox/paradox_store.h"

#include <fmt/format.h>

#include <algorithm>
#include <span>
#include <utility>

#include "platform/database/drivers/directory/failures.h"
#include "platform/database/drivers/directory/table_files.h"
#include "platform/database/drivers/paradox/field_values.h"
#include "platform/database/drivers/paradox/primary_index.h"
#include "platform/database/errors.h"
#include "platform/system/bytes.h"
#include "platform/system/file.h"
#include "platform/system/path.h"
#include "platform/system/text.h"

namespace qv::db::paradox {
namespace {

bool IsOfLaterVersion(const Field& field) {
  return field.type == Type::kLong || field.type == Type::kLogical || field.type > Type::kGraphic;
}

}  // namespace

std::vector<std::string> SecondaryIndexFiles(const std::string& table_file) {
  std::vector<std::string> files;
  const std::string pattern = TableNameOf(table_file) + ".Y??";
  for (const std::string& name : ListFiles(Path(table_file).Parent())) {
    if (!MatchesWildcard(name, pattern)) continue;
    // Only a pair is an index: a workbook's name begins like one half of it.
    const std::string suffix(Right(name, 2));
    if (!IsFile(Companion(table_file, "X" + suffix))) continue;
    for (const char half : {'X', 'Y'}) files.push_back(Companion(table_file, half + suffix));
  }
  return files;
}

ParadoxStore::ParadoxStore(const std::string& file)
    : TableStore(file), table_(Attach(file)), header_(ReadHeader(table_)), chain_(table_, header_) {
  if (header_.has_blobs()) blobs_.emplace(AttachMemos("MB"));
  std::vector<FieldDef> fields;
  IndexDef primary{.name = def().name + "#PX", .primary = true, .unique = true};
  for (const Field& field : header_.fields) {
    if (std::ssize(fields) < header_.key_fields) primary.fields.push_back({field.name});
    fields.push_back(field.def());
  }
  SetFields(std::move(fields));
  if (!primary.fields.empty()) SetIndexes({std::move(primary)});
}

void ParadoxStore::CheckFits(int field, const Value& value) const {
  CheckStorable(header_.fields[field], value);
}

void ParadoxStore::Decode(int field, Value& value) {
  const Field& stored = header_.fields[field];
  if (!stored.is_blob()) return DecodeValue(stored, code_page(), stored.In(record_), value);
  const std::string content = blobs().Read(stored.In(record_));
  if (content.empty()) return value.SetNull();
  stored.type == Type::kMemo ? code_page().AppendDecoded(value.NewText(), content)
                             : value.SetBinary(content);
}

std::string ParadoxStore::Shown(int field) const {
  const Field& stored = header_.fields[field];
  const std::string_view bytes = stored.In(record_);
  return stored.type == Type::kAlpha ? code_page().Decode(UpToZero(bytes)) : HexText(bytes);
}

void ParadoxStore::Encode(int field, const Value& value) {
  const Field& stored = header_.fields[field];
  const std::string bytes =
      stored.is_blob() ? EncodeBlob(stored, value) : EncodeValue(stored, code_page(), value);
  bytes.copy(record_.data() + stored.offset, stored.size);
}

// The room of a value that is replaced is not used again, so one that stays is not written again.
std::string ParadoxStore::EncodeBlob(const Field& field, const Value& value) {
  const std::string content =
      field.type == Type::kMemo ? code_page().Encode(value.text()) : value.text();
  if (content == blobs().Read(field.In(record_))) return std::string(field.In(record_));
  return blobs().Write(content, field.size);
}

void ParadoxStore::CheckRecord(std::optional<RecordId> id) {
  const std::optional<RecordId> holder = chain_.FindKey(record_);
  if (holder && holder != id) throw DuplicateKey(def().name);
  const bool needs_room = !id || (header_.key_fields > 0 && !holder);
  if (needs_room && chain_.IsFull()) throw Full(file());
}

void ParadoxStore::RemoveAll() {
  chain_.Clear();
  if (blobs_) blobs_->Clear();
}

void ParadoxStore::CheckWritable() {
  if (header_.version >= Version::k5 || std::ranges::any_of(header_.fields, IsOfLaterVersion)) {
    throw Refusal("Tables of Paradox 5 and later are only read.");
  }
  if (header_.write_protected) throw Refusal("It is write-protected.");
  if (const std::vector<std::string> others = SecondaryIndexFiles(file()); !others.empty()) {
    throw Refusal(fmt::format("Its secondary index '{}' could not be rebuilt.", others.front()));
  }
  const auto key = std::span(header_.fields).first(header_.key_fields);
  if (header_.sort_order != 0 && std::ranges::count(key, Type::kAlpha, &Field::type) > 0) {
    throw Refusal("The sort order of its primary index is not supported.");
  }
  if (!chain_.IsInKeyOrder())
    throw Damaged(file(), "Its records are not in the order of their keys.");
}

void ParadoxStore::SetIndexesAside() {
  if (header_.key_fields > 0) SetIndexAside(Companion(file(), "PX"));
}

void ParadoxStore::RebuildIndexes() {
  if (header_.key_fields > 0) WritePrimaryIndex(file(), header_, chain_.Summaries());
}

void ParadoxStore::OnRollback() {
  if (blobs_) blobs_->Forget();
  ReadingFile(file(), [this] { chain_.Rollback(); });
}

}  // namespace qv::db::paradox
