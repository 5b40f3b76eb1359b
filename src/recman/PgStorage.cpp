#include "recman/PgStorage.h"

#include <cstring>

#include "platform/DatabaseCatalogue.h"
#include "recman/KeyCodec.h"

namespace upfold {

namespace {

using dbcatalogue::KeyColumn;
using dbcatalogue::kFormatVersion;
using dbcatalogue::kOpenLock;
using dbcatalogue::kReadLock;
using dbcatalogue::kWriteLock;
constexpr int kLockTimeoutMs = 250;  // as long as SQLite waits for another commit

constexpr bool Ok(RmStatus s) {
  return s == RmStatus::Success;
}

}  // namespace

std::string PgStorage::TableName(std::int32_t fileId) {
  return dbcatalogue::RecordTable(fileId);
}

std::string PgStorage::LockKey(int kind) const {
  return std::to_string(dbcatalogue::LockKey(fileId_, static_cast<dbcatalogue::LockKind>(kind)));
}

RmStatus PgStorage::Create(const DatabaseLocator& locator, const FileSpec& fileSpec) {
  pg::Connection conn;
  if (RmStatus st = conn.Open(locator.uri, kLockTimeoutMs); !Ok(st)) return st;
  const auto fail = [&](RmStatus st) {
    static_cast<void>(conn.Exec("ROLLBACK"));
    return st == RmStatus::AccessDenied || st == RmStatus::RecordManagerInactive
               ? st
               : RmStatus::CreateError;
  };
  RmStatus st =
      conn.Exec("BEGIN; SELECT pg_advisory_xact_lock(" +
                std::to_string(dbcatalogue::kCatalogueLock) + "); " + dbcatalogue::SchemaSql());
  if (!Ok(st)) return fail(st);
  pg::Result r;
  st = conn.Run(
      "INSERT INTO rm_file(path, record_length, format_version) VALUES($1, $2::int4, $3::int4)"
      " ON CONFLICT (path) DO NOTHING RETURNING file_id",
      pg::Params().Text(locator.path).Int4(fileSpec.recordLength).Int4(kFormatVersion), r);
  if (!Ok(st)) return fail(st);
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
      sql += "INSERT INTO rm_key VALUES(" + std::to_string(fileId) + "," + std::to_string(k) + "," +
             std::to_string(s) + "," + std::to_string(seg.offset) + "," +
             std::to_string(seg.length) + "," + std::to_string(static_cast<int>(seg.type)) + "," +
             (seg.caseInsensitive ? "true" : "false") + "," + (key.duplicates ? "true" : "false") +
             ");";
    }
    duplicates.push_back(key.duplicates);
  }
  sql += dbcatalogue::RecordTableSql(fileId, duplicates);
  sql += "COMMIT";
  if (st = conn.Exec(sql); !Ok(st)) return fail(st);
  return RmStatus::Success;
}

RmStatus PgStorage::Open(const DatabaseLocator& locator, bool exclusive,
                         std::unique_ptr<Storage>& out) {
  out.reset();
  auto s = std::make_unique<PgStorage>();
  pg::Connection& conn = s->conn_;
  if (RmStatus st = conn.Open(locator.uri, kLockTimeoutMs); !Ok(st)) return st;
  pg::Result r;
  RmStatus st =
      conn.Run("SELECT file_id, record_length, format_version FROM rm_file WHERE path = $1",
               pg::Params().Text(locator.path), r);
  if (!Ok(st)) return pg::IsUndefinedTable(r.get()) ? RmStatus::FileNotFound : st;
  if (PQntuples(r.get()) == 0) return RmStatus::FileNotFound;
  s->fileId_ = pg::Int4(r.get(), 0, 0);
  const std::int32_t length = pg::Int4(r.get(), 0, 1);
  if (pg::Int4(r.get(), 0, 2) != kFormatVersion) return RmStatus::NotADataFile;
  s->fileSpec_.recordLength =
      length > 0 && length <= 0xFFFF ? static_cast<std::uint16_t>(length) : 0;

  st = conn.Run(
      "SELECT key_no, \"offset\", length, type, nocase, dups FROM rm_key WHERE file_id = $1::int4"
      " ORDER BY key_no, seg_no",
      pg::Params().Int4(s->fileId_), r);
  if (!Ok(st)) return st;
  for (int row = 0; row < PQntuples(r.get()); ++row) {
    const auto k = static_cast<std::size_t>(pg::Int4(r.get(), row, 0));
    if (k == s->fileSpec_.keys.size())
      s->fileSpec_.keys.emplace_back();
    else if (k + 1 != s->fileSpec_.keys.size())  // key numbers out of order or with a gap
      return RmStatus::IoError;
    KeySegment seg;
    seg.offset = static_cast<std::uint16_t>(pg::Int4(r.get(), row, 1));
    seg.length = static_cast<std::uint16_t>(pg::Int4(r.get(), row, 2));
    seg.type = static_cast<KeyType>(pg::Int4(r.get(), row, 3));
    seg.caseInsensitive = pg::Bool(r.get(), row, 4);
    s->fileSpec_.keys.back().duplicates = pg::Bool(r.get(), row, 5);
    s->fileSpec_.keys.back().segments.push_back(seg);
  }
  if (!Ok(keycodec::Validate(s->fileSpec_))) return RmStatus::IoError;
  s->table_ = TableName(s->fileId_);

  const std::string openKey = s->LockKey(kOpenLock);
  st = conn.Run(std::string("SELECT ") +
                    (exclusive ? "pg_try_advisory_lock(" : "pg_try_advisory_lock_shared(") +
                    openKey + ")",
                pg::Params(), r);
  if (!Ok(st)) return st;
  if (!pg::Bool(r.get(), 0, 0)) {
    if (!exclusive) return RmStatus::FileLocked;
    // Only an exclusive holder has the lock exclusively; plain holders share it.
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
  static_cast<void>(conn_.Exec("SELECT pg_advisory_unlock_all()"));
}

std::string PgStorage::SeekSql(int key, Seek seek) const {
  const std::string k = KeyColumn(key);
  const bool dups = fileSpec_.keys[static_cast<std::size_t>(key)].duplicates;
  const std::string select = "SELECT id, data, " + k + " FROM " + table_ + " ";
  // A key without duplicates is unique: its index alone gives the order.
  const std::string up = dups ? " ORDER BY " + k + ", id" : " ORDER BY " + k;
  const std::string down = dups ? " ORDER BY " + k + " DESC, id DESC" : " ORDER BY " + k + " DESC";
  switch (seek) {
    case Seek::Equal:
      return select + "WHERE " + k + " = $1" + up + " LIMIT 1";
    case Seek::GreaterOrEqual:
      return select + "WHERE " + k + " >= $1" + up + " LIMIT 1";
    case Seek::Greater:
      return select + "WHERE " + k + " > $1" + up + " LIMIT 1";
    case Seek::LessOrEqual:
      return select + "WHERE " + k + " <= $1" + down + " LIMIT 1";
    case Seek::Less:
      return select + "WHERE " + k + " < $1" + down + " LIMIT 1";
    case Seek::First:
      return select + up + " LIMIT 1";
    case Seek::Last:
      return select + down + " LIMIT 1";
    case Seek::NextDuplicate:
      return select + "WHERE " + k + " = $1 AND id > $2" + up + " LIMIT 1";
    case Seek::PreviousDuplicate:
      return select + "WHERE " + k + " = $1 AND id < $2" + down + " LIMIT 1";
    case Seek::ById:
      return select + "WHERE id = $1";
    case Seek::ScanFirst:
      return select + up + " LIMIT $1";
    case Seek::ScanDuplicates:
      return select + "WHERE " + k + " = $1 AND id > $2" + up + " LIMIT $3";
    case Seek::ScanGreater:
      return select + "WHERE " + k + " > $1" + up + " LIMIT $2";
    case Seek::kCount:
      break;
  }
  return "SELECT " + k + " FROM " + table_ + " ORDER BY " + k + " DESC LIMIT 1";  // no max(bytea)
}

template <typename MakeSql>
RmStatus PgStorage::Run(const std::string& name, MakeSql makeSql, const pg::Params& params,
                        pg::Result& out) {
  bool& prepared = prepared_[name];
  if (!prepared) {
    if (RmStatus st = conn_.Prepare(name, makeSql()); !Ok(st)) return st;
    prepared = true;
  }
  return conn_.RunPrepared(name, params, out);
}

RmStatus PgStorage::RunSeek(int key, Seek seek, const pg::Params& params, pg::Result& out) {
  return Run(
      "s" + std::to_string(key) + "_" + std::to_string(static_cast<int>(seek)),
      [&] { return SeekSql(key, seek); }, params, out);
}

RmStatus PgStorage::Row(const PGresult* r, int row, FoundRecord& out) const {
  const std::string_view data = pg::Bytes(r, row, 1);
  if (data.size() != fileSpec_.recordLength) return RmStatus::IoError;
  out.id = pg::Int8(r, row, 0);
  out.data.assign(data);
  out.key.assign(pg::Bytes(r, row, 2));
  return RmStatus::Success;
}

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

RmStatus PgStorage::Highest(int key, std::string& encoded) {
  encoded.clear();
  pg::Result r;
  if (RmStatus st = RunSeek(key, Seek::kCount, pg::Params(), r); !Ok(st)) return st;
  if (PQntuples(r.get()) == 1) encoded.assign(pg::Bytes(r.get(), 0, 0));
  return RmStatus::Success;
}

RmStatus PgStorage::Scan(int key, const FoundRecord* after, std::size_t most,
                         std::vector<std::string>& records, std::size_t& count, FoundRecord& last) {
  count = 0;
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
    }
    return RmStatus::Success;
  };
  const auto limit = static_cast<std::int64_t>(most);
  if (after == nullptr) return run(Seek::ScanFirst, pg::Params().Int8(limit));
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
  RmStatus st = Run(
      "count", [&] { return "SELECT count(*) FROM " + table_; }, pg::Params(), r);
  if (!Ok(st)) return st;
  count = static_cast<std::uint64_t>(pg::Int8(r.get(), 0, 0));
  return RmStatus::Success;
}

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

template <typename Write>
RmStatus PgStorage::Writing(bool mayBeRefused, Write write) {
  if (conn_.InTransaction()) {
    if (!mayBeRefused) return write();
    // A failed statement would otherwise end the whole transaction.
    if (RmStatus st = conn_.Exec("SAVEPOINT rm_write"); !Ok(st)) return st;
    const RmStatus st = write();
    static_cast<void>(
        conn_.Exec(Ok(st) ? "RELEASE SAVEPOINT rm_write" : "ROLLBACK TO SAVEPOINT rm_write"));
    return st;
  }
  RmStatus st = conn_.Exec("BEGIN; SELECT pg_advisory_xact_lock(" + LockKey(kWriteLock) +
                           "), pg_advisory_xact_lock(" + LockKey(kReadLock) + ")");
  if (Ok(st)) st = write();
  if (Ok(st)) st = conn_.Exec("COMMIT");
  if (!Ok(st)) static_cast<void>(conn_.Exec("ROLLBACK"));
  return st;
}

RmStatus PgStorage::Insert(std::string_view record, const std::vector<std::string>& keys,
                           std::int64_t& id) {
  pg::Params params;
  params.Bytes(record);
  for (const std::string& key : keys) params.Bytes(key);
  return Writing(false, [&] {
    pg::Result r;
    // A duplicate is a refusal, not a failure that would end a transaction under way.
    RmStatus st = Run(
        "insert",
        [&] {
          std::string columns = "data";
          std::string values = "$1";
          for (std::size_t k = 0; k < fileSpec_.keys.size(); ++k) {
            columns += ", " + KeyColumn(static_cast<int>(k));
            values += ", $" + std::to_string(k + 2);
          }
          return "INSERT INTO " + table_ + "(" + columns + ") VALUES(" + values +
                 ") ON CONFLICT DO NOTHING RETURNING id";
        },
        params, r);
    if (!Ok(st)) return st;
    if (PQntuples(r.get()) == 0) return RmStatus::DuplicateKey;
    id = pg::Int8(r.get(), 0, 0);
    return RmStatus::Success;
  });
}

RmStatus PgStorage::Update(std::int64_t id, std::string_view record,
                           const std::vector<std::string>& keys) {
  pg::Params params;
  params.Bytes(record);
  for (const std::string& key : keys) params.Bytes(key);
  params.Int8(id);
  return Writing(true, [&] {
    pg::Result r;
    RmStatus st = Run(
        "update",
        [&] {
          std::string sets = "data = $1";
          for (std::size_t k = 0; k < fileSpec_.keys.size(); ++k)
            sets += ", " + KeyColumn(static_cast<int>(k)) + " = $" + std::to_string(k + 2);
          return "UPDATE " + table_ + " SET " + sets + " WHERE id = $" +
                 std::to_string(fileSpec_.keys.size() + 2);
        },
        params, r);
    if (!Ok(st)) return st;
    return std::strcmp(PQcmdTuples(r.get()), "0") == 0 ? RmStatus::RecordConflict
                                                       : RmStatus::Success;
  });
}

RmStatus PgStorage::Delete(std::int64_t id) {
  return Writing(false, [&] {
    pg::Result r;
    RmStatus st = Run(
        "delete", [&] { return "DELETE FROM " + table_ + " WHERE id = $1"; }, pg::Params().Int8(id),
        r);
    if (!Ok(st)) return st;
    return std::strcmp(PQcmdTuples(r.get()), "0") == 0 ? RmStatus::RecordConflict
                                                       : RmStatus::Success;
  });
}

RmStatus PgStorage::Begin() {
  RmStatus st = conn_.Exec("BEGIN; SELECT pg_advisory_xact_lock(" + LockKey(kWriteLock) + ")");
  if (!Ok(st)) static_cast<void>(conn_.Exec("ROLLBACK"));
  return st;
}

RmStatus PgStorage::Commit() {
  if (!conn_.InTransaction()) return RmStatus::TransactionError;  // dropped by a failure
  // No commit while a stretch of held reads is under way elsewhere. One round trip: a lock not
  // had stops the statements there, and the caller rolls back.
  return conn_.Exec("SELECT pg_advisory_xact_lock(" + LockKey(kReadLock) + "); COMMIT");
}

void PgStorage::Rollback() {
  if (!conn_.TransactionIdle()) static_cast<void>(conn_.Exec("ROLLBACK"));
}

RmStatus PgStorage::BeginRead() {
  return conn_.Exec("SELECT pg_advisory_lock_shared(" + LockKey(kReadLock) + ")");
}

void PgStorage::EndRead() {
  static_cast<void>(conn_.Exec("SELECT pg_advisory_unlock_shared(" + LockKey(kReadLock) + ")"));
}

// Record ids beyond 2^31 share their lock with the id 2^32 below: a rare false 84, never a
// missed one.
RmStatus PgStorage::LockRecord(std::int64_t id) {
  pg::Result r;
  RmStatus st = Run(
      "lock", [] { return std::string("SELECT pg_try_advisory_lock($1::int4, $2::int4)"); },
      pg::Params().Int4(fileId_).Int4(static_cast<std::int32_t>(id)), r);
  if (!Ok(st)) return st;
  return pg::Bool(r.get(), 0, 0) ? RmStatus::Success : RmStatus::RecordLocked;
}

void PgStorage::UnlockRecord(std::int64_t id) {
  pg::Result r;
  static_cast<void>(Run(
      "unlock", [] { return std::string("SELECT pg_advisory_unlock($1::int4, $2::int4)"); },
      pg::Params().Int4(fileId_).Int4(static_cast<std::int32_t>(id)), r));
}

RmStatus PgStorage::TestRecord(std::int64_t id) {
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
  return pg::Bool(r.get(), 0, 0) ? RmStatus::Success : RmStatus::RecordLocked;
}

}  // namespace upfold
