#pragma once
// How every data file is kept by SQLite: the one place where durability is chosen.
//
// A rollback journal in DELETE mode leaves no file beside a closed data file. With
// synchronous=OFF SQLite does not wait for the disk, but a commit that has returned has
// handed its pages to the operating system, so it survives a kill of the process (not a power
// loss); a process killed during a commit leaves a journal that the next open rolls back.

#include <sqlite3.h>

namespace upfold {

struct StorageSettings {
  const char* journalMode;
  const char* synchronous;
  int busyTimeoutMs;  // how long a call waits for another process's commit before 85
};

// The settings data files use.
const StorageSettings& DataFileSettings();

// Applies settings to a connection; the SQLite result code.
int ApplyStorageSettings(sqlite3* db, const StorageSettings& settings = DataFileSettings());

// Pages a read-only connection may keep in memory, in KiB: enough for the records and a key of
// a file of some hundred thousand records, so that reading along a key other than the order
// of insertion, which visits the record pages in no order, reads each page from the file once.
// The cache fills only as pages are read, so a small file takes little; beyond this the
// memory stays the same whatever the size of the file.
inline constexpr int kReadOnlyCacheKiB = 32 * 1024;

// ApplyStorageSettings, then the page cache of a read-only connection.
int ApplyReadOnlySettings(sqlite3* db);

// Pages a connection may keep in memory once its handle is widened (DataFile::WidenCache), in
// KiB: for a file written at places all over a key, commit after commit (the register of
// imported transactions during an import), so that its index pages stay in memory from one
// commit to the next instead of being read again. It fills only as pages are read.
inline constexpr int kWideCacheKiB = 32 * 1024;

// The wider page cache on a connection; the SQLite result code.
int ApplyWideCache(sqlite3* db);

}  // namespace upfold
