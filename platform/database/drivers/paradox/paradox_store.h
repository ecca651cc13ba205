// An open Paradox table with its memos. Its primary key is shown as the index "TABLE#PX".

#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/database/drivers/directory/table_store.h"
#include "platform/database/drivers/paradox/blob_file.h"
#include "platform/database/drivers/paradox/block_chain.h"
#include "platform/database/drivers/paradox/table_header.h"

namespace qv::db::paradox {

// The X and Y files of the table's secondary indexes.
std::vector<std::string> SecondaryIndexFiles(const std::string& table_file);

class ParadoxStore final : public TableStore {
 public:
  explicit ParadoxStore(const std::string& file);

  const CodePage& code_page() const override { return *header_.code_page; }
  RecordId id_limit() const override { return chain_.id_limit(); }
  int64_t RecordCount() override { return chain_.record_count(); }
  std::optional<std::vector<RecordId>> Order() const override { return chain_.Order(); }
  void CheckFits(int field, const Value& value) const override;

 private:
  bool Fetch(RecordId id) override { return chain_.Read(id, record_); }
  void Blank() override { record_.assign(header_.record_size, '\0'); }
  void Decode(int field, Value& value) override;
  std::string Shown(int field) const override;
  void Encode(int field, const Value& value) override;
  bool finds_duplicates() const override { return true; }
  void CheckRecord(std::optional<RecordId> id) override;
  void Append() override { chain_.Add(record_); }
  void Overwrite(RecordId id) override { chain_.Replace(id, record_); }
  void Remove(RecordId id) override { chain_.Remove(id); }
  void RemoveAll() override;
  void CheckWritable() override;
  void SetIndexesAside() override;
  void RebuildIndexes() override;
  void OnBegin() override { chain_.Begin(); }
  void OnCommit() override { chain_.Commit(); }
  void OnRollback() override;

  std::string EncodeBlob(const Field& field, const Value& value);

  PagedFile& table_;
  TableHeader header_;
  BlockChain chain_;
  // Attached with the table when it has a memo field, and only such a field's values reach it.
  // NOLINTNEXTLINE(bugprone-unchecked-optional-access)
  BlobFile& blobs() { return *blobs_; }

  std::optional<BlobFile> blobs_;
  std::string record_;
};

}  // namespace qv::db::paradox
