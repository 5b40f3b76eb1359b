#pragma once
// The embedded store: one SQLite database file per data file (Catalogue.h has its layout),
// FileLocks for the open lock and record locks, and a FileHold while it is open so that DosFs
// neither deletes, renames nor replaces it.

#include <memory>
#include <optional>
#include <string>

#include "platform/FileHold.h"
#include "recman/FileLocks.h"
#include "recman/RecordTable.h"
#include "recman/Sqlite.h"
#include "recman/Storage.h"

namespace upfold {

class SqliteStorage final : public Storage {
 public:
  static RmStatus Create(const std::string& hostPath, const FileSpec& fileSpec);
  static RmStatus Open(const std::string& hostPath, OpenMode mode, std::unique_ptr<Storage>& out);

  const FileSpec& Definition() const override { return fileSpec_; }
  RmStatus Find(int key, Seek seek, std::string_view encodedKey, std::int64_t id,
                FoundRecord& out) override {
    return table_->Find(key, seek, encodedKey, id, out);
  }
  RmStatus Highest(int key, std::string& encoded) override { return table_->Highest(key, encoded); }
  RmStatus Scan(int key, const FoundRecord* after, std::size_t most,
                std::vector<std::string>& records, std::size_t& count, FoundRecord& last,
                std::vector<std::int64_t>* ids = nullptr) override {
    return table_->Scan(key, after, most, records, count, last, ids);
  }
  RmStatus Count(std::uint64_t& count) override { return table_->Count(count); }
  RmStatus AtPlace(int key, std::uint64_t place, bool fromLast, FoundRecord& out) override {
    return table_->AtPlace(key, place, fromLast, out);
  }
  RmStatus PlaceOf(int key, std::string_view encodedKey, std::int64_t id,
                   std::uint64_t& place) override {
    return table_->PlaceOf(key, encodedKey, id, place);
  }
  RmStatus Insert(std::string_view record, const std::vector<std::string>& keys,
                  std::int64_t& id) override {
    return table_->Insert(record, keys, id);
  }
  RmStatus InsertMany(const std::vector<std::string>& records,
                      const std::vector<std::vector<std::string>>& keys,
                      std::vector<std::int64_t>& ids, std::vector<RmStatus>& statuses) override {
    return table_->InsertMany(records, keys, ids, statuses);
  }
  RmStatus Update(std::int64_t id, std::string_view record,
                  const std::vector<std::string>& keys) override {
    return table_->Update(id, record, keys);
  }
  RmStatus Delete(std::int64_t id) override { return table_->Delete(id); }
  RmStatus Begin() override { return table_->Begin(); }
  RmStatus Commit() override { return table_->Commit(); }
  void Rollback() override { table_->Rollback(); }
  bool InTransaction() const override { return table_->InTransaction(); }
  // A read transaction: its first read takes SQLite's shared lock, which its end lets go.
  RmStatus BeginRead() override { return table_->BeginRead(); }
  void EndRead() override { table_->Rollback(); }
  RmStatus ChangeStamp(std::uint64_t& stamp) override { return table_->DataVersion(stamp); }
  RmStatus LockRecord(std::int64_t id) override { return locks_.LockRecord(id); }
  void UnlockRecord(std::int64_t id) override { locks_.UnlockRecord(id); }
  RmStatus TestRecord(std::int64_t id) override { return locks_.TestRecord(id); }
  void WidenCache() override;

 private:
  // Destroyed in reverse: the statements before the database, the locks and the hold last.
  FileHold hold_;
  FileLocks locks_;
  sqlite::Db db_;
  FileSpec fileSpec_;
  std::optional<RecordTable> table_;
};

}  // namespace upfold
