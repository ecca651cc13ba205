/*
 * Reads and writes the records of an open DBF table through one buffer, record_: Fetch or Blank
 * fills it, Decode and Encode work on fields inside it, and Append or Overwrite puts it in the
 * file. The count in memory runs ahead of the one in the header, which catches up in BeforeFlush,
 * or at once in RemoveAll. A memo's content goes to a second file, and the record keeps only its
 * block number. RebuildIndexes makes each index file anew by going through the records, rather
 * than changing it with each write.
 */
#include "platform/database/drivers/xbase/dbf_store.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/database/drivers/directory/failures.h"
#include "platform/database/drivers/directory/table_files.h"
#include "platform/database/drivers/xbase/dbf_values.h"
#include "platform/system/bytes.h"
#include "platform/system/encoding.h"
#include "platform/system/text.h"

namespace qv::db::xbase {
namespace {

// The programs of these formats address a file with a signed number of 32 bits.
constexpr int64_t kLargestFile = std::numeric_limits<int32_t>::max();

}  // namespace

DbfStore::DbfStore(const std::string& file)
    : TableStore(file),
      table_(Attach(file)),
      layout_(ReadLayout(table_)),
      count_(table_.ReadLe<uint32_t>(kRecordCountAt)) {
  // The count has to agree with the file's size before anything reads records by it.
  CheckLength();
  if (layout_.has_memos())
    memos_.emplace(AttachMemos(MemoFile::Extension(layout_.dialect)), layout_.dialect);
  std::vector<FieldDef> fields;
  for (const DbfField& field : layout_.fields) fields.push_back(field.def());
  SetFields(std::move(fields));
  checked_.resize(layout_.fields.size());
  RefreshIndexes();
}

// With a header of 65 bytes and 3 records of 20, the records end at 125. A shorter file is
// damaged. From 145 bytes on there is room for a fourth record, and a record mark at 125 shows
// that one is there uncounted; any other byte is let pass, as is a tail too short for a record.
void DbfStore::CheckLength() {
  const int64_t end = OffsetOf(count_);
  if (end > table_.size()) {
    throw Damaged(file(), fmt::format("It ends before the last of its {} records.", count_));
  }
  if (end + layout_.record_size > table_.size()) return;
  const char next = table_.ReadLe<char>(end);
  if (next == kLive || next == kDeleted) {
    throw Damaged(file(), fmt::format("It holds more than the {} records that it counts.", count_));
  }
}

void DbfStore::RefreshIndexes() {
  catalog_ = ReadCatalog(file(), layout_);
  filters_.clear();
  std::vector<IndexDef> indexes;
  for (const auto& [def, holder, tag] : catalog_.listed) {
    indexes.push_back(def);
    // A filter that does not compile leaves no entry in filters_, and BelongsTo then counts every
    // record in.
    if (auto filter = Compile(catalog_.files[holder].tags[tag].filter, layout_)) {
      filters_[def.name] = std::move(*filter);
    }
  }
  if (indexes != def().indexes) SetIndexes(std::move(indexes));
}

// The first call reads the whole table with Fetch and so replaces the record in hand. After that
// Remove and RemoveAll keep the number right, and OnRollback drops it to be counted again.
int64_t DbfStore::DeletedCount() {
  if (!deleted_) {
    int64_t deleted = 0;
    for (RecordId id = 0; id < count_; ++id) deleted += !Fetch(id);
    deleted_ = deleted;
  }
  return *deleted_;
}

// EncodeNumber rounds only the fields that get a number here; one wide enough for any double keeps
// every digit.
std::optional<int> DbfStore::FixedDecimals(int field) const {
  const DbfField& stored = layout_.fields[field];
  if ((stored.type != 'N' && stored.type != 'F') || stored.holds_any_double()) return std::nullopt;
  return stored.decimals;
}

void DbfStore::CheckFits(int field, const Value& value) const {
  const DbfField& stored = layout_.fields[field];
  if (value.IsNumber() && !stored.holds_any_double()) {
    Checked& checked = checked_[field];
    // If EncodeValue throws for a number that is too wide, the entry stays marked as unusable, so
    // Encoded can't take half-made bytes or those of an earlier number.
    checked.whole = false;
    EncodeValue(stored, code_page(), value, checked.bytes);
    checked.number.CopyFrom(value);
    checked.whole = true;
  }
  // In dBASE III a memo ends at its first Ctrl-Z, so one within the text would cut off the rest.
  if (stored.is_memo() && layout_.dialect == Dialect::kDbase3 &&
      value.text().find(kEndOfFile) != std::string::npos) {
    throw Error(kTypeMismatch,
                fmt::format("The dBASE III memo '{}' can't hold a Ctrl-Z character.", stored.name));
  }
}

// Returns false for a deleted record, which is in the buffer all the same. A zero byte passes as a
// live mark; any other strange mark means that the records don't lie where the header puts them.
bool DbfStore::Fetch(RecordId id) {
  table_.Read(OffsetOf(id), layout_.record_size, record_);
  in_hand_ = id;
  const char mark = record_.front();
  if (mark != kLive && mark != kDeleted && mark != '\0') {
    throw Damaged(file(), fmt::format("Record {} is not in its place.", id + 1));
  }
  return mark != kDeleted;
}

void DbfStore::Blank() {
  record_.assign(layout_.record_size, ' ');
  // The blank that fills the first byte is also the live mark. The new record will stand at
  // count_, so a filter that asks for the record number gets the right one before Append.
  in_hand_ = count_;
}

void DbfStore::Decode(int field, Value& value) {
  const DbfField& stored = layout_.fields[field];
  if (!stored.is_memo()) return DecodeValue(stored, code_page(), record_, value);
  const uint32_t block = MemoBlock(stored, record_);
  if (block == 0) return value.SetNull();
  const std::string memo = memos().Read(block);
  stored.type == 'M' ? code_page().AppendDecoded(value.NewText(), memo) : value.SetBinary(memo);
}

std::string DbfStore::Shown(int field) const {
  const DbfField& stored = layout_.fields[field];
  const std::string_view bytes = stored.In(record_);
  return stored.is_binary() ? HexText(bytes) : code_page().Decode(Trim(bytes));
}

void DbfStore::Encode(int field, const Value& value) {
  const DbfField& stored = layout_.fields[field];
  char* const place = record_.data() + stored.offset;
  // ASCII is the same in every code page, and the commonest text goes straight to its place.
  if (stored.type == 'C' && value.IsText() && IsAscii(value.text())) {
    // The text is cut to the field or filled up with blanks: in a field of 5, "ab" takes three
    // blanks, which also wipe out what the field held before.
    const size_t size = std::min<size_t>(value.text().size(), stored.width);
    std::memcpy(place, value.text().data(), size);
    std::memset(place + size, ' ', stored.width - size);
    return;
  }
  Encoded(field, value).copy(place, stored.width);
}

// The result refers to bytes_ or to the bytes that CheckFits kept, so it has to be used before the
// next value is checked or encoded.
const std::string& DbfStore::Encoded(int field, const Value& value) {
  const DbfField& stored = layout_.fields[field];
  const Checked& checked = checked_[field];
  if (stored.is_memo() && !value.IsMissing()) {
    EncodeMemo(stored, value);
  } else if (value.IsNumber() && checked.whole && value == checked.number) {
    return checked.bytes;
  } else {
    EncodeValue(stored, code_page(), value, bytes_);
  }
  return bytes_;
}

void DbfStore::EncodeMemo(const DbfField& field, const Value& value) {
  const bool binary = field.type != 'M';
  // The old block number is still in record_ at this point, since Encode copies the new one in
  // only afterwards.
  const uint32_t replaced = ReadingFile(file(), [&] { return MemoBlock(field, record_); });
  const uint32_t block =
      memos().Write(binary ? value.text() : code_page().Encode(value.text()), binary, replaced);
  // The number is set to the right as text, so block 37 in a field of 10 is eight blanks and then
  // 37.
  bytes_ = fmt::format("{:>{}}", block, field.width);
}

bool DbfStore::BelongsTo(const std::string& index) {
  const auto filter = filters_.find(index);
  return filter == filters_.end() || ReadingFile(file(), [&] {
           return filter->second.evaluate({record_, in_hand_ + 1}).number != 0;
         });
}

void DbfStore::CheckRecord(std::optional<RecordId> id) {
  // An end mark follows the new record at OffsetOf(count_ + 1), so the file will be one byte
  // longer than that offset. Overwriting a record adds nothing and needs no check.
  if (!id && OffsetOf(count_ + 1) >= kLargestFile) throw Full(file());
}

void DbfStore::Append() {
  // The end mark travels with the record in a single write, which covers the old mark. The buffer
  // is then one byte longer than a record until Fetch or Blank fills it again.
  record_ += kEndOfFile;
  Overwrite(count_++);
}

void DbfStore::Overwrite(RecordId id) {
  table_.Write(OffsetOf(id), record_);
  header_due_ = true;
}

// The whole buffer is written back with its mark changed, so record id must be the one in hand.
void DbfStore::Remove(RecordId id) {
  record_.front() = kDeleted;
  Overwrite(id);
  if (deleted_) ++*deleted_;
}

void DbfStore::RemoveAll() {
  count_ = 0;
  deleted_ = 0;
  table_.Resize(layout_.header_size);
  table_.WriteLe<char>(layout_.header_size, kEndOfFile);
  WriteHeader();
  if (memos_) memos_->Clear();
}

void DbfStore::WriteHeader() {
  table_.Write(kDateAt, today_);
  table_.WriteLe<uint32_t>(kRecordCountAt, count_);
  header_due_ = false;
}

void DbfStore::BeforeFlush() {
  if (header_due_) WriteHeader();
}

void DbfStore::CheckWritable() {
  if (layout_.visual) throw Refusal("Visual FoxPro tables are only read.");
  // Such fields are refused by their type, also in a table whose layout is not marked as Visual
  // FoxPro.
  if (std::ranges::any_of(layout_.fields, &DbfField::is_binary)) {
    throw Refusal("Its fields of the types of Visual FoxPro are only read.");
  }
  for (const IndexFile& index : catalog_.files) {
    if (const std::string why = WhyNotRebuilt(index, layout_); !why.empty()) throw Refusal(why);
  }
}

void DbfStore::SetIndexesAside() {
  for (const IndexFile& index : catalog_.files) SetIndexAside(index.file);
}

void DbfStore::RebuildIndexes() {
  CheckWritable();  // an index may have been registered since the first write
  // Fetch's answer is ignored, so deleted records reach the visitor too. Each row is a view of
  // record_, good only until the next one is fetched.
  const RowSource rows = [this](const auto& visitor) {
    for (RecordId id = 0; id < count_; ++id) {
      Fetch(id);
      visitor({record_, id + 1});
    }
  };
  for (const IndexFile& index : catalog_.files) {
    ReadingFile(file(), [&] { RebuildIndexFile(index, layout_, rows); });
  }
}

void DbfStore::OnRollback() {
  header_due_ = false;  // what was written since the last flush is gone
  // BeforeFlush writes the count ahead of the pages, so the header agrees with the records that
  // are left.
  count_ = table_.ReadLe<uint32_t>(kRecordCountAt);
  deleted_.reset();
}

}  // namespace qv::db::xbase
