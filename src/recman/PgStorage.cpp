/*
 * Keeps a record manager data file in PostgreSQL: a catalogue row in rm_file, key segments in
 * rm_key, and a table whose rows hold the id, the record bytes and one encoded column per key. A
 * handle owns one connection and prepares each statement by name on first use. Seeks, scans and
 * positional reads are ordered SELECTs over a key column, with id breaking ties. Writes outside a
 * transaction are their own pipelined transaction under the write and read locks. Inside Begin and
 * Commit they count records and leave the change stamp to Commit.
 */
#include "recman/PgStorage.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/DatabaseCatalogue.h"
#include "recman/KeyCodec.h"

namespace upfold {

namespace {

using dbcatalogue::KeyColumn;
using dbcatalogue::kFormatVersion;
using dbcatalogue::kOpenLock;
using dbcatalogue::kReadLock;
using dbcatalogue::kWriteLock;
constexpr int kLockTimeoutMs = 250;         // as long as SQLite waits for another commit
constexpr std::int32_t kMostFreshIds = 64;  // record ids drawn at once for fresh inserts
// Prepared statements every handle uses.
struct Statement {
  const char* name;
  const char* sql;
};
// The change stamp is the counter that every committed write moves on.
constexpr Statement kStamp{"stamp", "SELECT changes FROM rm_file WHERE file_id = $1::int4"};
// Moves a file's change stamp and record count on, within the transaction that wrote it.
constexpr Statement kBumpStamp{
    "bump",
    "UPDATE rm_file SET changes = changes + 1, records = records + $2::int8"
    " WHERE file_id = $1::int4"};
// Waits for an exclusive advisory lock held until the transaction ends; Begin uses it for the
// write lock and Commit for the read lock.
constexpr Statement kLock{"xlock", "SELECT pg_advisory_xact_lock($1::int8)"};
// The record locks of a file that other sessions hold: a record lock (file, id) shows its id's
// 32 bits in objid.
constexpr Statement kRecordLocks{
    "recordlocks",
    "SELECT objid::int8 FROM pg_locks WHERE locktype = 'advisory' AND objsubid = 2"
    " AND classid = $1::int4::oid AND granted AND pid <> pg_backend_pid()"
    " AND database = (SELECT oid FROM pg_database WHERE datname = current_database())"};
// Both locks in one statement: Writing passes the write lock first, then the read lock.
constexpr Statement kTwoLocks{
    "xlock2", "SELECT pg_advisory_xact_lock($1::int8), pg_advisory_xact_lock($2::int8)"};

constexpr bool Ok(RmStatus s) {
  return s == RmStatus::Success;
}

}  // namespace

std::string PgStorage::TableName(std::int32_t fileId) {
  return dbcatalogue::RecordTable(fileId);
}

// The lock number as SQL text, for statements that build it in.
std::string PgStorage::LockKey(int kind) const {
  return std::to_string(LockNumber(kind));
}

// Creates the file in one transaction under the catalogue lock. The schema statements, the
// catalogue row, the rm_key rows and the record table commit together, so a failure leaves nothing
// behind. An existing path gives FileExists.
RmStatus PgStorage::Create(const DatabaseLocator& locator, const FileSpec& fileSpec) {
  pg::Connection conn;
  if (RmStatus st = conn.Open(locator.uri, kLockTimeoutMs); !Ok(st)) return st;
  // Every failure rolls back first. AccessDenied and RecordManagerInactive pass through; any other
  // failure becomes CreateError.
  const auto fail = [&](RmStatus st) {
    static_cast<void>(conn.Exec("ROLLBACK"));
    return st == RmStatus::AccessDenied || st == RmStatus::RecordManagerInactive
               ? st
               : RmStatus::CreateError;
  };
  // The transaction-scoped catalogue lock makes concurrent Create calls take turns.
  RmStatus st =
      conn.Exec("BEGIN; SELECT pg_advisory_xact_lock(" +
                std::to_string(dbcatalogue::kCatalogueLock) + "); " + dbcatalogue::SchemaSql());
  if (!Ok(st)) return fail(st);
  pg::Result r;
  st = conn.Run(
      "INSERT INTO rm_file(path, record_length, format_version, records)"
      " VALUES($1, $2::int4, $3::int4, 0)"
      " ON CONFLICT (path) DO NOTHING RETURNING file_id",
      pg::Params().Text(locator.path).Int4(fileSpec.recordLength).Int4(kFormatVersion), r);
  if (!Ok(st)) return fail(st);
  // ON CONFLICT DO NOTHING returns no row when the path is already taken.
  if (PQntuples(r.get()) == 0) {
    static_cast<void>(conn.Exec("ROLLBACK"));
    return RmStatus::FileExists;
  }
  const std::int32_t fileId = pg::Int4(r.get(), 0, 0);
  std::string sql;
  std::vector<bool> duplicates;
  for (std::size_t k = 0; k < fileSpec.keys.size(); ++k) {
    const KeySpec& key = fileSpec.keys[k];
    for (std::size_t s = 0; s < key.segments.size(); ++s) {
      const KeySegment& seg = key.segments[s];
      // One row per segment: file, key number, segment number, offset, length, type,
      // case-insensitive and duplicates. They are all numbers or booleans built in, so nothing
      // needs quoting.
      sql += "INSERT INTO rm_key VALUES(" + std::to_string(fileId) + "," + std::to_string(k) + "," +
             std::to_string(s) + "," + std::to_string(seg.offset) + "," +
             std::to_string(seg.length) + "," + std::to_string(static_cast<int>(seg.type)) + "," +
             (seg.caseInsensitive ? "true" : "false") + "," + (key.duplicates ? "true" : "false") +
             ");";
    }
    // One flag per key, in key order, for RecordTableSql.
    duplicates.push_back(key.duplicates);
  }
  sql += dbcatalogue::RecordTableSql(fileId, duplicates);
  sql += "COMMIT";
  if (st = conn.Exec(sql); !Ok(st)) return fail(st);
  return RmStatus::Success;
}

// Reads the catalogue row and key segments and tries the open lock in one round trip, then
// rebuilds the FileSpec. It hands out the handle only when every check passes. A plain open tries
// the lock shared and an exclusive open tries it exclusively; neither waits.
RmStatus PgStorage::Open(const DatabaseLocator& locator, bool exclusive,
                         std::unique_ptr<Storage>& out) {
  out.reset();
  auto s = std::make_unique<PgStorage>();
  pg::Connection& conn = s->conn_;
  if (RmStatus st = conn.Open(locator.uri, kLockTimeoutMs); !Ok(st)) return st;
  // The file's row, its keys and its open lock in one round trip; a file that is refused
  // afterwards lets the lock go with its connection.
  pg::Params path;
  path.Text(locator.path);
  std::vector<pg::Connection::Step> steps(3);
  steps[0].sql = "SELECT file_id, record_length, format_version FROM rm_file WHERE path = $1";
  steps[1].sql =
      "SELECT key_no, \"offset\", length, type, nocase, dups FROM rm_key JOIN rm_file"
      " USING (file_id) WHERE path = $1 ORDER BY key_no, seg_no";
  steps[2].sql = std::string("SELECT ") +
                 (exclusive ? "pg_try_advisory_lock(" : "pg_try_advisory_lock_shared(") +
                 dbcatalogue::LockKeySql("file_id", kOpenLock) + ") FROM rm_file WHERE path = $1";
  // All three steps take the same single parameter, the path.
  for (pg::Connection::Step& step : steps) step.params = &path;
  RmStatus st = conn.Pipeline(steps);
  if (!Ok(st)) return pg::IsUndefinedTable(steps[0].result.get()) ? RmStatus::FileNotFound : st;
  const PGresult* file = steps[0].result.get();
  if (PQntuples(file) == 0) return RmStatus::FileNotFound;
  s->fileId_ = pg::Int4(file, 0, 0);
  const std::int32_t length = pg::Int4(file, 0, 1);
  // A row of another format version is refused before its keys are read.
  if (pg::Int4(file, 0, 2) != kFormatVersion) return RmStatus::NotADataFile;
  // A length outside 1 to 65535 becomes 0 instead of wrapping.
  s->fileSpec_.recordLength =
      length > 0 && length <= 0xFFFF ? static_cast<std::uint16_t>(length) : 0;

  const PGresult* r = steps[1].result.get();
  for (int row = 0; row < PQntuples(r); ++row) {
    // Rows come ordered by key and segment number, and a new key starts when the key number equals
    // the count so far. For example, key numbers 0, 0, 1 give key 0 with two segments and key 1
    // with one.
    const auto k = static_cast<std::size_t>(pg::Int4(r, row, 0));
    if (k == s->fileSpec_.keys.size())
      s->fileSpec_.keys.emplace_back();
    else if (k + 1 != s->fileSpec_.keys.size())  // key numbers out of order or with a gap
      return RmStatus::IoError;
    KeySegment seg;
    seg.offset = static_cast<std::uint16_t>(pg::Int4(r, row, 1));
    seg.length = static_cast<std::uint16_t>(pg::Int4(r, row, 2));
    seg.type = static_cast<KeyType>(pg::Int4(r, row, 3));
    seg.caseInsensitive = pg::Bool(r, row, 4);
    // Every segment row carries the duplicates flag, so the key's last row sets it.
    s->fileSpec_.keys.back().duplicates = pg::Bool(r, row, 5);
    s->fileSpec_.keys.back().segments.push_back(seg);
  }
  // Keys that fail validation are treated as a damaged catalogue.
  if (!Ok(keycodec::Validate(s->fileSpec_))) return RmStatus::IoError;
  s->table_ = TableName(s->fileId_);

  const std::string openKey = s->LockKey(kOpenLock);
  // The lock query returns no row when the path's catalogue row was removed after the first query
  // read it.
  if (PQntuples(steps[2].result.get()) != 1) return RmStatus::FileNotFound;  // gone meanwhile
  // The try failed. A shared try fails only against an exclusive holder, so a plain open reports
  // FileLocked. An exclusive open counts other sessions' exclusive holds: any gives FileLocked,
  // none means only shared holders, which gives IncompatibleMode.
  if (!pg::Bool(steps[2].result.get(), 0, 0)) {
    if (!exclusive) return RmStatus::FileLocked;
    // Only an exclusive holder has the lock exclusively; plain holders share it.
    pg::Result r;
    st = conn.Run(
        "SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND objsubid = 1"
        " AND classid = 0 AND objid = " +
            openKey +
            " AND mode = 'ExclusiveLock' AND granted AND pid <> pg_backend_pid()"
            " AND database = (SELECT oid FROM pg_database WHERE datname = current_database())",
        pg::Params(), r);
    if (!Ok(st)) return st;
    return pg::Int8(r.get(), 0, 0) > 0 ? RmStatus::FileLocked : RmStatus::IncompatibleMode;
  }
  out = std::move(s);
  return RmStatus::Success;
}

PgStorage::~PgStorage() {
  if (!conn_.IsOpen()) return;
  // Let go of everything before the connection ends, so that the next open in this or another
  // process never meets locks of a session the server has not yet seen close.
  if (!conn_.TransactionIdle()) static_cast<void>(conn_.Exec("ROLLBACK"));
  // Session-level advisory locks outlive a rollback, so the open lock, a held read lock and record
  // locks are let go explicitly.
  static_cast<void>(conn_.Exec("SELECT pg_advisory_unlock_all()"));
}

// Returns id, data and the key column in key order. For a duplicates key, id breaks ties, so equal
// keys come in id order, reversed when going down.
std::string PgStorage::Select(int key, const std::string& where, bool down,
                              const std::string& limit) const {
  const std::string k = KeyColumn(key);
  // A key without duplicates is unique: its index alone gives the order.
  std::string order = k + (down ? " DESC" : "");
  if (fileSpec_.keys[static_cast<std::size_t>(key)].duplicates)
    order += down ? ", id DESC" : ", id";
  return "SELECT id, data, " + k + " FROM " + table_ + (where.empty() ? "" : " WHERE " + where) +
         " ORDER BY " + order + " LIMIT " + limit;
}

// $1 is always the encoded key where one is compared. $2 is an id or a limit, and $3 is a limit.
// Less and LessOrEqual search downward, so LIMIT 1 yields the nearest lower key.
std::string PgStorage::SeekSql(int key, Seek seek) const {
  const std::string k = KeyColumn(key);
  switch (seek) {
    case Seek::Equal:
      return Select(key, k + " = $1", false, "1");
    case Seek::GreaterOrEqual:
      return Select(key, k + " >= $1", false, "1");
    case Seek::Greater:
      return Select(key, k + " > $1", false, "1");
    case Seek::LessOrEqual:
      return Select(key, k + " <= $1", true, "1");
    case Seek::Less:
      return Select(key, k + " < $1", true, "1");
    case Seek::First:
      return Select(key, "", false, "1");
    case Seek::Last:
      return Select(key, "", true, "1");
    case Seek::NextDuplicate:
      return Select(key, k + " = $1 AND id > $2", false, "1");
    case Seek::PreviousDuplicate:
      return Select(key, k + " = $1 AND id < $2", true, "1");
    case Seek::ById:
      return "SELECT id, data, " + k + " FROM " + table_ + " WHERE id = $1";
    case Seek::ScanFirst:
      return Select(key, "", false, "$1");
    case Seek::ScanDuplicates:
      return Select(key, k + " = $1 AND id > $2", false, "$3");
    case Seek::ScanGreater:
      return Select(key, k + " > $1", false, "$2");
    // kCount is not a seek. Its name slot holds the query for the key column's highest value.
    case Seek::kCount:
      break;
  }
  return "SELECT " + k + " FROM " + table_ + " ORDER BY " + k + " DESC LIMIT 1";  // no max(bytea)
}

// prepared_ remembers which names this connection has prepared. makeSql runs only on the first
// call, and a failed prepare leaves the entry false, so the next call tries again.
template <typename MakeSql>
RmStatus PgStorage::Prepare(const std::string& name, MakeSql makeSql) {
  bool& prepared = prepared_[name];
  if (!prepared) {
    if (RmStatus st = conn_.Prepare(name, makeSql()); !Ok(st)) return st;
    prepared = true;
  }
  return RmStatus::Success;
}

RmStatus PgStorage::Prepare(const char* name, const char* sql) {
  return Prepare(std::string(name), [&] { return std::string(sql); });
}

std::int64_t PgStorage::LockNumber(int kind) const {
  return dbcatalogue::LockKey(fileId_, static_cast<dbcatalogue::LockKind>(kind));
}

template <typename MakeSql>
RmStatus PgStorage::Run(const std::string& name, MakeSql makeSql, const pg::Params& params,
                        pg::Result& out) {
  if (RmStatus st = Prepare(name, makeSql); !Ok(st)) return st;
  return conn_.RunPrepared(name, params, out);
}

// The prepare status and the SendOnly status are both discarded.
template <typename MakeSql>
void PgStorage::Send(const std::string& name, MakeSql makeSql, const pg::Params& params) {
  if (Ok(Prepare(name, makeSql))) static_cast<void>(conn_.SendOnly(name, params));
}

// One statement name per key and seek; for example, key 1 with seek value 3 gives s1_3.
std::string PgStorage::SeekName(int key, Seek seek) {
  return "s" + std::to_string(key) + "_" + std::to_string(static_cast<int>(seek));
}

RmStatus PgStorage::RunSeek(int key, Seek seek, const pg::Params& params, pg::Result& out) {
  return Run(
      SeekName(key, seek), [&] { return SeekSql(key, seek); }, params, out);
}

// A stored record whose length differs from the file's record length gives IoError and leaves out
// untouched.
RmStatus PgStorage::Row(const PGresult* r, int row, FoundRecord& out) const {
  const std::string_view data = pg::Bytes(r, row, 1);
  if (data.size() != fileSpec_.recordLength) return RmStatus::IoError;
  out.id = pg::Int8(r, row, 0);
  out.data.assign(data);
  out.key.assign(pg::Bytes(r, row, 2));
  return RmStatus::Success;
}

// Binds parameters to match SeekSql: none for First and Last, the id for ById, key then id for the
// duplicate steps, and the key alone for the rest. No row gives EndOfFile.
RmStatus PgStorage::Find(int key, Seek seek, std::string_view encodedKey, std::int64_t id,
                         FoundRecord& out) {
  pg::Params params;
  switch (seek) {
    case Seek::First:
    case Seek::Last:
      break;
    case Seek::ById:
      params.Int8(id);
      break;
    case Seek::NextDuplicate:
    case Seek::PreviousDuplicate:
      params.Bytes(encodedKey).Int8(id);
      break;
    default:
      params.Bytes(encodedKey);
      break;
  }
  pg::Result r;
  if (RmStatus st = RunSeek(key, seek, params, r); !Ok(st)) return st;
  if (PQntuples(r.get()) == 0) return RmStatus::EndOfFile;
  return Row(r.get(), 0, out);
}

// Inside a transaction, the value read at Begin is used until a write clears it; otherwise the
// query runs. An empty file gives an empty string.
RmStatus PgStorage::Highest(int key, std::string& encoded) {
  encoded.clear();
  const auto k = static_cast<std::size_t>(key);
  if (k < highestAtBegin_.size() && highestAtBegin_[k] && conn_.InTransaction()) {
    encoded = *highestAtBegin_[k];
    return RmStatus::Success;
  }
  pg::Result r;
  if (RmStatus st = RunSeek(key, Seek::kCount, pg::Params(), r); !Ok(st)) return st;
  if (PQntuples(r.get()) == 1) encoded.assign(pg::Bytes(r.get(), 0, 0));
  return RmStatus::Success;
}

// Fills records from the front, reusing existing strings and growing the vector only when needed,
// and stops at most. count says how many are valid. last keeps the final row's id and key, so the
// next call can continue after it.
RmStatus PgStorage::Scan(int key, const FoundRecord* after, std::size_t most,
                         std::vector<std::string>& records, std::size_t& count, FoundRecord& last,
                         std::vector<std::int64_t>* ids) {
  count = 0;
  if (ids) ids->clear();
  const auto run = [&](Seek seek, const pg::Params& params) {
    pg::Result r;
    if (RmStatus st = RunSeek(key, seek, params, r); !Ok(st)) return st;
    const PGresult* res = r.get();
    for (int row = 0; row < PQntuples(res) && count < most; ++row) {
      const std::string_view data = pg::Bytes(res, row, 1);
      if (data.size() != fileSpec_.recordLength) return RmStatus::IoError;
      if (records.size() == count) records.emplace_back();
      records[count++].assign(data);
      last.id = pg::Int8(res, row, 0);
      last.key.assign(pg::Bytes(res, row, 2));
      if (ids) ids->push_back(last.id);
    }
    return RmStatus::Success;
  };
  const auto limit = static_cast<std::int64_t>(most);
  // No earlier row: the first most rows in key order.
  if (after == nullptr) return run(Seek::ScanFirst, pg::Params().Int8(limit));
  // After a row of a duplicates key, the rest of its equal-key run comes first, by id, then
  // greater keys with the limit left. For example, with most 10 and 4 equal-key rows, the second
  // query asks for 6.
  if (fileSpec_.keys[static_cast<std::size_t>(key)].duplicates) {
    if (RmStatus st =
            run(Seek::ScanDuplicates, pg::Params().Bytes(after->key).Int8(after->id).Int8(limit));
        !Ok(st))
      return st;
  }
  if (count >= most) return RmStatus::Success;
  return run(Seek::ScanGreater,
             pg::Params().Bytes(after->key).Int8(static_cast<std::int64_t>(most - count)));
}

RmStatus PgStorage::Count(std::uint64_t& count) {
  pg::Result r;
  // The catalogue's count, and this transaction's own inserts and deletes; a file of a
  // catalogue from before the count was kept is counted.
  RmStatus st = Run(
      "count",
      [&] {
        return "SELECT coalesce((SELECT records FROM rm_file WHERE file_id = " +
               std::to_string(fileId_) + "), (SELECT count(*) FROM " + table_ + "))";
      },
      pg::Params(), r);
  if (!Ok(st)) return st;
  // records_ is the transaction's net inserts minus deletes, which reaches the catalogue only at
  // Commit.
  const std::int64_t own = conn_.InTransaction() ? records_ : 0;
  count = static_cast<std::uint64_t>(pg::Int8(r.get(), 0, 0) + own);
  return RmStatus::Success;
}

// place counts from 0 along the key's order, reversed when fromLast. The inner query picks the id
// at that offset, so a place past the end gives EndOfFile. Each key has one statement per
// direction.
RmStatus PgStorage::AtPlace(int key, std::uint64_t place, bool fromLast, FoundRecord& out) {
  const std::string k = KeyColumn(key);
  const bool dups = fileSpec_.keys[static_cast<std::size_t>(key)].duplicates;
  pg::Result r;
  RmStatus st = Run(
      "place" + std::to_string(key) + (fromLast ? "d" : "u"),
      [&] {
        std::string order = fromLast ? k + " DESC" : k;
        if (dups) order += fromLast ? ", id DESC" : ", id";
        return "SELECT id, data, " + k + " FROM " + table_ + " WHERE id = (SELECT id FROM " +
               table_ + " ORDER BY " + order + " LIMIT 1 OFFSET $1)";
      },
      pg::Params().Int8(static_cast<std::int64_t>(place)), r);
  if (!Ok(st)) return st;
  if (PQntuples(r.get()) == 0) return RmStatus::EndOfFile;
  return Row(r.get(), 0, out);
}

// The place is the number of rows before the record: those with a smaller key plus those with an
// equal key and a smaller id. For example, with a(id 1), b(id 3), b(id 5) and b(id 9), b with id 9
// is at 1 + 2 = 3.
RmStatus PgStorage::PlaceOf(int key, std::string_view encodedKey, std::int64_t id,
                            std::uint64_t& place) {
  const std::string k = KeyColumn(key);
  pg::Result r;
  RmStatus st = Run(
      "placeof" + std::to_string(key),
      [&] {
        return "SELECT (SELECT count(*) FROM " + table_ + " WHERE " + k + " < $1) + (SELECT " +
               "count(*) FROM " + table_ + " WHERE " + k + " = $1 AND id < $2)";
      },
      pg::Params().Bytes(encodedKey).Int8(id), r);
  if (!Ok(st)) return st;
  place = static_cast<std::uint64_t>(pg::Int8(r.get(), 0, 0));
  return RmStatus::Success;
}

// Inside a transaction, the write marks the transaction as written and drops the highest keys read
// at Begin. A write that may be refused runs under a savepoint, so its failure undoes only itself.
// Outside a transaction it makes its own transaction.
template <typename MakeSql, typename Outcome>
RmStatus PgStorage::Writing(bool mayBeRefused, int records, const std::string& name,
                            MakeSql makeSql, const pg::Params& params, Outcome outcome) {
  using Step = pg::Connection::Step;
  if (conn_.InTransaction()) {
    if (RmStatus st = Prepare(name, makeSql); !Ok(st)) return st;
    wrote_ = true;
    highestAtBegin_.clear();
    if (!mayBeRefused) {
      pg::Result r;
      RmStatus st = conn_.RunPrepared(name, params, r);
      if (Ok(st)) st = outcome(r.get());
      // records is +1 for an insert, -1 for a delete and 0 for an update, so records_ keeps the
      // net change.
      if (Ok(st)) records_ += records;
      return st;
    }
    // A failed statement would otherwise end the whole transaction.
    std::vector<Step> steps(3);
    steps[0].sql = "SAVEPOINT rm_write";
    steps[1].name = name;
    steps[1].params = &params;
    steps[2].sql = "RELEASE SAVEPOINT rm_write";
    const RmStatus st = conn_.Pipeline(steps);
    if (!Ok(st)) {
      // Returning to the savepoint leaves the caller's transaction usable.
      if (conn_.IsOpen()) static_cast<void>(conn_.Exec("ROLLBACK TO SAVEPOINT rm_write"));
      return st;
    }
    return outcome(steps[1].result.get());
  }
  // A transaction of its own, in one round trip: the write and read locks, the write, the
  // change stamp and the record count, committed together or not at all. A write that adds or
  // removes records counts the rows it returns.
  const std::string counted = name + "_counted";
  // A write that adds or removes records carries the catalogue update in the same statement, as a
  // CTE that multiplies records by the rows the write returned. A refused insert returns no row
  // and counts 0, and a delete of one row adds -1.
  RmStatus st = records == 0 ? Prepare(name, makeSql) : Prepare(counted, [&] {
    return "WITH w AS (" + makeSql() +
           "), c AS (UPDATE rm_file SET changes = changes + 1, records = records + (" +
           std::to_string(records) +
           ") * (SELECT count(*) FROM w) WHERE file_id = " + std::to_string(fileId_) +
           ") SELECT * FROM w";
  });
  // An update changes no count, so it moves the stamp with a separate statement.
  if (Ok(st) && records == 0) st = Prepare(kBumpStamp.name, kBumpStamp.sql);
  if (Ok(st)) st = Prepare(kTwoLocks.name, kTwoLocks.sql);
  if (!Ok(st)) return st;
  pg::Params locks;
  locks.Int8(LockNumber(kWriteLock)).Int8(LockNumber(kReadLock));
  pg::Params bump;
  // The separate bump adds a record delta of 0.
  bump.Int4(fileId_).Int8(0);
  std::vector<Step> steps(records == 0 ? 3 : 2);
  steps[0].name = kTwoLocks.name;
  steps[0].params = &locks;
  steps[1].name = records == 0 ? name : counted;
  steps[1].params = &params;
  if (records == 0) {
    steps[2].name = kBumpStamp.name;
    steps[2].params = &bump;
  }
  st = conn_.Pipeline(steps);
  return Ok(st) ? outcome(steps[1].result.get()) : st;
}

// Parameters follow the column order: the optional id, then data, then one per key. For example,
// two keys without an id give data $1 and keys $2 and $3.
std::string PgStorage::InsertSql(bool withId) const {
  std::string columns = withId ? "id, data" : "data";
  std::string values = withId ? "$1, $2" : "$1";
  const std::size_t first = withId ? 3 : 2;
  for (std::size_t k = 0; k < fileSpec_.keys.size(); ++k) {
    columns += ", " + KeyColumn(static_cast<int>(k));
    values += ", $" + std::to_string(k + first);
  }
  const std::string insert = "INSERT INTO " + table_ + "(" + columns + ") VALUES(" + values + ")";
  // A duplicate is a refusal, not a failure that would end a transaction under way.
  return withId ? insert : insert + " ON CONFLICT DO NOTHING RETURNING id";
}

void PgStorage::ForgetFreshIds() {
  freshIds_.clear();
  nextFreshId_ = 0;
}

// Not wrapped in a savepoint because ON CONFLICT DO NOTHING already turns a duplicate key into an
// empty result, which the outcome maps to DuplicateKey.
RmStatus PgStorage::Insert(std::string_view record, const std::vector<std::string>& keys,
                           std::int64_t& id) {
  // Its id comes after every id drawn so far: those left would no longer grow.
  ForgetFreshIds();
  pg::Params params;
  params.Bytes(record);
  for (const std::string& key : keys) params.Bytes(key);
  return Writing(
      false, 1, "insert", [&] { return InsertSql(false); }, params,
      [&](const PGresult* r) {
        if (PQntuples(r) == 0) return RmStatus::DuplicateKey;
        id = pg::Int8(r, 0, 0);
        return RmStatus::Success;
      });
}

// Works only inside a transaction. Each record gets its own status and id; a duplicate gets
// DuplicateKey and keeps id 0. A pipeline failure ends the whole call with what was filled so far.
RmStatus PgStorage::InsertMany(const std::vector<std::string>& records,
                               const std::vector<std::vector<std::string>>& keys,
                               std::vector<std::int64_t>& ids, std::vector<RmStatus>& statuses) {
  ids.assign(records.size(), 0);
  statuses.assign(records.size(), RmStatus::Success);
  if (!conn_.InTransaction()) return RmStatus::TransactionError;
  // Their ids come after every id drawn so far: those left would no longer grow.
  ForgetFreshIds();
  if (RmStatus st = Prepare("insert", [&] { return InsertSql(false); }); !Ok(st)) return st;
  wrote_ = true;
  highestAtBegin_.clear();
  // The inserts of a run go together, in pipelines small enough that the server's answers
  // never fill the socket while the rest are still being sent.
  constexpr std::size_t kPerRoundTrip = 256;
  std::vector<pg::Params> params;
  std::vector<pg::Connection::Step> steps;
  for (std::size_t from = 0; from < records.size(); from += kPerRoundTrip) {
    // For example, 600 records go in batches of 256, 256 and 88.
    const std::size_t count = std::min(kPerRoundTrip, records.size() - from);
    params.clear();
    params.resize(count);
    steps.clear();
    steps.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
      params[i].Bytes(records[from + i]);
      for (const std::string& key : keys[from + i]) params[i].Bytes(key);
      steps[i].name = "insert";
      steps[i].params = &params[i];
    }
    // A failed batch ends the run; earlier batches stay in the transaction.
    if (RmStatus st = conn_.Pipeline(steps); !Ok(st)) return st;
    for (std::size_t i = 0; i < count; ++i) {
      const PGresult* r = steps[i].result.get();
      if (PQntuples(r) == 0) {
        statuses[from + i] = RmStatus::DuplicateKey;
        continue;
      }
      ids[from + i] = pg::Int8(r, 0, 0);
      ++records_;
    }
  }
  return RmStatus::Success;
}

// Inside a transaction, the id comes from a block drawn off the table's id sequence, and the
// insert is sent without waiting for its answer. A refusal shows up later through LateRefusal.
RmStatus PgStorage::InsertFresh(std::string_view record, const std::vector<std::string>& keys,
                                std::int64_t& id) {
  if (!conn_.InTransaction()) return Insert(record, keys, id);
  if (nextFreshId_ == freshIds_.size()) {
    // Drawn some at a time, more as the handle goes on; those left at the end of the
    // transaction are never used.
    freshBlock_ = std::min<std::int32_t>(2 * freshBlock_, kMostFreshIds);
    ForgetFreshIds();
    pg::Result r;
    RmStatus st = Run(
        "ids",
        [&] {
          return "SELECT nextval(pg_get_serial_sequence('" + table_ +
                 "', 'id')) FROM generate_series(1, $1::int4)";
        },
        pg::Params().Int4(freshBlock_), r);
    if (!Ok(st)) return st;
    for (int row = 0; row < PQntuples(r.get()); ++row)
      freshIds_.push_back(pg::Int8(r.get(), row, 0));
    // Sorted, so the ids are handed out in increasing order.
    std::sort(freshIds_.begin(), freshIds_.end());
    if (freshIds_.empty()) return RmStatus::IoError;
  }
  pg::Params params;
  params.Int8(freshIds_[nextFreshId_]).Bytes(record);
  for (const std::string& key : keys) params.Bytes(key);
  RmStatus st = Prepare("insertfresh", [&] { return InsertSql(true); });
  if (Ok(st)) st = conn_.SendOnly("insertfresh", params);
  if (!Ok(st)) return st;
  // The id is used up only after a successful send, so a failed send leaves it for the next call.
  id = freshIds_[nextFreshId_++];
  wrote_ = true;
  highestAtBegin_.clear();
  ++records_;
  return RmStatus::Success;
}

RmStatus PgStorage::LateRefusal() const {
  return conn_.LateRefusal();
}

namespace {

// PQcmdTuples reports "0" when no row had the given id.
RmStatus RowsTouched(const PGresult* r) {
  return std::strcmp(PQcmdTuples(const_cast<PGresult*>(r)), "0") == 0 ? RmStatus::RecordConflict
                                                                      : RmStatus::Success;
}

}  // namespace

// The one write that may be refused by the server, for example with a duplicate key, so Writing
// runs it under a savepoint. Parameters are data $1, keys $2 onwards, and the id last.
RmStatus PgStorage::Update(std::int64_t id, std::string_view record,
                           const std::vector<std::string>& keys) {
  pg::Params params;
  params.Bytes(record);
  for (const std::string& key : keys) params.Bytes(key);
  params.Int8(id);
  return Writing(
      true, 0, "update",
      [&] {
        std::string sets = "data = $1";
        for (std::size_t k = 0; k < fileSpec_.keys.size(); ++k)
          sets += ", " + KeyColumn(static_cast<int>(k)) + " = $" + std::to_string(k + 2);
        return "UPDATE " + table_ + " SET " + sets + " WHERE id = $" +
               std::to_string(fileSpec_.keys.size() + 2);
      },
      params, RowsTouched);
}

// RETURNING id lets both the outcome and the counted form see how many rows went; none gives
// RecordConflict.
RmStatus PgStorage::Delete(std::int64_t id) {
  return Writing(
      false, -1, "delete", [&] { return "DELETE FROM " + table_ + " WHERE id = $1 RETURNING id"; },
      pg::Params().Int8(id),
      [](const PGresult* r) {
        return PQntuples(r) == 0 ? RmStatus::RecordConflict : RmStatus::Success;
      });
}

// Resets the per-transaction state, then in one round trip begins, takes the write lock until the
// transaction ends, and reads each auto-increment key's highest value.
RmStatus PgStorage::Begin() {
  ForgetFreshIds();
  wrote_ = false;
  records_ = 0;
  highestAtBegin_.clear();
  // The highest value of each auto-increment key comes along: an insert of the transaction
  // asks for it next, and nobody else can insert meanwhile.
  using Step = pg::Connection::Step;
  if (RmStatus st = Prepare(kLock.name, kLock.sql); !Ok(st)) return st;
  pg::Params lock;
  lock.Int8(LockNumber(kWriteLock));
  std::vector<Step> steps(2);
  steps[0].sql = "BEGIN";
  steps[1].name = kLock.name;
  steps[1].params = &lock;
  std::vector<int> autoInc;
  for (std::size_t k = 0; k < fileSpec_.keys.size(); ++k) {
    if (keycodec::AutoIncSegment(fileSpec_.keys[k]) == nullptr) continue;
    const int key = static_cast<int>(k);
    if (RmStatus st =
            Prepare(SeekName(key, Seek::kCount), [&] { return SeekSql(key, Seek::kCount); });
        !Ok(st))
      return st;
    steps.emplace_back().name = SeekName(key, Seek::kCount);
    autoInc.push_back(key);
  }
  const RmStatus st = conn_.Pipeline(steps);
  if (!Ok(st)) {
    // A failed pipeline may leave a transaction open, so it is rolled back while the connection
    // lives.
    if (conn_.IsOpen()) static_cast<void>(conn_.Exec("ROLLBACK"));
    return st;
  }
  // Steps 0 and 1 are BEGIN and the lock, so the i-th auto-increment key's answer is step 2 + i.
  // An empty file stores an empty string.
  highestAtBegin_.resize(fileSpec_.keys.size());
  for (std::size_t i = 0; i < autoInc.size(); ++i) {
    const PGresult* r = steps[2 + i].result.get();
    highestAtBegin_[static_cast<std::size_t>(autoInc[i])] =
        PQntuples(r) == 1 ? std::string(pg::Bytes(r, 0, 0)) : std::string();
  }
  return RmStatus::Success;
}

// The Begin snapshot and drawn ids are dropped whatever happens. wrote_ and records_ are taken and
// zeroed before the round trip, so they are zero after a failed commit too.
RmStatus PgStorage::Commit() {
  highestAtBegin_.clear();
  ForgetFreshIds();
  if (!conn_.InTransaction()) return RmStatus::TransactionError;  // dropped by a failure
  // No commit while a stretch of held reads is under way elsewhere. One round trip: a lock not
  // had stops the statements there, and the caller rolls back. A transaction that wrote moves
  // the file's change stamp on.
  const bool wrote = std::exchange(wrote_, false);
  const std::int64_t records = std::exchange(records_, 0);
  RmStatus st = Prepare(kLock.name, kLock.sql);
  if (Ok(st)) st = Prepare(kBumpStamp.name, kBumpStamp.sql);
  if (!Ok(st)) return st;
  pg::Params lock;
  lock.Int8(LockNumber(kReadLock));
  pg::Params bump;
  // The net record count since Begin reaches the catalogue together with the stamp.
  bump.Int4(fileId_).Int8(records);
  std::vector<pg::Connection::Step> steps(1);
  steps[0].name = kLock.name;
  steps[0].params = &lock;
  if (wrote) {
    steps.emplace_back().name = kBumpStamp.name;
    steps.back().params = &bump;
  }
  steps.emplace_back().sql = "COMMIT";
  return conn_.Pipeline(steps);
}

// Clears the same per-transaction state as Commit; the ROLLBACK is sent only while a transaction
// is open.
void PgStorage::Rollback() {
  ForgetFreshIds();
  wrote_ = false;
  records_ = 0;
  highestAtBegin_.clear();
  if (!conn_.TransactionIdle()) static_cast<void>(conn_.Exec("ROLLBACK"));
}

// Takes the read lock shared and at session level, so it lasts across transactions until EndRead.
// Commit's exclusive hold of the same lock waits for it. The stamp read after the lock serves
// ChangeStamp for the whole stretch.
RmStatus PgStorage::BeginRead() {
  stampAtRead_.reset();
  lockedAtRead_.reset();
  inRead_ = false;
  // The file's change stamp comes along, read once the lock is had, and so do the record locks
  // when the handle tests them.
  RmStatus st =
      Prepare("readlock", [] { return std::string("SELECT pg_advisory_lock_shared($1::int8)"); });
  if (Ok(st)) st = Prepare(kStamp.name, kStamp.sql);
  if (Ok(st) && testsLocks_) st = Prepare(kRecordLocks.name, kRecordLocks.sql);
  if (!Ok(st)) return st;
  pg::Params lock;
  lock.Int8(LockNumber(kReadLock));
  pg::Params file;
  file.Int4(fileId_);
  std::vector<pg::Connection::Step> steps(testsLocks_ ? 3 : 2);
  steps[0].name = "readlock";
  steps[0].params = &lock;
  steps[1].name = kStamp.name;
  steps[1].params = &file;
  if (testsLocks_) {
    steps[2].name = kRecordLocks.name;
    steps[2].params = &file;
  }
  st = conn_.Pipeline(steps);
  if (!Ok(st)) return st;
  // inRead_ is set only once the lock is held, so TestRecord snapshots record locks only within a
  // stretch.
  inRead_ = true;
  if (PQntuples(steps[1].result.get()) == 1)
    stampAtRead_ = static_cast<std::uint64_t>(pg::Int8(steps[1].result.get(), 0, 0));
  if (testsLocks_) NoteRecordLocks(steps[2].result.get());
  return st;
}

// Keeps the low 32 bits of each id, as LockRecord does, sorted for the binary search in
// TestRecord.
void PgStorage::NoteRecordLocks(const PGresult* r) {
  std::vector<std::uint32_t> locked;
  for (int row = 0; row < PQntuples(r); ++row)
    locked.push_back(static_cast<std::uint32_t>(pg::Int8(r, row, 0)));
  std::sort(locked.begin(), locked.end());
  lockedAtRead_ = std::move(locked);
}

// The cached stamp and lock snapshot go first, so later calls ask the server again.
void PgStorage::EndRead() {
  stampAtRead_.reset();
  lockedAtRead_.reset();
  inRead_ = false;
  // Nothing waits for its answer: the writers it lets in wait for the lock themselves.
  Send(
      "readunlock", [] { return std::string("SELECT pg_advisory_unlock_shared($1::int8)"); },
      pg::Params().Int8(LockNumber(kReadLock)));
}

// During a stretch, the stamp read at BeginRead is returned without a query. No catalogue row
// gives IoError.
RmStatus PgStorage::ChangeStamp(std::uint64_t& stamp) {
  if (stampAtRead_) {
    stamp = *stampAtRead_;
    return RmStatus::Success;
  }
  pg::Result r;
  const RmStatus st = Run(
      kStamp.name, [] { return std::string(kStamp.sql); }, pg::Params().Int4(fileId_), r);
  if (!Ok(st)) return st;
  if (PQntuples(r.get()) != 1) return RmStatus::IoError;
  stamp = static_cast<std::uint64_t>(pg::Int8(r.get(), 0, 0));
  return RmStatus::Success;
}

// Record ids beyond 2^31 share their lock with the id 2^32 below: a rare false 84, never a
// missed one.
RmStatus PgStorage::LockRecord(std::int64_t id) {
  // A session-level try-lock keyed by the file id and the id's low 32 bits. It never waits and
  // lasts until UnlockRecord or until the connection ends.
  pg::Result r;
  RmStatus st = Run(
      "lock", [] { return std::string("SELECT pg_try_advisory_lock($1::int4, $2::int4)"); },
      pg::Params().Int4(fileId_).Int4(static_cast<std::int32_t>(id)), r);
  if (!Ok(st)) return st;
  return pg::Bool(r.get(), 0, 0) ? RmStatus::Success : RmStatus::RecordLocked;
}

void PgStorage::UnlockRecord(std::int64_t id) {
  // Waited for: another handle's lock without waiting may follow at once.
  pg::Result r;
  static_cast<void>(Run(
      "unlock", [] { return std::string("SELECT pg_advisory_unlock($1::int4, $2::int4)"); },
      pg::Params().Int4(fileId_).Int4(static_cast<std::int32_t>(id)), r));
}

// Once a handle has tested, later BeginRead calls fetch the record locks too. Within a stretch, an
// id absent from the snapshot is free without a query. An id in it, or any test outside a stretch,
// asks the server.
RmStatus PgStorage::TestRecord(std::int64_t id) {
  testsLocks_ = true;
  if (inRead_ && !lockedAtRead_) {
    // The first test of a stretch looks at every record lock of the file at once.
    pg::Result r;
    RmStatus st = Run(
        kRecordLocks.name, [] { return std::string(kRecordLocks.sql); }, pg::Params().Int4(fileId_),
        r);
    if (!Ok(st)) return st;
    NoteRecordLocks(r.get());
  }
  if (lockedAtRead_ && !std::binary_search(lockedAtRead_->begin(), lockedAtRead_->end(),
                                           static_cast<std::uint32_t>(id)))
    return RmStatus::Success;
  return AskRecord(id);
}

RmStatus PgStorage::AskRecord(std::int64_t id) {
  pg::Result r;
  // Taken and let go in one statement; this session's own lock does not stand in its way.
  RmStatus st = Run(
      "test",
      [] {
        return std::string(
            "SELECT CASE WHEN pg_try_advisory_lock($1::int4, $2::int4)"
            " THEN pg_advisory_unlock($1::int4, $2::int4) ELSE false END");
      },
      pg::Params().Int4(fileId_).Int4(static_cast<std::int32_t>(id)), r);
  if (!Ok(st)) return st;
  // RecordLocked when another session holds the lock at this moment.
  return pg::Bool(r.get(), 0, 0) ? RmStatus::Success : RmStatus::RecordLocked;
}

}  // namespace upfold
