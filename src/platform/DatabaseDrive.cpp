/*
 * Carries out a database drive's file operations over one libpq session. Each operation goes
 * through Run or Exec, which call Connected to open the session and make the schema if needed, and
 * then Fail, which turns the outcome into an FsResult and rolls back any open transaction on an
 * error. Steps that must change several rows together open a transaction with BEGIN, or with
 * BeginUnopened for a data file, which also holds that file's open lock, and end with COMMIT.
 * Plain files and folders are rows of fs_file, data files rows of rm_file, and a folder without a
 * row is inferred from the paths beneath it.
 */
#include "platform/DatabaseDrive.h"

#include <cstdlib>
#include <cstring>

#include "platform/DatabaseCatalogue.h"

namespace upfold {

namespace {

constexpr int kLockTimeoutMs = 250;  // as the record manager's store waits
constexpr const char* kNowNs = "(extract(epoch FROM clock_timestamp()) * 1000000000)::bigint";

// Everything before the last backslash: "\MFW\DATA\X" gives "\MFW\DATA", and "\X" gives "", the
// root.
std::string FolderOf(const std::string& path) {
  const std::size_t cut = path.rfind('\\');
  return cut == std::string::npos ? "" : path.substr(0, cut);
}

// PQcmdTuples is the affected-row count as text; "0" means the statement touched no row, as when
// ON CONFLICT skipped or its WHERE excluded the row.
bool NoRows(const pg::Result& r) {
  return std::strcmp(PQcmdTuples(r.get()), "0") == 0;
}

// A data file's size: its table and indexes.
std::string DataSize() {
  // to_regclass gives NULL for a missing table, so a data file without its record table counts as
  // 0 bytes.
  return "coalesce(pg_total_relation_size(to_regclass('rm_record_' || file_id)), 0)::int8";
}

}  // namespace

pg::Session* DatabaseDrive::Connected() {
  // A live session is reused. A broken one is reopened, and each opening runs the schema under the
  // catalogue lock, so two first users do not create the tables at once.
  if (session_.IsOpen() && PQstatus(session_.Get()) == CONNECTION_OK) return &session_;
  if (session_.Open(uri_, kLockTimeoutMs) != pg::Outcome::Ok) return nullptr;
  const pg::Outcome made = session_.Exec("BEGIN; SELECT pg_advisory_xact_lock(" +
                                         std::to_string(dbcatalogue::kCatalogueLock) + "); " +
                                         dbcatalogue::SchemaSql() + "; COMMIT");
  if (made != pg::Outcome::Ok) {
    // A failed schema closes the session, so the next call starts again from the connect.
    session_.Close();
    return nullptr;
  }
  return &session_;
}

FsResult DatabaseDrive::Fail(pg::Outcome outcome) {
  // Rolls back only when the session is not idle outside a transaction; an Ok outcome leaves any
  // transaction running for the caller to finish.
  if (outcome != pg::Outcome::Ok && !session_.TransactionIdle())
    static_cast<void>(session_.Exec("ROLLBACK"));
  switch (outcome) {
    case pg::Outcome::Ok:
      return FsResult::Ok();
    case pg::Outcome::Unreachable:
      // Losing the server drops the session, so the next Connected reconnects.
      session_.Close();
      return FsResult::Fail(fsmsg::kDatabaseUnreachable);
    case pg::Outcome::Duplicate:
      return FsResult::Fail(fsmsg::kAlreadyExists);
    case pg::Outcome::Locked:
      return FsResult::Fail(fsmsg::kInUse);
    case pg::Outcome::DiskFull:
      return FsResult::Fail(fsmsg::kDiskFull);
    case pg::Outcome::AccessDenied:
      return FsResult::Fail(fsmsg::kAccessDenied);
    // Failed falls through to the general I/O error.
    case pg::Outcome::Failed:
      break;
  }
  return FsResult::Fail(fsmsg::kIoError);
}

FsResult DatabaseDrive::Exec(const std::string& sql) {
  if (!Connected()) return FsResult::Fail(fsmsg::kDatabaseUnreachable);
  return Fail(session_.Exec(sql));
}

FsResult DatabaseDrive::Run(const std::string& sql, const pg::Params& params, pg::Result& out) {
  if (!Connected()) return FsResult::Fail(fsmsg::kDatabaseUnreachable);
  return Fail(session_.Run(sql, params, out));
}

FsResult DatabaseDrive::Look(const std::string& path, Entry& out) {
  out = {};
  // The empty path is the root, a folder that exists whenever the server is reached.
  if (path.empty()) {
    out.kind = Kind::Folder;
    return Connected() ? FsResult::Ok() : FsResult::Fail(fsmsg::kDatabaseUnreachable);
  }
  pg::Result r;
  // Three sources are ranked by the first column: 0 is an fs_file row, 1 a data file, and 2 a
  // folder implied by anything under path plus a backslash. The lowest rank present wins.
  FsResult done =
      Run("SELECT 0, name, is_dir, coalesce(octet_length(bytes), 0)::int8, modified_ns, version, 0"
          " FROM fs_file WHERE path = $1"
          " UNION ALL SELECT 1, path, false, " +
              DataSize() +
              ", created_ns, 0::int8, file_id FROM rm_file WHERE path = $1"
              " UNION ALL SELECT 2, '', true, 0::int8, 0::int8, 0::int8, 0"
              " WHERE EXISTS(SELECT 1 FROM fs_file WHERE starts_with(path, $2))"
              " OR EXISTS(SELECT 1 FROM rm_file WHERE starts_with(path, $2))",
          pg::Params().Text(path).Text(path + "\\"), r);
  if (!done) return done;
  int best = -1;
  for (int row = 0; row < PQntuples(r.get()); ++row)
    if (best < 0 || pg::Int4(r.get(), row, 0) < pg::Int4(r.get(), best, 0)) best = row;
  // If no source has a row, out stays Kind::None with an Ok result, which means the path does not
  // exist.
  if (best < 0) return FsResult::Ok();
  const int source = pg::Int4(r.get(), best, 0);
  const bool folder = pg::Bool(r.get(), best, 2);
  out.kind = source == 1 ? Kind::DataFile : folder ? Kind::Folder : Kind::PlainFile;
  out.name.assign(pg::Bytes(r.get(), best, 1));
  // A data file's row gives its full folded path, so only the last component is kept:
  // "\MFW\DATA\YCASE.LF" gives "YCASE.LF".
  if (source == 1) out.name = out.name.substr(out.name.rfind('\\') + 1);
  out.size = static_cast<std::uint64_t>(pg::Int8(r.get(), best, 3));
  out.modifiedNs = pg::Int8(r.get(), best, 4);
  out.version = pg::Int8(r.get(), best, 5);
  out.fileId = pg::Int4(r.get(), best, 6);
  return FsResult::Ok();
}

FsResult DatabaseDrive::List(const std::string& folder, std::vector<Entry>& out) {
  out.clear();
  const std::string prefix = folder + "\\";
  pg::Result r;
  // The third source is the fs_file rows in subfolders, so their first component below this folder
  // can be listed as an implied folder.
  FsResult done =
      Run("SELECT 0, name, is_dir, coalesce(octet_length(bytes), 0)::int8, modified_ns, path"
          " FROM fs_file WHERE parent = $1"
          " UNION ALL SELECT 1, '', false, " +
              DataSize() +
              ", created_ns, path FROM rm_file WHERE starts_with(path, $2)"
              " UNION ALL SELECT 2, '', true, 0::int8, 0::int8, path FROM fs_file"
              " WHERE starts_with(parent, $2)",
          pg::Params().Text(folder).Text(prefix), r);
  if (!done) return done;
  std::vector<std::string> named;  // folded paths of the entries that have a row
  std::vector<std::string> implicit;
  for (int row = 0; row < PQntuples(r.get()); ++row) {
    const int source = pg::Int4(r.get(), row, 0);
    const std::string path(pg::Bytes(r.get(), row, 5));
    // Every path returned starts with prefix, so rest is relative to the folder: "\X\A\B" listed
    // in "\X" gives "A\B".
    const std::string rest = path.substr(prefix.size());
    const std::size_t cut = rest.find('\\');
    if (source == 2 || cut != std::string::npos) {  // something deeper: its folder is here
      implicit.push_back(rest.substr(0, cut));
      continue;
    }
    Entry e;
    e.kind = source == 1                 ? Kind::DataFile
             : pg::Bool(r.get(), row, 2) ? Kind::Folder
                                         : Kind::PlainFile;
    // A data file has no written name, so its folded relative path serves as the name.
    e.name = source == 1 ? rest : std::string(pg::Bytes(r.get(), row, 1));
    e.size = static_cast<std::uint64_t>(pg::Int8(r.get(), row, 3));
    e.modifiedNs = pg::Int8(r.get(), row, 4);
    named.push_back(rest);
    out.push_back(std::move(e));
  }
  // An implied folder is added once and only when no row of the same folded name was listed: a
  // folder row "A" together with a file "\X\A\B" gives one entry.
  for (const std::string& name : implicit) {
    bool known = false;
    for (const std::string& n : named) known = known || n == name;
    if (known) continue;
    named.push_back(name);
    Entry e;
    e.kind = Kind::Folder;
    e.name = name;
    out.push_back(std::move(e));
  }
  return FsResult::Ok();
}

FsResult DatabaseDrive::Read(const std::string& path, std::string& bytes) {
  pg::Result r;
  FsResult done =
      Run("SELECT bytes FROM fs_file WHERE path = $1 AND NOT is_dir", pg::Params().Text(path), r);
  if (!done) return done;
  // Only a plain file's row counts; a folder or a missing path gives kFileNotFound.
  if (PQntuples(r.get()) == 0) return FsResult::Fail(fsmsg::kFileNotFound);
  bytes.assign(pg::Bytes(r.get(), 0, 0));
  return FsResult::Ok();
}

FsResult DatabaseDrive::Write(const std::string& path, const std::string& name,
                              const std::string& bytes) {
  pg::Result r;
  // On a new path the caller's name is stored; an existing file keeps its written name and gets
  // new bytes, a new time and a new version. The WHERE leaves a folder row untouched, which NoRows
  // turns into kAccessDenied.
  FsResult done =
      Run(std::string("INSERT INTO fs_file(path, parent, name, is_dir, bytes, modified_ns,"
                      " version) VALUES($1, $2, $3, false, $4, ") +
              kNowNs +
              ", nextval('fs_version')) ON CONFLICT (path) DO UPDATE SET bytes = EXCLUDED.bytes,"
              " modified_ns = EXCLUDED.modified_ns, version = EXCLUDED.version"
              " WHERE NOT fs_file.is_dir",
          pg::Params().Text(path).Text(FolderOf(path)).Text(name).Bytes(bytes), r);
  if (!done) return done;
  return NoRows(r) ? FsResult::Fail(fsmsg::kAccessDenied) : FsResult::Ok();
}

FsResult DatabaseDrive::MakeFolder(const std::string& path, const std::string& name) {
  pg::Result r;
  // DO NOTHING on an existing path, whether a folder or a file, affects no row, which is reported
  // as kAlreadyExists.
  FsResult done = Run(std::string("INSERT INTO fs_file(path, parent, name, is_dir, modified_ns,"
                                  " version) VALUES($1, $2, $3, true, ") +
                          kNowNs + ", nextval('fs_version')) ON CONFLICT (path) DO NOTHING",
                      pg::Params().Text(path).Text(FolderOf(path)).Text(name), r);
  if (!done) return done;
  return NoRows(r) ? FsResult::Fail(fsmsg::kAlreadyExists) : FsResult::Ok();
}

FsResult DatabaseDrive::Remove(const std::string& path, const Entry& entry) {
  pg::Result r;
  if (entry.kind == Kind::PlainFile) {
    FsResult done =
        Run("DELETE FROM fs_file WHERE path = $1 AND NOT is_dir", pg::Params().Text(path), r);
    if (!done) return done;
    return NoRows(r) ? FsResult::Fail(fsmsg::kFileNotFound) : FsResult::Ok();
  }
  // Anything other than a plain file or a data file, such as a folder, is refused here.
  if (entry.kind != Kind::DataFile) return FsResult::Fail(fsmsg::kAccessDenied);
  // Under the file's open lock, so that nobody opens it while it goes.
  const std::string id = std::to_string(entry.fileId);
  // BeginUnopened leaves a transaction open that holds the open lock. The delete, the table drop
  // and the COMMIT all run in it, and ON DELETE CASCADE removes the file's key rows.
  if (FsResult done = BeginUnopened(entry.fileId); !done) return done;
  return Exec("DELETE FROM rm_file WHERE file_id = " + id + "; DROP TABLE IF EXISTS " +
              dbcatalogue::RecordTable(entry.fileId) + "; COMMIT");
}

FsResult DatabaseDrive::Rename(const std::string& from, const Entry& entry, const std::string& to,
                               const std::string& name) {
  pg::Result r;
  if (entry.kind == Kind::DataFile) {
    // Only the catalogue path changes; the record table is named by file id, so it stays as it is.
    if (FsResult done = BeginUnopened(entry.fileId); !done) return done;
    FsResult done = Run("UPDATE rm_file SET path = $1 WHERE file_id = $2::int4",
                        pg::Params().Text(to).Int4(entry.fileId), r);
    if (!done) return done;
    return Exec("COMMIT");
  }
  if (FsResult done = Exec("BEGIN"); !done) return done;
  // The entry's own row moves first, then, for a folder, every row beneath it, all in one
  // transaction.
  FsResult done = Run("UPDATE fs_file SET path = $2, parent = $3, name = $4 WHERE path = $1",
                      pg::Params().Text(from).Text(to).Text(FolderOf(to)).Text(name), r);
  if (done && entry.kind == Kind::Folder) {
    // Everything under the folder moves with it.
    const pg::Params params = pg::Params().Text(from + "\\").Text(to + "\\");
    // Each descendant keeps its tail after the old prefix: moving "\A\" to "\B\" turns "\A\C\D"
    // into "\B\C\D". The parent gets a backslash appended before the swap, which left(..., -1)
    // strips again, so "\A\C" becomes "\B\C" and "\A" becomes "\B".
    done =
        Run("UPDATE fs_file SET path = $2::text || substr(path, length($1::text) + 1),"
            " parent = left($2 || substr(parent || '\\', length($1) + 1), -1)"
            " WHERE starts_with(path, $1)",
            params, r);
    // Data files under the folder move too; their record tables are keyed by id and need no
    // change.
    if (done)
      done =
          Run("UPDATE rm_file SET path = $2::text || substr(path, length($1::text) + 1)"
              " WHERE starts_with(path, $1)",
              params, r);
  }
  return done ? Exec("COMMIT") : done;
}

FsResult DatabaseDrive::Copy(const Entry& from, const std::string& fromPath, const std::string& to,
                             const std::string& name, bool replace) {
  if (FsResult done = Exec("BEGIN"); !done) return done;
  pg::Result r;
  FsResult done = FsResult::Ok();
  if (replace) {
    // The target as it stands goes first: a plain file, or a data file with its records.
    done = Run("DELETE FROM fs_file WHERE path = $1 AND NOT is_dir", pg::Params().Text(to), r);
    if (done)
      done = Run("DELETE FROM rm_file WHERE path = $1 RETURNING file_id", pg::Params().Text(to), r);
    if (done && PQntuples(r.get()) == 1)
      done = Exec("DROP TABLE IF EXISTS " + dbcatalogue::RecordTable(pg::Int4(r.get(), 0, 0)));
  }
  if (done && from.kind == Kind::PlainFile) {
    // The server copies the bytes and time from the source row and draws a fresh version. If no
    // row is affected, the source is gone or is a folder, and the transaction is rolled back.
    done =
        Run("INSERT INTO fs_file(path, parent, name, is_dir, bytes, modified_ns, version)"
            " SELECT $2, $3, $4, false, bytes, modified_ns, nextval('fs_version') FROM fs_file"
            " WHERE path = $1 AND NOT is_dir",
            pg::Params().Text(fromPath).Text(to).Text(FolderOf(to)).Text(name), r);
    if (done && NoRows(r)) return Fail(pg::Outcome::Failed);
  } else if (done && from.kind == Kind::DataFile) {
    // The copy gets a new serial file_id but keeps the source's creation time, which listings show
    // as its last-written time.
    done =
        Run("INSERT INTO rm_file(path, record_length, format_version, created_ns)"
            " SELECT $1, record_length, format_version, created_ns FROM rm_file WHERE file_id = "
            "$2::int4"
            " RETURNING file_id",
            pg::Params().Text(to).Int4(from.fileId), r);
    if (done && PQntuples(r.get()) != 1) return Fail(pg::Outcome::Failed);
    const std::int32_t id = done ? pg::Int4(r.get(), 0, 0) : 0;
    if (done)
      done = Run(
          "INSERT INTO rm_key SELECT $1::int4, key_no, seg_no, \"offset\", length, type, nocase,"
          " dups FROM rm_key WHERE file_id = $2::int4",
          pg::Params().Int4(id).Int4(from.fileId), r);
    // bool_or per key_no gives one duplicates flag per key in key order, taken from the segments
    // just copied.
    if (done)
      done =
          Run("SELECT bool_or(dups) FROM rm_key WHERE file_id = $1::int4 GROUP BY key_no"
              " ORDER BY key_no",
              pg::Params().Int4(id), r);
    std::vector<bool> duplicates;
    for (int row = 0; done && row < PQntuples(r.get()); ++row)
      duplicates.push_back(pg::Bool(r.get(), row, 0));
    const std::string table = dbcatalogue::RecordTable(id);
    // Makes the table, copies every row with its id, and then sets the id sequence so that its
    // next value is one past the highest id copied; for an empty table the next value is 1.
    if (done)
      done = Exec(dbcatalogue::RecordTableSql(id, duplicates) + "INSERT INTO " + table +
                  " SELECT * FROM " + dbcatalogue::RecordTable(from.fileId) +
                  "; SELECT setval(pg_get_serial_sequence('" + table +
                  "', 'id'), coalesce(max(id), 0) + 1, false) FROM " + table);
  } else if (done) {
    // A folder, or an entry of no kind, cannot be copied.
    return Fail(pg::Outcome::AccessDenied);
  }
  return done ? Exec("COMMIT") : done;
}

FsResult DatabaseDrive::Append(const std::string& path, const std::string& name,
                               const std::function<std::string(const std::string&)>& makeLine) {
  if (FsResult done = Exec("BEGIN"); !done) return done;
  pg::Result r;
  // The plain file's lock is held until the transaction ends, so appends to the same path from any
  // process run one after another.
  FsResult done =
      Run("SELECT pg_advisory_xact_lock(" + std::to_string(dbcatalogue::kPlainFileLockClass) +
              ", " + std::to_string(dbcatalogue::PlainFileLockKey(path)) + ")",
          pg::Params(), r);
  if (done) done = Run("SELECT bytes FROM fs_file WHERE path = $1", pg::Params().Text(path), r);
  if (!done) return done;
  // A missing file starts out empty.
  std::string bytes(PQntuples(r.get()) == 1 ? pg::Bytes(r.get(), 0, 0) : std::string_view());
  // Existing text without a final newline gets one, so the new line starts on its own line.
  if (!bytes.empty() && bytes.back() != '\n') bytes += '\n';
  try {
    // makeLine sees the contents so far. If it throws, the transaction is rolled back before the
    // exception goes on.
    bytes += makeLine(bytes) + "\n";
  } catch (...) {
    static_cast<void>(Fail(pg::Outcome::Failed));
    throw;
  }
  // Write runs inside this transaction, so the new contents commit together with the lock's
  // release.
  if (done = Write(path, name, bytes); !done) return done;
  return Exec("COMMIT");
}

FsResult DatabaseDrive::BeginUnopened(std::int32_t fileId) {
  if (FsResult done = Exec("BEGIN"); !done) return done;
  pg::Result r;
  FsResult done =
      Run("SELECT pg_try_advisory_xact_lock(" +
              std::to_string(dbcatalogue::LockKey(fileId, dbcatalogue::kOpenLock)) + ")",
          pg::Params(), r);
  // The try form answers false at once while any handle holds the open lock; Fail then rolls back
  // and gives kInUse.
  if (done && !pg::Bool(r.get(), 0, 0)) return Fail(pg::Outcome::Locked);
  return done;
}

bool DatabaseDrive::IsHeld(std::int32_t fileId) {
  const std::string key = std::to_string(dbcatalogue::LockKey(fileId, dbcatalogue::kOpenLock));
  // A query that fails is answered as held.
  pg::Result r;
  // Taken and let go at once; nobody holds it while this session can take it exclusively.
  if (!Run("SELECT CASE WHEN pg_try_advisory_lock(" + key + ") THEN NOT pg_advisory_unlock(" + key +
               ") ELSE true END",
           pg::Params(), r))
    return true;
  return pg::Bool(r.get(), 0, 0);
}

}  // namespace upfold
