// An open DBF table with its memos and indexes. A record's id is its place in the file.

#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/database/drivers/directory/table_store.h"
#include "platform/database/drivers/xbase/dbf_layout.h"
#include "platform/database/drivers/xbase/expression.h"
#include "platform/database/drivers/xbase/index_catalog.h"
#include "platform/database/drivers/xbase/memo_file.h"

namespace qv::db::xbase {

class DbfStore final : public TableStore {
 public:
  explicit DbfStore(const std::string& file);

  const IndexCatalog& catalog() const { return catalog_; }
  const CodePage& code_page() const override { return *layout_.code_page; }
  void RefreshIndexes() override;
  RecordId id_limit() const override { return count_; }
  int64_t RecordCount() override { return count_ - DeletedCount(); }
  int64_t DeletedCount() override;
  void CheckFits(int field, const Value& value) const override;
  // A character field refuses no text that fits it: Encode cuts and encodes it.
  bool ChecksTexts(int field) const override { return layout_.fields[field].type != 'C'; }
  std::optional<int> FixedDecimals(int field) const override;

 private:
  bool Fetch(RecordId id) override;
  void Blank() override;
  void Decode(int field, Value& value) override;
  std::string Shown(int field) const override;
  void Encode(int field, const Value& value) override;
  bool BelongsTo(const std::string& index) override;
  void CheckRecord(std::optional<RecordId> id) override;
  void Append() override;
  void Overwrite(RecordId id) override;
  void Remove(RecordId id) override;
  void RemoveAll() override;
  void CheckWritable() override;
  void SetIndexesAside() override;
  void RebuildIndexes() override;
  void BeforeFlush() override;
  void OnRollback() override;

  int64_t OffsetOf(RecordId id) const {
    return layout_.header_size + int64_t{id} * layout_.record_size;
  }
  void CheckLength();
  const std::string& Encoded(int field, const Value& value);
  void EncodeMemo(const DbfField& field, const Value& value);
  void WriteHeader();

  PagedFile& table_;
  DbfLayout layout_;
  // Attached with the table when it has a memo field, and only such a field's values reach it.
  // NOLINTNEXTLINE(bugprone-unchecked-optional-access)
  MemoFile& memos() { return *memos_; }

  std::optional<MemoFile> memos_;
  IndexCatalog catalog_;
  std::map<std::string, Expression> filters_;  // by the name of their index
  RecordId count_;
  std::optional<int64_t> deleted_;
  std::string today_ = Today();
  // The header, with its date and count, is written once before the pages go to disk rather than
  // with each record.
  bool header_due_ = false;
  std::string record_;
  RecordId in_hand_ = 0;
  std::string bytes_;  // of one field; kept so that a write allocates nothing

  // A number is encoded when it is set, to learn whether it fits; the record takes those bytes
  // when it is written rather than encoding the number again.
  struct Checked {
    bool whole = false;  // whether the bytes are those of the number
    Value number;
    std::string bytes;
  };
  mutable std::vector<Checked> checked_;  // by field
};

}  // namespace qv::db::xbase
