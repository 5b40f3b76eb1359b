#pragma once
// The server store: the data files of a database drive are tables of one PostgreSQL database,
// reached through libpq with one connection per open handle, so that a handle's transaction and
// locks are its session's and go with it when its process dies.
//
// The tables, the catalogue (made by the first Create in a database) and the lock keys are
// laid out as platform/DatabaseCatalogue.h describes: rm_file and rm_key hold each file's
// definition under its DOS path folded to upper case, so a file is found whatever the case it
// is named in; rm_record_<n> holds its records, each key in KeyCodec's encoding (bytea compares
// as memcmp, then length, as KeyCodec needs), a key with duplicates indexed with the record id,
// so duplicates come in insertion order and every seek is an index seek. The catalogue also
// keeps each file's change stamp and record count, moved on by every write within its
// transaction, so that a check for changes and a count cost one row.
//
// Within a transaction an insert that cannot meet a duplicate (InsertFresh) is sent on without
// waiting: its id is one the transaction drew from the table's sequence beforehand (some at a
// time, in order, so ids still grow with each insert), and a refusal answers at the next
// statement that waits, at the latest at the commit.
//
// Locks are advisory locks of the handle's session:
//   the open lock: key 4n (shared for a normal open, exclusive for an exclusive one);
//   the write lock: key 4n+1, held by a transaction from Begin to its end and by a write
//     outside a transaction for that write, so writers of one file take turns as on SQLite;
//   the read lock: key 4n+2, held shared by a stretch of held reads, exclusively by a commit:
//     no write is committed under a stretch;
//   a record lock: the pair (n, record id), so 84 comes from another session holding it.
// A wait for a lock lasts lock_timeout (a quarter of a second) and then gives 85.
//
// Lock tests within a stretch of held reads are answered from one look at the file's record
// locks that other sessions held when the stretch began (taken with the read lock, once the
// handle has tested a record): a record that look found free reads as free for the rest of the
// stretch, since whoever locks it afterwards cannot commit a change before the stretch ends; a
// record it found locked is asked about again, as the lock may have gone since. The end of a
// stretch is sent without waiting for its answer; the session's next statements follow it.

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/DataLocator.h"
#include "recman/Pg.h"
#include "recman/Storage.h"

namespace upfold {

class PgStorage final : public Storage {
 public:
  static RmStatus Create(const DatabaseLocator& locator, const FileSpec& fileSpec);
  static RmStatus Open(const DatabaseLocator& locator, bool exclusive,
                       std::unique_ptr<Storage>& out);
  // The record table of a file, for tests that look at the store itself.
  static std::string TableName(std::int32_t fileId);
  ~PgStorage() override;

  const FileSpec& Definition() const override { return fileSpec_; }
  RmStatus Find(int key, Seek seek, std::string_view encodedKey, std::int64_t id,
                FoundRecord& out) override;
  RmStatus Highest(int key, std::string& encoded) override;
  RmStatus Scan(int key, const FoundRecord* after, std::size_t most,
                std::vector<std::string>& records, std::size_t& count, FoundRecord& last,
                std::vector<std::int64_t>* ids = nullptr) override;
  RmStatus Count(std::uint64_t& count) override;
  RmStatus AtPlace(int key, std::uint64_t place, bool fromLast, FoundRecord& out) override;
  RmStatus PlaceOf(int key, std::string_view encodedKey, std::int64_t id,
                   std::uint64_t& place) override;
  RmStatus Insert(std::string_view record, const std::vector<std::string>& keys,
                  std::int64_t& id) override;
  // Pipelines of the prepared insert, a few hundred records to a round trip.
  RmStatus InsertMany(const std::vector<std::string>& records,
                      const std::vector<std::vector<std::string>>& keys,
                      std::vector<std::int64_t>& ids, std::vector<RmStatus>& statuses) override;
  RmStatus InsertFresh(std::string_view record, const std::vector<std::string>& keys,
                       std::int64_t& id) override;
  RmStatus LateRefusal() const override;
  RmStatus Update(std::int64_t id, std::string_view record,
                  const std::vector<std::string>& keys) override;
  RmStatus Delete(std::int64_t id) override;
  RmStatus Begin() override;
  RmStatus Commit() override;
  void Rollback() override;
  bool InTransaction() const override { return conn_.InTransaction(); }
  RmStatus BeginRead() override;
  void EndRead() override;
  RmStatus ChangeStamp(std::uint64_t& stamp) override;
  RmStatus LockRecord(std::int64_t id) override;
  void UnlockRecord(std::int64_t id) override;
  RmStatus TestRecord(std::int64_t id) override;

  // The statement of a seek on a key, as prepared (kCount: the key's highest value).
  std::string SeekSql(int key, Seek seek) const;

 private:
  // The records of a key in its order (down: backwards), with a condition and a limit:
  // "SELECT id, data, k FROM ... WHERE where ORDER BY ... LIMIT limit".
  std::string Select(int key, const std::string& where, bool down, const std::string& limit) const;
  static std::string SeekName(int key, Seek seek);
  // The insert "insert", which gives the new id (or none for a duplicate), or with withId the
  // insert "insertfresh" of a record whose id was drawn beforehand.
  std::string InsertSql(bool withId) const;
  void ForgetFreshIds();
  // Prepares a statement once per connection.
  template <typename MakeSql>
  RmStatus Prepare(const std::string& name, MakeSql makeSql);
  RmStatus Prepare(const char* name, const char* sql);
  // Runs a prepared statement, preparing it first when this connection has not yet.
  template <typename MakeSql>
  RmStatus Run(const std::string& name, MakeSql makeSql, const pg::Params& params, pg::Result& out);
  // Sends a prepared statement without waiting for its answer (the end of a lock), preparing
  // it first when this connection has not yet.
  template <typename MakeSql>
  void Send(const std::string& name, MakeSql makeSql, const pg::Params& params);
  RmStatus RunSeek(int key, Seek seek, const pg::Params& params, pg::Result& out);
  // The record locks other sessions hold on the file, from a result of kRecordLocks.
  void NoteRecordLocks(const PGresult* r);
  // The test of one record's lock at the server.
  RmStatus AskRecord(std::int64_t id);
  RmStatus Row(const PGresult* r, int row, FoundRecord& out) const;
  // A write by a prepared statement, whose result outcome turns into a status: inside the
  // handle's transaction as it stands (under a savepoint when it may be refused), outside one
  // in a transaction of its own under the write and read locks. One round trip either way.
  // records: how the file's record count moves when the write succeeds (+1, -1 or 0).
  template <typename MakeSql, typename Outcome>
  RmStatus Writing(bool mayBeRefused, int records, const std::string& name, MakeSql makeSql,
                   const pg::Params& params, Outcome outcome);
  std::int64_t LockNumber(int kind) const;  // the bigint of one of the file's locks
  std::string LockKey(int kind) const;      // the same, as SQL text

  pg::Connection conn_;
  std::int32_t fileId_ = 0;
  FileSpec fileSpec_;
  std::string table_;
  std::unordered_map<std::string, bool> prepared_;
  bool wrote_ = false;        // the transaction under way has written
  std::int64_t records_ = 0;  // records it added, less those it removed
  // The highest value of each auto-increment key as the transaction found it at its start,
  // until it writes; nullopt for the other keys.
  std::vector<std::optional<std::string>> highestAtBegin_;
  // Record ids drawn from the table's sequence for the transaction's fresh inserts, in order,
  // and the next of them; given up when another insert of the transaction draws its own.
  std::vector<std::int64_t> freshIds_;
  std::size_t nextFreshId_ = 0;
  std::int32_t freshBlock_ = 8;  // how many were drawn last
  // The change stamp as the stretch of held reads under way found it at its start.
  std::optional<std::uint64_t> stampAtRead_;
  bool inRead_ = false;      // a stretch of held reads is under way
  bool testsLocks_ = false;  // the handle has tested a record's lock: stretches look at them
  // The second halves of the record locks other sessions held when the stretch began, sorted;
  // nullopt before the stretch has looked.
  std::optional<std::vector<std::uint32_t>> lockedAtRead_;
};

}  // namespace upfold
