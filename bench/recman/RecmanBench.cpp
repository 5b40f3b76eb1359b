// Inserts per second and keyed reads (Get Equal on key 1, random keys) per second through the
// record manager, and the same work on a bare SQLite database with prepared statements, the
// same indexes and the same storage settings. A plain program, not a test:
//
//   recman_bench [RECORDS [READS [FOLDER]]]     (defaults 20000, 200000, $TMPDIR or /tmp)
//   recman_bench bulk [--cpu] [RECORDS [FOLDER]] (mfrec's load and dump; BulkBench.cpp)
//   recman_bench database URI [RECORDS [READS]]  (the record manager on a PostgreSQL database
//                                                 beside the same work on a SQLite file)
//   recman_bench copy URI [RECORDS]              (mfrec copy each way; BulkBench.cpp)

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "BulkBench.h"
#include "platform/DataLocator.h"
#include "recman/DataFile.h"
#include "recman/StorageSettings.h"

namespace {

using upfold::DataFile;
using upfold::FileSpec;
using upfold::KeyType;
using upfold::RmStatus;

// A transaction record of 127 bytes, keyed like a remote batch: 0 auto-increment,
// 1 client + case, 2 employee, 3 date text, 4 type (1-4 with duplicates).
constexpr std::uint16_t kRecordLength = 127;
// Offset and length of one key's bytes in the 127-byte record. The same values build the record
// manager's key spec and pick the bytes that the bare table stores as key columns.
struct Field {
  std::uint16_t offset;
  std::uint16_t length;
};
// Position in this array is the key number minus one: BatchSpec makes entry k into key k+1, and
// RunBare binds entry k to parameter k+2, the column k(k+1). Reordering the array therefore
// changes both sides together.
constexpr Field kKeyFields[] = {{4, 14}, {26, 4}, {19, 6}, {18, 1}};

// Key 0 is a single 4-byte auto-increment segment at offset 0. Each entry of kKeyFields then adds
// one single-segment String key. Its trailing flag differs from key 0's.
FileSpec BatchSpec() {
  FileSpec fileSpec;
  fileSpec.recordLength = kRecordLength;
  fileSpec.keys.push_back({{{0, 4, KeyType::AutoInc, false}}, false});
  for (const Field& f : kKeyFields)
    fileSpec.keys.push_back({{{f.offset, f.length, KeyType::String, false}}, true});
  return fileSpec;
}

// The format always gives 1+5+1+7 = 14 characters, the length of key 1. For example, n = 12345
// gives "C02345" and n % 7 = 4. Since 5000 and 7 share no factor, keys repeat only every 35000
// values of n.
std::string ClientCase(int n) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "C%05d %7d", n % 5000, n % 7);
  return buf;
}

// The record starts as 127 spaces. Each field is overwritten in place with text of exactly the
// field's length, so the record never changes length.
std::string MakeRecord(int n) {
  std::string r(kRecordLength, ' ');
  r.replace(4, 14, ClientCase(n));
  // Four type letters in turn, so key 4 holds only four values, each many times.
  r[18] = "FCTP"[n % 4];
  char date[8];
  // The year is 40 to 46, the month 1 to 12 and the day 1 to 28. That is always six digits, which
  // fit date[8] with its terminator.
  std::snprintf(date, sizeof date, "%02d%02d%02d", 40 + n % 7, 1 + n % 12, 1 + n % 28);
  r.replace(19, 6, date);
  char emp[8];
  std::snprintf(emp, sizeof emp, "E%03d", n % 40);
  r.replace(26, 4, emp);
  for (int i = 0; i < 4; ++i) r[static_cast<std::size_t>(i)] = '\0';  // auto-increment: assign
  return r;
}

// Wall time on the steady clock, so changes to the system clock do not disturb the figures.
double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Set only after mkdtemp succeeds. A Check that fails earlier removes nothing.
std::string gFolder;  // removed on every way out

// Removes the temporary folder before exiting with status 1, so a failed run leaves no local files
// behind.
void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "failed: %s\n", what);
    if (!gFolder.empty()) std::filesystem::remove_all(gFolder);
    std::exit(1);
  }
}

// Operations per second. A phase that runs no operations yields 0, as reads do for an empty lookup
// list.
struct Rates {
  double inserts = 0;
  double reads = 0;
};

// The path may be a host file or a database locator; DataFile takes both. Create and Open fall
// outside the timing. Each Insert runs outside any explicit transaction. Every lookup number is
// below records, so each Get Equal on key 1 should find a record.
Rates RunOurs(const std::string& path, int records, const std::vector<int>& lookups) {
  Check(DataFile::Create(path, BatchSpec()) == RmStatus::Success, "create");
  DataFile file;
  Check(file.Open(path) == RmStatus::Success, "open");
  Rates rates;
  auto start = std::chrono::steady_clock::now();
  for (int n = 0; n < records; ++n) {
    std::string record = MakeRecord(n);
    RmStatus st = file.Insert(record);
    // The status number is printed before Check exits, so the failure says why.
    if (st != RmStatus::Success)
      std::fprintf(stderr, "insert %d: status %d\n", n, upfold::StatusNumber(st));
    Check(st == RmStatus::Success, "insert");
  }
  // Record building counts in the time here, as it does on the bare side. For example, 20000
  // records in 2 s gives 10000.
  rates.inserts = records / Seconds(start);
  std::string key;
  std::string record;
  start = std::chrono::steady_clock::now();
  for (int n : lookups) {
    key = ClientCase(n);
    Check(file.GetEqual(1, key, record) == RmStatus::Success, "get equal");
  }
  rates.reads = static_cast<double>(lookups.size()) / Seconds(start);
  return rates;
}

// Inserts per second within one transaction, as a bulk load writes.
double TransactionInserts(const std::string& path, int records) {
  Check(DataFile::Create(path, BatchSpec()) == RmStatus::Success, "create");
  DataFile file;
  Check(file.Open(path) == RmStatus::Success, "open");
  // The timing starts before BeginTransaction and stops after EndTransaction, so the commit is
  // counted.
  auto start = std::chrono::steady_clock::now();
  Check(file.BeginTransaction() == RmStatus::Success, "begin");
  for (int n = 0; n < records; ++n) {
    std::string record = MakeRecord(n);
    Check(file.Insert(record) == RmStatus::Success, "insert");
  }
  Check(file.EndTransaction() == RmStatus::Success, "end");
  return records / Seconds(start);
}

// The record manager's work on a database drive's store and on a SQLite file side by side.
int RunDatabaseBench(int argc, char** argv) {
  // Returns the usage status 2 before any folder is made.
  if (argc < 2) {
    std::fprintf(stderr, "usage: recman_bench database URI [RECORDS [READS]]\n");
    return 2;
  }
  const std::string uri = argv[1];
  const int records = argc > 2 ? std::atoi(argv[2]) : 20000;
  const int reads = argc > 3 ? std::atoi(argv[3]) : 200000;
  const char* tmp = std::getenv("TMPDIR");
  std::string folder = std::string(tmp != nullptr ? tmp : "/tmp") + "/recman-bench-XXXXXX";
  Check(::mkdtemp(folder.data()) != nullptr, "temporary folder");
  gFolder = folder;
  // A folder of the database of its own, so that runs never meet each other's files.
  const std::string prefix =
      "\\BENCH" + std::to_string(::getpid()) + "_" + std::to_string(std::random_device()()) + "\\";
  // Joins the URI with this run's own folder and a file name into one locator. An example name is
  // \BENCH<pid>_<random>\OURS.DAT.
  const auto locator = [&](const char* name) {
    return upfold::FormatLocator({uri, prefix + name});
  };

  // A fixed seed and lookups drawn before any timing, so both runs read the same key sequence on
  // every run.
  std::mt19937 random(42);
  std::uniform_int_distribution<int> pick(0, records - 1);
  std::vector<int> lookups(static_cast<std::size_t>(reads));
  for (int& n : lookups) n = pick(random);

  const Rates onFile = RunOurs(folder + "/ours.dat", records, lookups);
  const double fileBulk = TransactionInserts(folder + "/bulk.dat", records);
  const Rates onServer = RunOurs(locator("OURS.DAT"), records, lookups);
  const double serverBulk = TransactionInserts(locator("BULK.DAT"), records);
  std::filesystem::remove_all(folder);

  std::printf("records %d, reads %d, database %s\n", records, reads, uri.c_str());
  std::printf("%-34s %12s %12s %8s\n", "", "SQLite file", "PostgreSQL", "ratio");
  // The ratio is file over server: 10000 against 2500 prints 4.00, meaning the SQLite file is four
  // times faster.
  const auto row = [](const char* what, double file, double server) {
    std::printf("%-34s %12.0f %12.0f %8.2f\n", what, file, server, file / server);
  };
  row("inserts per second", onFile.inserts, onServer.inserts);
  row("inserts per second, one transaction", fileBulk, serverBulk);
  row("Get Equal per second", onFile.reads, onServer.reads);
  return 0;
}

// PERSISTENT tells SQLite that the statement will be used many times. On failure the SQL text
// itself is the message.
sqlite3_stmt* Prepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* stmt = nullptr;
  Check(sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) == SQLITE_OK,
        sql);
  return stmt;
}

// Same shape as the record manager's file: a rowid id plus four indexed key columns. Each insert
// runs in its own implicit transaction, as in RunOurs. Settings come from the caller so that main
// can also measure synchronous=FULL.
Rates RunBare(const std::string& path, int records, const std::vector<int>& lookups,
              const upfold::StorageSettings& settings) {
  sqlite3* db = nullptr;
  Check(sqlite3_open(path.c_str(), &db) == SQLITE_OK, "open bare");
  Check(upfold::ApplyStorageSettings(db, settings) == SQLITE_OK, "settings");
  Check(sqlite3_exec(db,
                     "CREATE TABLE t(id INTEGER PRIMARY KEY, data BLOB NOT NULL, k1 BLOB NOT NULL,"
                     " k2 BLOB NOT NULL, k3 BLOB NOT NULL, k4 BLOB NOT NULL);"
                     "CREATE INDEX t_k1 ON t(k1); CREATE INDEX t_k2 ON t(k2);"
                     "CREATE INDEX t_k3 ON t(k3); CREATE INDEX t_k4 ON t(k4);",
                     nullptr, nullptr, nullptr) == SQLITE_OK,
        "schema");
  sqlite3_stmt* insert =
      Prepare(db, "INSERT INTO t(data, k1, k2, k3, k4) VALUES(?1, ?2, ?3, ?4, ?5)");
  // With more than 35000 records key 1 repeats; the lowest id, the earliest insert, is read.
  sqlite3_stmt* select = Prepare(db, "SELECT id, data FROM t WHERE k1 = ?1 ORDER BY id LIMIT 1");
  Rates rates;
  auto start = std::chrono::steady_clock::now();
  for (int n = 0; n < records; ++n) {
    std::string record = MakeRecord(n);
    // TRANSIENT makes SQLite copy the bytes when they are bound.
    sqlite3_bind_blob(insert, 1, record.data(), kRecordLength, SQLITE_TRANSIENT);
    for (int k = 0; k < 4; ++k)
      sqlite3_bind_blob(insert, k + 2, record.data() + kKeyFields[k].offset, kKeyFields[k].length,
                        SQLITE_TRANSIENT);
    Check(sqlite3_step(insert) == SQLITE_DONE, "bare insert");
    sqlite3_reset(insert);
  }
  rates.inserts = records / Seconds(start);
  std::string record;
  start = std::chrono::steady_clock::now();
  for (int n : lookups) {
    std::string key = ClientCase(n);
    sqlite3_bind_blob(select, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    Check(sqlite3_step(select) == SQLITE_ROW, "bare select");
    record.assign(static_cast<const char*>(sqlite3_column_blob(select, 1)),
                  static_cast<std::size_t>(sqlite3_column_bytes(select, 1)));
    // Reset so the statement can be bound and stepped again for the next key.
    sqlite3_reset(select);
  }
  rates.reads = static_cast<double>(lookups.size()) / Seconds(start);
  sqlite3_finalize(insert);
  sqlite3_finalize(select);
  sqlite3_close(db);
  return rates;
}

}  // namespace

// The first argument picks a mode. The mode gets argv shifted by one, so its argv[1] is the
// argument after the mode word.
int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "bulk") return RunBulkBench(argc - 1, argv + 1);
  if (argc > 1 && std::string(argv[1]) == "database") return RunDatabaseBench(argc - 1, argv + 1);
  if (argc > 1 && std::string(argv[1]) == "copy") return RunCopyBench(argc - 1, argv + 1);
  const int records = argc > 1 ? std::atoi(argv[1]) : 20000;
  const int reads = argc > 2 ? std::atoi(argv[2]) : 200000;
  const char* tmp = std::getenv("TMPDIR");
  std::string base = argc > 3 ? argv[3] : (tmp != nullptr ? tmp : "/tmp");
  std::string folder = base + "/recman-bench-XXXXXX";
  Check(::mkdtemp(folder.data()) != nullptr, "temporary folder");
  gFolder = folder;

  std::mt19937 random(42);
  std::uniform_int_distribution<int> pick(0, records - 1);
  std::vector<int> lookups(static_cast<std::size_t>(reads));
  for (int& n : lookups) n = pick(random);

  // The record manager's own data-file settings. The copy keeps the journal mode and busy timeout
  // but sets synchronous to FULL.
  const upfold::StorageSettings& chosen = upfold::DataFileSettings();
  const upfold::StorageSettings full{chosen.journalMode, "FULL", chosen.busyTimeoutMs};
  Rates ours = RunOurs(folder + "/ours.dat", records, lookups);
  Rates bare = RunBare(folder + "/bare.db", records, lookups, chosen);
  // Waiting for the disk at every commit is slow; a sample shows what it would cost.
  const int fullRecords = std::max(records / 100, 50);
  // An empty lookup list, so only inserts are measured here.
  Rates bareFull = RunBare(folder + "/full.db", fullRecords, {}, full);
  std::filesystem::remove_all(folder);

  std::printf("records %d, reads %d, folder %s, journal_mode=%s synchronous=%s\n", records, reads,
              base.c_str(), chosen.journalMode, chosen.synchronous);
  std::printf("%-22s %14s %14s %8s\n", "", "record manager", "bare SQLite", "ratio");
  // This ratio is bare over ours, the reverse of database mode: above 1 means bare SQLite is
  // faster.
  std::printf("%-22s %14.0f %14.0f %8.2f\n", "inserts per second", ours.inserts, bare.inserts,
              bare.inserts / ours.inserts);
  std::printf("%-22s %14.0f %14.0f %8.2f\n", "Get Equal per second", ours.reads, bare.reads,
              bare.reads / ours.reads);
  std::printf("bare SQLite inserts per second with synchronous=FULL: %.0f (%d records)\n",
              bareFull.inserts, fullRecords);
  return 0;
}
