#pragma once
// The seam between DataFile and the store that keeps its records. DataFile keeps the record
// manager's rules (positions and key paths, auto-increment, lock bias, held reads, statuses);
// a Storage keeps one data file's records with their encoded keys (KeyCodec), its record locks,
// its open lock and its transactions. Two stores: a SQLite database file per data file
// (SqliteStorage.h) and a table of a PostgreSQL database (PgStorage.h), told apart by the
// locator that Open and Create take (platform/DataLocator.h).
//
// Every store gives the same answers: keys in (encoded key, record id) order, record ids that
// grow with each insert and are never 0, 84 for a record another handle has locked, 85 for a
// file another handle keeps (exclusively, or by a write or a stretch of held reads that does not
// end within a quarter of a second), 88 for an exclusive open while others have the file open.
// Internal to the record manager.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "recman/DataFile.h"
#include "recman/KeySpec.h"
#include "recman/Status.h"

namespace upfold {

// Records [from, to) inserted one by one through insert(record, keys, id), as InsertMany gives
// them: a duplicate is that record's own status and the others go on; any other failure ends it
// and is returned.
template <typename InsertOne>
RmStatus InsertEach(InsertOne&& insert, const std::vector<std::string>& records,
                    const std::vector<std::vector<std::string>>& keys, std::size_t from,
                    std::size_t to, std::vector<std::int64_t>& ids,
                    std::vector<RmStatus>& statuses) {
  for (std::size_t r = from; r < to; ++r) {
    const RmStatus st = insert(records[r], keys[r], ids[r]);
    if (st == RmStatus::DuplicateKey)
      statuses[r] = st;
    else if (st != RmStatus::Success)
      return st;
  }
  return RmStatus::Success;
}

enum class Seek {
  Equal,
  GreaterOrEqual,
  Greater,
  LessOrEqual,
  Less,
  First,
  Last,
  NextDuplicate,      // same key, higher id
  PreviousDuplicate,  // same key, lower id
  ById,
  // Bulk reading: every record in (key, id) order from the seek on, read row by row.
  ScanFirst,
  ScanDuplicates,  // same key, higher id
  ScanGreater,
  kCount
};

struct FoundRecord {
  std::int64_t id = 0;
  std::string data;
  std::string key;  // encoded key of the key searched on
};

class Storage {
 public:
  virtual ~Storage() = default;

  // Record length and keys, as stored with the file.
  virtual const FileSpec& Definition() const = 0;

  // The first record in the seek's direction: Success, EndOfFile when there is none, 2 for a
  // stored record of the wrong length, or the store's failure.
  virtual RmStatus Find(int key, Seek seek, std::string_view encodedKey, std::int64_t id,
                        FoundRecord& out) = 0;
  // Highest encoded value of a key; empty when the file holds no records.
  virtual RmStatus Highest(int key, std::string& encoded) = 0;
  // Bulk reading in (key, id) order: from the first record (after == nullptr) or from the one
  // following after's encoded key and id, into records[0], records[1], ... (their strings
  // reused, the vector grown as needed), at most `most`. count: how many were read; last: the
  // id and encoded key of the last of them; ids, when given: every record's id, in order.
  virtual RmStatus Scan(int key, const FoundRecord* after, std::size_t most,
                        std::vector<std::string>& records, std::size_t& count, FoundRecord& last,
                        std::vector<std::int64_t>* ids = nullptr) = 0;
  virtual RmStatus Count(std::uint64_t& count) = 0;
  // The record at a 0-based place in key `key`'s order (duplicates by id), counted from the
  // first record or, with fromLast, back from the last. EndOfFile when there are not enough.
  virtual RmStatus AtPlace(int key, std::uint64_t place, bool fromLast, FoundRecord& out) = 0;
  // How many records come before (encodedKey, id) in key `key`'s order.
  virtual RmStatus PlaceOf(int key, std::string_view encodedKey, std::int64_t id,
                           std::uint64_t& place) = 0;

  // Outside a transaction each write is durable on its own once it returns. Inside one a
  // refused write (5) leaves the transaction's other changes as they were.
  virtual RmStatus Insert(std::string_view record, const std::vector<std::string>& keys,
                          std::int64_t& id) = 0;
  // Many inserts within the handle's transaction, as Insert makes them one after the other:
  // statuses[i] is record i's (Success with its id in ids[i], or DuplicateKey), a refused
  // record leaving the others to go in. Any other failure ends it and is returned; the
  // transaction is then to be rolled back. The default inserts one by one.
  virtual RmStatus InsertMany(const std::vector<std::string>& records,
                              const std::vector<std::vector<std::string>>& keys,
                              std::vector<std::int64_t>& ids, std::vector<RmStatus>& statuses);
  // Insert, within a transaction, of a record that cannot meet a duplicate (each of its unique
  // keys takes a new auto-increment value): a store may send it on without waiting for the
  // server, its id known at once. A refusal of it then loses the transaction; LateRefusal
  // gives its status, and every later write and Commit fail.
  virtual RmStatus InsertFresh(std::string_view record, const std::vector<std::string>& keys,
                               std::int64_t& id) {
    return Insert(record, keys, id);
  }
  // The status of an InsertFresh of the transaction under way that the server refused after it
  // had returned; Success otherwise.
  virtual RmStatus LateRefusal() const { return RmStatus::Success; }
  // RecordConflict when the record is gone.
  virtual RmStatus Update(std::int64_t id, std::string_view record,
                          const std::vector<std::string>& keys) = 0;
  virtual RmStatus Delete(std::int64_t id) = 0;

  // A write transaction, taken at once: other handles' writes wait (and get 85) until it ends.
  virtual RmStatus Begin() = 0;
  virtual RmStatus Commit() = 0;
  // Drops the transaction, if any; a failure leaves it to end with the connection.
  virtual void Rollback() = 0;
  // True while the store has the handle's transaction open; it may drop one by itself after
  // some failures (a full disk, a lost connection).
  virtual bool InTransaction() const = 0;

  // A stretch of held reads: no other handle commits a write to the file until EndRead.
  virtual RmStatus BeginRead() = 0;
  virtual void EndRead() = 0;
  // Within a stretch: a number that differs from the one of an earlier stretch whenever
  // another handle has committed a write to the file in between (a handle's own writes may
  // leave it as it was).
  virtual RmStatus ChangeStamp(std::uint64_t& stamp) = 0;

  // The handle's lock on one record, without waiting: 84 when another handle holds it.
  virtual RmStatus LockRecord(std::int64_t id) = 0;
  virtual void UnlockRecord(std::int64_t id) = 0;
  // 84 when another handle holds the record's lock; takes none.
  virtual RmStatus TestRecord(std::int64_t id) = 0;

  // Keeps more of the file's pages in memory (DataFile::WidenCache); nothing for a store
  // without a cache of its own.
  virtual void WidenCache() {}
};

// The store of a locator: a host path (SQLite) or a database locator (PostgreSQL).
// Open: 12 missing, 46 access denied, 30 not a data file, 2 damaged, 85/88 as DataFile says,
// 20 for a database that cannot be reached.
RmStatus OpenStorage(const std::string& locator, OpenMode mode, std::unique_ptr<Storage>& out);
// Create: 59 exists, 25 or 46 cannot be written, 20 database not reached. The definitions have
// been validated.
RmStatus CreateStorage(const std::string& locator, const FileSpec& fileSpec);

}  // namespace upfold
