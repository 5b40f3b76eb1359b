/*
 * Keeps one file's records in an SQLite table and answers the record manager's reads, writes and
 * transaction calls on it. Each statement is built from the file's key columns the first time it
 * is needed and kept in a slot of its own: one per key and seek in perKey_, three per key in
 * placeStmts_, and single slots for insert, update, delete and the transaction statements. Reads
 * order every key by (key, id), so duplicates come back in id order, and a stored record whose
 * length differs from the file's record length is reported as IoError. A write that changes no row
 * gives RecordConflict.
 */
#include "recman/RecordTable.h"

#include "recman/Catalogue.h"

namespace upfold {

namespace {

// Seek::kCount is the slot just past the seeks in each key's statement array, so the max(k)
// statement is cached beside them, in perKey_[key][kHighest].
constexpr int kHighest = static_cast<int>(Seek::kCount);  // the per-key max(k) statement

}  // namespace

// Every seek orders by key and then id, with ?1 the encoded key and ?2 the record id. Down seeks
// reverse both columns, so LessOrEqual on a key with three duplicates returns the one with the
// highest id.
std::string RecordTable::SeekSql(int key, Seek seek) {
  const std::string k = catalogue::KeyColumn(key);
  const std::string select = "SELECT id, data, " + k + " FROM " + catalogue::kRecordTable + " ";
  const std::string up = " ORDER BY " + k + ", id LIMIT 1";
  const std::string down = " ORDER BY " + k + " DESC, id DESC LIMIT 1";
  switch (seek) {
    case Seek::Equal:
      return select + "WHERE " + k + " = ?1" + up;
    case Seek::GreaterOrEqual:
      return select + "WHERE " + k + " >= ?1" + up;
    case Seek::Greater:
      return select + "WHERE " + k + " > ?1" + up;
    case Seek::LessOrEqual:
      return select + "WHERE " + k + " <= ?1" + down;
    case Seek::Less:
      return select + "WHERE " + k + " < ?1" + down;
    case Seek::First:
      return select + up;
    case Seek::Last:
      return select + down;
    // Two conditions rather than a row value: SQLite seeks on (key, id) only this way.
    case Seek::NextDuplicate:
      return select + "WHERE " + k + " = ?1 AND id > ?2" + up;
    case Seek::PreviousDuplicate:
      return select + "WHERE " + k + " = ?1 AND id < ?2" + down;
    case Seek::ById:
      // Only ?2 appears here, matching Find, which skips ?1 for ById and binds the id as ?2.
      return select + "WHERE id = ?2";
    // The scan statements have no LIMIT; Scan steps through their rows until it has as many as it
    // wants.
    case Seek::ScanFirst:
      return select + "ORDER BY " + k + ", id";
    case Seek::ScanDuplicates:
      return select + "WHERE " + k + " = ?1 AND id > ?2 ORDER BY " + k + ", id";
    case Seek::ScanGreater:
      return select + "WHERE " + k + " > ?1 ORDER BY " + k + ", id";
    case Seek::kCount:
      break;
  }
  // Only kCount leaves the switch: the highest value of the key over the whole table.
  return "SELECT max(" + k + ") FROM " + catalogue::kRecordTable;
}

// Each key gets its own row of statement slots, and none of them is prepared until first use.
RecordTable::RecordTable(sqlite3* db, const FileSpec& fileSpec)
    : db_(db), spec_(fileSpec), perKey_(fileSpec.keys.size()), placeStmts_(fileSpec.keys.size()) {}

// A statement is prepared at most once. A failed prepare gives nullptr, which every caller turns
// into IoError.
sqlite::Stmt* RecordTable::Prepared(sqlite::Stmt& stmt, const std::string& sql) {
  if (!stmt.Prepared() && stmt.Prepare(db_, sql) != SQLITE_OK) return nullptr;
  return &stmt;
}

sqlite::Stmt* RecordTable::Statement(int key, Seek seek) {
  sqlite::Stmt& stmt = perKey_[static_cast<std::size_t>(key)][static_cast<std::size_t>(seek)];
  // Checking Prepared() first means the SeekSql text is built only on a statement's first use.
  return stmt.Prepared() ? &stmt : Prepared(stmt, SeekSql(key, seek));
}

// Runs a statement that returns no row, taking a single step.
RmStatus RecordTable::Run(sqlite::Stmt* stmt) {
  if (stmt == nullptr) return RmStatus::IoError;  // the record table is not as created
  sqlite::StmtScope scope(*stmt);
  return sqlite::ToStatus(stmt->Step());
}

RmStatus RecordTable::Find(int key, Seek seek, std::string_view encodedKey, std::int64_t id,
                           FoundRecord& out) {
  sqlite::Stmt* stmt = Statement(key, seek);
  if (stmt == nullptr) return RmStatus::IoError;
  sqlite::StmtScope scope(*stmt);
  // First, Last and ById take no key. The duplicate seeks and ById also take an id.
  if (seek != Seek::First && seek != Seek::Last && seek != Seek::ById)
    stmt->BindBlob(1, encodedKey);
  if (seek == Seek::NextDuplicate || seek == Seek::PreviousDuplicate || seek == Seek::ById)
    stmt->BindInt(2, id);
  int rc = stmt->Step();
  // No row at all, for example Equal on a key that is absent, is EndOfFile rather than an error.
  if (rc == SQLITE_DONE) return RmStatus::EndOfFile;
  if (rc != SQLITE_ROW) return sqlite::ToStatus(rc);
  std::string_view data = stmt->ColumnBlob(1);
  if (data.size() != spec_.recordLength) return RmStatus::IoError;
  out.id = stmt->ColumnInt(0);
  out.data.assign(data);
  out.key.assign(stmt->ColumnBlob(2));
  return RmStatus::Success;
}

RmStatus RecordTable::Highest(int key, std::string& encoded) {
  encoded.clear();
  sqlite::Stmt* stmt =
      Prepared(perKey_[static_cast<std::size_t>(key)][kHighest], SeekSql(key, Seek::kCount));
  if (stmt == nullptr) return RmStatus::IoError;
  sqlite::StmtScope scope(*stmt);
  int rc = stmt->Step();
  if (rc != SQLITE_ROW) return sqlite::ToStatus(rc);
  encoded.assign(stmt->ColumnBlob(0));
  return RmStatus::Success;
}

// Rows land in records from index 0. Strings already there are reused and the vector grows only as
// needed, so count, not records.size(), says how many are valid. last gets the id and key of the
// last row read, not its data, and the caller passes it back as after to go on. For example, with
// most 100 and after at key K, id 7, the call first reads K's remaining duplicates with ids above
// 7 (say 3) and then up to 97 rows with keys above K.
RmStatus RecordTable::Scan(int key, const FoundRecord* after, std::size_t most,
                           std::vector<std::string>& records, std::size_t& count, FoundRecord& last,
                           std::vector<std::int64_t>* ids) {
  count = 0;
  if (ids) ids->clear();
  // Runs one statement on from where the last left off, until it ends or `most` are read.
  const auto run = [&](Seek seek) {
    sqlite::Stmt* stmt = Statement(key, seek);
    if (stmt == nullptr) return RmStatus::IoError;
    sqlite::StmtScope scope(*stmt);
    if (seek != Seek::ScanFirst) stmt->BindBlob(1, after->key);
    if (seek == Seek::ScanDuplicates) stmt->BindInt(2, after->id);
    while (count < most) {
      const int rc = stmt->Step();
      if (rc == SQLITE_DONE) break;
      if (rc != SQLITE_ROW) return sqlite::ToStatus(rc);
      const std::string_view data = stmt->ColumnBlob(1);
      if (data.size() != spec_.recordLength) return RmStatus::IoError;
      if (records.size() == count) records.emplace_back();
      records[count++].assign(data);
      last.id = stmt->ColumnInt(0);
      last.key.assign(stmt->ColumnBlob(2));
      if (ids) ids->push_back(last.id);
    }
    return RmStatus::Success;
  };
  if (after == nullptr) return run(Seek::ScanFirst);
  // Without duplicates after's key occurs once, so Greater alone continues the scan.
  if (spec_.keys[static_cast<std::size_t>(key)].duplicates) {
    if (RmStatus st = run(Seek::ScanDuplicates); st != RmStatus::Success) return st;
  }
  // If the duplicates already filled the batch, the second statement is not run.
  return count < most ? run(Seek::ScanGreater) : RmStatus::Success;
}

RmStatus RecordTable::Count(std::uint64_t& count) {
  sqlite::Stmt* stmt =
      Prepared(count_, std::string("SELECT count(*) FROM ") + catalogue::kRecordTable);
  if (stmt == nullptr) return RmStatus::IoError;
  sqlite::StmtScope scope(*stmt);
  int rc = stmt->Step();
  if (rc != SQLITE_ROW) return sqlite::ToStatus(rc);
  count = static_cast<std::uint64_t>(stmt->ColumnInt(0));
  return RmStatus::Success;
}

// place counts from 0 in key order, or from the end when fromLast is set, so place 0 with fromLast
// is the last record. Slots 0 and 1 of placeStmts_ hold the two directions, and slot 2 holds
// PlaceOf. When place runs past the end, the subquery yields NULL, no id equals it, and the result
// is EndOfFile.
RmStatus RecordTable::AtPlace(int key, std::uint64_t place, bool fromLast, FoundRecord& out) {
  const std::string k = catalogue::KeyColumn(key);
  const std::string table = catalogue::kRecordTable;
  // The inner query reads the key's index alone; only the record found is fetched.
  const std::string order = fromLast ? k + " DESC, id DESC" : k + ", id";
  sqlite::Stmt* stmt =
      Prepared(placeStmts_[static_cast<std::size_t>(key)][fromLast ? 1 : 0],
               "SELECT id, data, " + k + " FROM " + table + " WHERE id = (SELECT id FROM " + table +
                   " ORDER BY " + order + " LIMIT 1 OFFSET ?1)");
  if (stmt == nullptr) return RmStatus::IoError;
  sqlite::StmtScope scope(*stmt);
  stmt->BindInt(1, static_cast<std::int64_t>(place));
  int rc = stmt->Step();
  if (rc == SQLITE_DONE) return RmStatus::EndOfFile;
  if (rc != SQLITE_ROW) return sqlite::ToStatus(rc);
  std::string_view data = stmt->ColumnBlob(1);
  if (data.size() != spec_.recordLength) return RmStatus::IoError;
  out.id = stmt->ColumnInt(0);
  out.data.assign(data);
  out.key.assign(stmt->ColumnBlob(2));
  return RmStatus::Success;
}

// The place is the number of records with a lower key plus the earlier duplicates of the same key,
// which is the offset AtPlace takes. For keys A, B(id 5) and B(id 9), PlaceOf(B, 9) is 1 + 1 = 2.
// A key and id that are not stored get the place they would have.
RmStatus RecordTable::PlaceOf(int key, std::string_view encodedKey, std::int64_t id,
                              std::uint64_t& place) {
  const std::string k = catalogue::KeyColumn(key);
  const std::string table = catalogue::kRecordTable;
  // Two counts, so that each is a range of the key's index.
  sqlite::Stmt* stmt = Prepared(placeStmts_[static_cast<std::size_t>(key)][2],
                                "SELECT (SELECT count(*) FROM " + table + " WHERE " + k +
                                    " < ?1) + (SELECT count(*) FROM " + table + " WHERE " + k +
                                    " = ?1 AND id < ?2)");
  if (stmt == nullptr) return RmStatus::IoError;
  sqlite::StmtScope scope(*stmt);
  stmt->BindBlob(1, encodedKey);
  stmt->BindInt(2, id);
  int rc = stmt->Step();
  if (rc != SQLITE_ROW) return sqlite::ToStatus(rc);
  place = static_cast<std::uint64_t>(stmt->ColumnInt(0));
  return RmStatus::Success;
}

RmStatus RecordTable::Insert(std::string_view record, const std::vector<std::string>& keys,
                             std::int64_t& id) {
  // Columns are data and then each key in turn, bound as ?1 and ?k+2. keys must supply one encoded
  // value per key of the file.
  if (!insert_.Prepared()) {
    std::string columns = "data";
    std::string values = "?1";
    for (std::size_t k = 0; k < spec_.keys.size(); ++k) {
      columns += ", " + catalogue::KeyColumn(static_cast<int>(k));
      values += ", ?" + std::to_string(k + 2);
    }
    if (Prepared(insert_, std::string("INSERT INTO ") + catalogue::kRecordTable + "(" + columns +
                              ") VALUES(" + values + ")") == nullptr)
      return RmStatus::IoError;
  }
  sqlite::StmtScope scope(insert_);
  insert_.BindBlob(1, record);
  for (std::size_t k = 0; k < keys.size(); ++k) insert_.BindBlob(static_cast<int>(k + 2), keys[k]);
  int rc = insert_.Step();
  if (rc != SQLITE_DONE) return sqlite::ToStatus(rc);
  // The new record's id is the rowid SQLite gave the inserted row.
  id = sqlite3_last_insert_rowid(db_);
  return RmStatus::Success;
}

// ids and statuses get one entry per record. Whole groups of kRowsPerInsert go in one multi-row
// statement. The rest, and any group refused by a constraint, go through InsertEach one record at
// a time.
RmStatus RecordTable::InsertMany(const std::vector<std::string>& records,
                                 const std::vector<std::vector<std::string>>& keys,
                                 std::vector<std::int64_t>& ids, std::vector<RmStatus>& statuses) {
  ids.assign(records.size(), 0);
  statuses.assign(records.size(), RmStatus::Success);
  const std::size_t columns = spec_.keys.size() + 1;
  // Every SQLite takes this many parameters to a statement; a file of many keys goes row by row.
  constexpr std::size_t kParameters = 999;
  // A group uses columns × kRowsPerInsert parameters. Row r, column c is parameter r·columns + c +
  // 1, so with four columns row 1's data is ?5 and its keys are ?6 to ?8.
  const bool byStatement = columns * kRowsPerInsert <= kParameters;
  if (byStatement && !insertRows_.Prepared()) {
    std::string names = "data", rows;
    for (std::size_t k = 0; k < spec_.keys.size(); ++k)
      names += ", " + catalogue::KeyColumn(static_cast<int>(k));
    for (std::size_t r = 0; r < kRowsPerInsert; ++r) {
      rows += r == 0 ? "(" : ", (";
      for (std::size_t c = 0; c < columns; ++c)
        rows += (c == 0 ? "?" : ", ?") + std::to_string(r * columns + c + 1);
      rows += ")";
    }
    if (Prepared(insertRows_, std::string("INSERT INTO ") + catalogue::kRecordTable + "(" + names +
                                  ") VALUES" + rows) == nullptr)
      return RmStatus::IoError;
  }
  const auto insert = [this](std::string_view record, const std::vector<std::string>& keys,
                             std::int64_t& id) { return Insert(record, keys, id); };
  std::size_t at = 0;
  // When byStatement is false this loop never runs, and every record goes through InsertEach from
  // index 0.
  for (; byStatement && at + kRowsPerInsert <= records.size(); at += kRowsPerInsert) {
    int rc = SQLITE_DONE;
    {
      sqlite::StmtScope scope(insertRows_);
      for (std::size_t r = 0; r < kRowsPerInsert; ++r) {
        const int first = static_cast<int>(r * columns + 1);
        insertRows_.BindBlob(first, records[at + r]);
        for (std::size_t k = 0; k < keys[at + r].size(); ++k)
          insertRows_.BindBlob(first + static_cast<int>(k) + 1, keys[at + r][k]);
      }
      rc = insertRows_.Step();
    }
    // If a group were three rows ending at rowid 42, they get ids 40, 41 and 42.
    if (rc == SQLITE_DONE) {
      // A table without AUTOINCREMENT numbers the rows of one statement one after the other.
      const std::int64_t last = sqlite3_last_insert_rowid(db_);
      for (std::size_t r = 0; r < kRowsPerInsert; ++r)
        ids[at + r] = last - static_cast<std::int64_t>(kRowsPerInsert - 1 - r);
      continue;
    }
    // The mask reduces an extended result code to its primary code. Any failure other than a
    // constraint returns at once.
    if ((rc & 0xFF) != SQLITE_CONSTRAINT) return sqlite::ToStatus(rc);
    // Nothing of the statement stayed: the rows go one by one, each with its own answer.
    if (RmStatus st = InsertEach(insert, records, keys, at, at + kRowsPerInsert, ids, statuses);
        st != RmStatus::Success)
      return st;
  }
  return InsertEach(insert, records, keys, at, records.size(), ids, statuses);
}

// Parameters are ?1 for data, ?2 onwards for the keys, and last the id.
RmStatus RecordTable::Update(std::int64_t id, std::string_view record,
                             const std::vector<std::string>& keys) {
  if (!update_.Prepared()) {
    std::string sets = "data = ?1";
    for (std::size_t k = 0; k < spec_.keys.size(); ++k)
      sets += ", " + catalogue::KeyColumn(static_cast<int>(k)) + " = ?" + std::to_string(k + 2);
    std::string idParam = "?" + std::to_string(spec_.keys.size() + 2);
    if (Prepared(update_, std::string("UPDATE ") + catalogue::kRecordTable + " SET " + sets +
                              " WHERE id = " + idParam) == nullptr)
      return RmStatus::IoError;
  }
  sqlite::StmtScope scope(update_);
  update_.BindBlob(1, record);
  for (std::size_t k = 0; k < keys.size(); ++k) update_.BindBlob(static_cast<int>(k + 2), keys[k]);
  update_.BindInt(static_cast<int>(keys.size() + 2), id);
  int rc = update_.Step();
  if (rc != SQLITE_DONE) return sqlite::ToStatus(rc);
  // sqlite3_changes counts the rows changed by the last statement on db_, so 0 means no record has
  // this id.
  return sqlite3_changes(db_) == 0 ? RmStatus::RecordConflict : RmStatus::Success;
}

RmStatus RecordTable::Delete(std::int64_t id) {
  if (Prepared(delete_, std::string("DELETE FROM ") + catalogue::kRecordTable + " WHERE id = ?1") ==
      nullptr)
    return RmStatus::IoError;
  sqlite::StmtScope scope(delete_);
  delete_.BindInt(1, id);
  int rc = delete_.Step();
  if (rc != SQLITE_DONE) return sqlite::ToStatus(rc);
  // As in Update, a delete that removed no row is RecordConflict.
  return sqlite3_changes(db_) == 0 ? RmStatus::RecordConflict : RmStatus::Success;
}

RmStatus RecordTable::Begin() {
  // IMMEDIATE takes SQLite's write lock at once, so a second writer is refused at Begin rather
  // than at its first write.
  return Run(Prepared(begin_, "BEGIN IMMEDIATE"));
}

RmStatus RecordTable::BeginRead() {
  // DEFERRED takes no lock until the transaction first reads.
  return Run(Prepared(beginRead_, "BEGIN DEFERRED"));
}

RmStatus RecordTable::DataVersion(std::uint64_t& version) {
  // data_version changes when another connection commits to the database, but not after this
  // connection's own commits.
  sqlite::Stmt* stmt = Prepared(dataVersion_, "PRAGMA data_version");
  if (stmt == nullptr) return RmStatus::IoError;
  sqlite::StmtScope scope(*stmt);
  const int rc = stmt->Step();
  if (rc != SQLITE_ROW) return sqlite::ToStatus(rc);
  version = static_cast<std::uint64_t>(stmt->ColumnInt(0));
  return RmStatus::Success;
}

RmStatus RecordTable::Commit() {
  return Run(Prepared(commit_, "COMMIT"));
}

bool RecordTable::InTransaction() const {
  // Autocommit is off exactly while a transaction is open on db_.
  return sqlite3_get_autocommit(db_) == 0;
}

void RecordTable::Rollback() {
  // Only failure paths roll back, and they report their own status; a refused ROLLBACK leaves
  // the transaction to end with the connection.
  if (!sqlite3_get_autocommit(db_)) static_cast<void>(Run(Prepared(rollback_, "ROLLBACK")));
}

}  // namespace upfold
