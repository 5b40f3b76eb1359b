#pragma once
// How a database drive's database is laid out, for the record manager's store and DosFs alike.
//
//   rm_file(file_id serial PRIMARY KEY, path text NOT NULL UNIQUE, record_length integer,
//           format_version integer, created_ns bigint, changes bigint, records bigint)
//     one row per data file; path: the locator's DOS path on the drive, folded to upper case
//     (platform/DataLocator.h); created_ns: when the file was made or copied, its last-written
//     time in listings; changes: a stamp every committed write moves on; records: the record
//     count kept with every write (NULL for a file made before it was kept: counted instead);
//   rm_key(file_id, key_no, seg_no, "offset", length, type, nocase, dups), one row per key
//     segment;
//   rm_record_<file_id>(id bigserial PRIMARY KEY, data bytea, k0 bytea, k1 bytea, ...), the
//     records, a unique index on a key without duplicates, one on (key, id) on a key with them;
//   fs_file(path text PRIMARY KEY, parent text, name text, is_dir boolean, bytes bytea,
//           modified_ns bigint, version bigint)
//     the plain files and folders: path folded as above, parent the folded path of its folder
//     ("" for the drive's root), name the last component as it was written (UTF-8), bytes
//     NULL for a folder, version a number drawn afresh by every write (fs_version).
// A folder also exists, without a row, while a file lies under it.
//
// Advisory locks (bigint keys): 4n the open lock of data file n (shared by every open handle,
// exclusive for an exclusive open), 4n+1 its write lock, 4n+2 its read lock, -1 the lock under
// which the catalogue is made; a record lock is the pair (n, record id); an owner lock of a
// plain file is the pair (kPlainFileLockClass, a hash of its folded path).

#include <cstdint>
#include <string>
#include <vector>

namespace upfold::dbcatalogue {

inline constexpr int kFormatVersion = 1;
inline constexpr std::int64_t kCatalogueLock = -1;
inline constexpr std::int32_t kPlainFileLockClass = -2;
enum LockKind { kOpenLock = 0, kWriteLock = 1, kReadLock = 2 };

std::string RecordTable(std::int32_t fileId);  // "rm_record_<n>"
std::string KeyColumn(int key);                // "k0", "k1", ...
std::int64_t LockKey(std::int32_t fileId, LockKind kind);
// The same key as an SQL expression over a column holding the file id.
std::string LockKeySql(const std::string& fileIdColumn, LockKind kind);
// The second half of a plain file's owner lock.
std::int32_t PlainFileLockKey(const std::string& foldedPath);

// Makes the catalogue and the plain files' table where they are missing; to be run in a
// transaction that holds kCatalogueLock.
std::string SchemaSql();
// Makes the record table of file fileId with one key column per key (true: duplicates).
std::string RecordTableSql(std::int32_t fileId, const std::vector<bool>& keyDuplicates);

}  // namespace upfold::dbcatalogue
