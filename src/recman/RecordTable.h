#pragma once
// The SQL side of an open SQLite data file: prepared statements over the record table, one set
// per key, made when first needed. Keys here are in their encoded (comparable) form.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "recman/KeySpec.h"
#include "recman/Sqlite.h"
#include "recman/Status.h"
#include "recman/Storage.h"

namespace upfold {

class RecordTable {
 public:
  RecordTable(sqlite3* db, const FileSpec& fileSpec);

  // The first record in the seek's direction: Success, EndOfFile when there is none, 2 for a
  // stored record of the wrong length, or the mapped SQLite failure.
  RmStatus Find(int key, Seek seek, std::string_view encodedKey, std::int64_t id, FoundRecord& out);
  // Highest encoded value of a key; empty when the file holds no records.
  RmStatus Highest(int key, std::string& encoded);
  // Bulk reading in (key, id) order: from the first record (after == nullptr) or from the one
  // following after's encoded key and id, into records[0], records[1], ... (their strings
  // reused, the vector grown as needed), at most `most`. count: how many were read; last: the
  // id and encoded key of the last of them; ids, when given: every record's id, in order.
  RmStatus Scan(int key, const FoundRecord* after, std::size_t most,
                std::vector<std::string>& records, std::size_t& count, FoundRecord& last,
                std::vector<std::int64_t>* ids = nullptr);
  RmStatus Count(std::uint64_t& count);
  // The record at a 0-based place in key `key`'s order (duplicates by id), counted from the
  // first record or, with fromLast, back from the last. EndOfFile when there are not enough.
  // Walks the key's index up to the place; reads only that record.
  RmStatus AtPlace(int key, std::uint64_t place, bool fromLast, FoundRecord& out);
  // How many records come before (encodedKey, id) in key `key`'s order.
  RmStatus PlaceOf(int key, std::string_view encodedKey, std::int64_t id, std::uint64_t& place);

  RmStatus Insert(std::string_view record, const std::vector<std::string>& keys, std::int64_t& id);
  // Storage::InsertMany: kRowsPerInsert records to a statement, which costs SQLite far less
  // than a statement each; the rest, and the rows of a statement a constraint refused, one by
  // one.
  static constexpr std::size_t kRowsPerInsert = 25;
  RmStatus InsertMany(const std::vector<std::string>& records,
                      const std::vector<std::vector<std::string>>& keys,
                      std::vector<std::int64_t>& ids, std::vector<RmStatus>& statuses);
  // RecordConflict when the record is gone.
  RmStatus Update(std::int64_t id, std::string_view record, const std::vector<std::string>& keys);
  RmStatus Delete(std::int64_t id);

  // The statement a seek runs on key `key`; Seek::kCount gives the key's highest value.
  static std::string SeekSql(int key, Seek seek);

  RmStatus Begin();      // a write transaction, taken at once
  RmStatus BeginRead();  // a transaction whose first read takes the shared lock
  // SQLite's data version: changed by every commit of another connection. Read within a
  // transaction, it takes the shared lock as a read does.
  RmStatus DataVersion(std::uint64_t& version);
  RmStatus Commit();
  void Rollback();
  // True while SQLite has a transaction open on the connection; it may drop one by itself
  // after some failures (a full disk, an I/O error).
  bool InTransaction() const;

 private:
  sqlite::Stmt* Statement(int key, Seek seek);
  sqlite::Stmt* Prepared(sqlite::Stmt& stmt, const std::string& sql);
  RmStatus Run(sqlite::Stmt* stmt);

  sqlite3* db_;
  const FileSpec& spec_;
  std::vector<std::array<sqlite::Stmt, static_cast<int>(Seek::kCount) + 1>> perKey_;
  std::vector<std::array<sqlite::Stmt, 3>> placeStmts_;  // AtPlace up, down; PlaceOf
  sqlite::Stmt insert_, insertRows_, update_, delete_, count_, begin_, beginRead_, commit_,
      rollback_, dataVersion_;
};

}  // namespace upfold
