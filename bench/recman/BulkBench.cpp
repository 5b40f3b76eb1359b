// Bulk mode: loads RECORDS remote-batch records (127 bytes, five keys) from JSON lines and
// dumps them again in the order of key 1, through mfrec's own code, then does the same work
// on bare SQLite: the same schema and storage settings, records built beforehand, inserted in
// one transaction with prepared statements and read back by key 1 with one statement. Each
// figure is the best of three rounds (the machine may be busy); ours and bare alternate.
// With --cpu the figures count processor time instead of the wall clock, for a machine that
// others are using too.
//
//   recman_bench bulk [--cpu] [RECORDS [FOLDER]]     (defaults 100000, $TMPDIR or /tmp)
//
// Copy mode: "mfrec copy" of a folder holding one remote batch of RECORDS records, each way
// between a folder drive and a database drive (and folder to folder, database to database),
// through mfrec's own code; one round each, records per second.
//
//   recman_bench copy URI [RECORDS]                  (default 100000)

#include "BulkBench.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "data/KeyCatalogue.h"
#include "data/Layout.h"
#include "mfrec/JsonRecord.h"
#include "mfrec/Mfrec.h"
#include "platform/DosFs.h"
#include "platform/Registry.h"
#include "recman/DataFile.h"
#include "recman/StorageSettings.h"

namespace {

using upfold::DataFile;
using upfold::FileSpec;
using upfold::RmStatus;

constexpr int kRounds = 3;
const char* const kLayout = "RemBatch";

std::string gFolder;  // removed on every way out

void Check(bool ok, const std::string& what) {
  if (!ok) {
    std::fprintf(stderr, "failed: %s\n", what.c_str());
    if (!gFolder.empty()) std::filesystem::remove_all(gFolder);
    std::exit(1);
  }
}

bool gCpuTime = false;  // --cpu

// Seconds since Start, on the wall clock or, with --cpu, in this process's processor time.
class Stopwatch {
 public:
  void Start() { start_ = Now(); }
  double Seconds() const { return Now() - start_; }

 private:
  static double Now() {
    timespec t{};
    clock_gettime(gCpuTime ? CLOCK_PROCESS_CPUTIME_ID : CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
  }
  double start_ = Now();
};

// One transaction of a remote batch, as a workstation exports it.
std::string JsonLine(int n) {
  static const char* const groups[] = {"CT", "DR", "CF", "RS"};
  const int c = (n * 7919) % 20000;
  const bool cost = n % 5 == 4;
  const double hours = 0.25 * (1 + n % 12);
  char line[512];
  std::snprintf(line, sizeof line,
                "{\"ClientCode\": \"C%05d\", \"CaseSuffix\": \"%7d\", \"Type\": \"%s\", "
                "\"SubType\": \"%s\", \"StringTransDate\": \"461201\", \"GroupingCode\": \"%s\", "
                "\"EmployeeCode\": \"E%03d\", \"ActualHours\": %g, \"ActualAmount\": %s, "
                "\"BillableEmpCode\": \"E%03d\", \"BillableHours\": %g, "
                "\"SequenceNumber\": \"%8d\", \"TransactionDate\": \"2026-12-%02d\", "
                "\"Unassigned2\": \"+++\"}\n",
                c / 4, c % 4 + 1, cost ? "C" : "F", cost ? "D" : " ", cost ? "CR" : groups[n % 4],
                n % 1000, hours, cost ? "40.5" : "0", n % 1000, hours, n + 1, 1 + n % 28);
  return line;
}

int Mfrec(const std::vector<std::string>& args, std::istream& in, std::ostream& out) {
  std::ostringstream err;
  const int status = upfold::mfrec::RunMfrec(args, in, out, err);
  if (status != 0) std::fprintf(stderr, "%s", err.str().c_str());
  return status;
}

struct Times {
  double load = 1e300;
  double dump = 1e300;
};

void RunOurs(const std::string& input, const std::string& path, int records, Times& best) {
  std::filesystem::remove(path);
  std::istringstream none;
  std::ostringstream quiet;
  Check(Mfrec({"create", path, kLayout}, none, quiet) == 0, "mfrec create");
  std::ifstream in(input, std::ios::binary);
  Stopwatch watch;
  Check(Mfrec({"load", path, kLayout}, in, quiet) == 0, "mfrec load");
  best.load = std::min(best.load, watch.Seconds());

  const std::string dumped = path + ".jsonl";
  std::ofstream out(dumped, std::ios::binary | std::ios::trunc);
  watch.Start();
  Check(Mfrec({"dump", path, kLayout, "--key", "1"}, none, out) == 0, "mfrec dump");
  out.flush();
  best.dump = std::min(best.dump, watch.Seconds());
  out.close();
  std::ifstream back(dumped, std::ios::binary);
  Check(std::count(std::istreambuf_iterator<char>(back), {}, '\n') == records, "dumped lines");
}

// Key columns as the record manager fills them, less the encoding: the segments' bytes.
std::string RawKey(const upfold::KeySpec& key, const std::string& record) {
  std::string raw;
  for (const upfold::KeySegment& s : key.segments) raw.append(record, s.offset, s.length);
  return raw;
}

void RunBare(const std::vector<std::string>& records, const FileSpec& fileSpec,
             const std::string& path, Times& best) {
  std::filesystem::remove(path);
  Check(DataFile::Create(path, fileSpec) == RmStatus::Success, "create bare");  // the same schema
  sqlite3* db = nullptr;
  Check(sqlite3_open(path.c_str(), &db) == SQLITE_OK, "open bare");
  Check(upfold::ApplyStorageSettings(db) == SQLITE_OK, "settings");
  std::string sql = "INSERT INTO rm_record(data";
  std::string values = "?1";
  for (std::size_t k = 0; k < fileSpec.keys.size(); ++k) {
    sql += ", k" + std::to_string(k);
    values += ", ?" + std::to_string(k + 2);
  }
  sql += ") VALUES(" + values + ")";
  sqlite3_stmt* insert = nullptr;
  Check(sqlite3_prepare_v2(db, sql.c_str(), -1, &insert, nullptr) == SQLITE_OK, sql);

  Stopwatch watch;
  Check(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK, "begin");
  std::uint32_t id = 0;
  std::vector<std::string> keys(fileSpec.keys.size());
  for (const std::string& record : records) {
    ++id;
    keys[0] = {static_cast<char>(id >> 24), static_cast<char>(id >> 16), static_cast<char>(id >> 8),
               static_cast<char>(id)};
    for (std::size_t k = 1; k < fileSpec.keys.size(); ++k)
      keys[k] = RawKey(fileSpec.keys[k], record);
    sqlite3_bind_blob(insert, 1, record.data(), static_cast<int>(record.size()), SQLITE_STATIC);
    for (std::size_t k = 0; k < keys.size(); ++k)
      sqlite3_bind_blob(insert, static_cast<int>(k + 2), keys[k].data(),
                        static_cast<int>(keys[k].size()), SQLITE_STATIC);
    Check(sqlite3_step(insert) == SQLITE_DONE, "bare insert");
    sqlite3_reset(insert);
  }
  Check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK, "commit");
  best.load = std::min(best.load, watch.Seconds());
  sqlite3_finalize(insert);
  sqlite3_close(db);

  // The dump starts from the file, as mfrec's does, with the settings of a read-only handle.
  watch.Start();
  Check(sqlite3_open(path.c_str(), &db) == SQLITE_OK, "open bare");
  Check(upfold::ApplyReadOnlySettings(db) == SQLITE_OK, "settings");
  sqlite3_stmt* select = nullptr;
  Check(sqlite3_prepare_v2(db, "SELECT data FROM rm_record ORDER BY k1, id", -1, &select,
                           nullptr) == SQLITE_OK,
        "select");
  std::string record;
  std::size_t read = 0;
  while (sqlite3_step(select) == SQLITE_ROW) {
    record.assign(static_cast<const char*>(sqlite3_column_blob(select, 0)),
                  static_cast<std::size_t>(sqlite3_column_bytes(select, 0)));
    ++read;
  }
  best.dump = std::min(best.dump, watch.Seconds());
  Check(read == records.size(), "bare dump");
  sqlite3_finalize(select);
  sqlite3_close(db);
}

}  // namespace

int RunBulkBench(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--cpu") {
    gCpuTime = true;
    --argc;
    ++argv;
  }
  const int records = argc > 1 ? std::atoi(argv[1]) : 100000;
  const char* tmp = std::getenv("TMPDIR");
  const std::string base = argc > 2 ? argv[2] : (tmp != nullptr ? tmp : "/tmp");
  std::string folder = base + "/recman-bulk-XXXXXX";
  Check(records > 0, "RECORDS must be a positive number");
  Check(::mkdtemp(folder.data()) != nullptr, "temporary folder");
  gFolder = folder;

  const upfold::Layout& layout = *upfold::FindLayout(kLayout);
  const FileSpec fileSpec = upfold::FileSpecFor(layout);
  const std::string input = folder + "/input.jsonl";
  std::vector<std::string> bareRecords;
  bareRecords.reserve(static_cast<std::size_t>(records));
  {
    std::ofstream out(input, std::ios::binary);
    for (int n = 0; n < records; ++n) {
      const std::string line = JsonLine(n);
      out << line;
      std::string record;
      upfold::mfrec::JsonRecordError error;
      Check(upfold::mfrec::RecordFromJson(layout, line, record, error),
            "record " + std::to_string(n) + ": " + error.field + " " + error.reason);
      bareRecords.push_back(std::move(record));
    }
    Check(out.good(), "input file");
  }

  Times ours, bare;
  for (int round = 0; round < kRounds; ++round) {
    RunOurs(input, folder + "/ours.dat", records, ours);
    RunBare(bareRecords, fileSpec, folder + "/bare.dat", bare);
  }
  std::filesystem::remove_all(folder);

  const double n = records;
  std::printf(
      "bulk %d records: load %.0f rec/s (bare %.0f rec/s, ratio %.2f), dump %.0f rec/s (bare "
      "%.0f rec/s, ratio %.2f)\n",
      records, n / ours.load, n / bare.load, ours.load / bare.load, n / ours.dump, n / bare.dump,
      ours.dump / bare.dump);
  return 0;
}

int RunCopyBench(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: recman_bench copy URI [RECORDS]\n");
    return 2;
  }
  const std::string uri = argv[1];
  const int records = argc > 2 ? std::atoi(argv[2]) : 100000;
  Check(records > 0, "RECORDS must be a positive number");
  const char* tmp = std::getenv("TMPDIR");
  std::string folder = std::string(tmp != nullptr ? tmp : "/tmp") + "/recman-copy-XXXXXX";
  Check(::mkdtemp(folder.data()) != nullptr, "temporary folder");
  gFolder = folder;
  std::filesystem::create_directories(folder + "/c/SRC");
  const std::string registry = folder + "/registry.reg";
  {
    std::ofstream out(registry, std::ios::binary);
    out << "Windows Registry Editor Version 5.00\n\n"
           "[HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Control\\Session Manager\\DOS "
           "Devices]\n\"C:\"=\""
        << folder << "/c\"\n\"M:\"=\"" << uri << "\"\n";
  }
  ::setenv("MARROWFIELD_REGISTRY", registry.c_str(), 1);
  // A folder of the database of its own, so that runs never meet each other's files.
  const std::string onServer =
      "M:\\BENCH" + std::to_string(::getpid()) + "_" + std::to_string(std::random_device()());

  std::istringstream none;
  std::ostringstream quiet;
  const std::string batch = "C:\\SRC\\TRIN01.RME";
  Check(Mfrec({"create", batch, kLayout}, none, quiet) == 0, "mfrec create");
  {
    std::string lines;
    for (int n = 0; n < records; ++n) lines += JsonLine(n);
    std::istringstream in(lines);
    Check(Mfrec({"load", batch, kLayout}, in, quiet) == 0, "mfrec load");
  }

  struct Way {
    const char* what;
    std::string from, to;
  };
  const Way ways[] = {
      {"folder to folder", "C:\\SRC", "C:\\COPY"},
      {"folder to database", "C:\\SRC", onServer + "\\TO"},
      {"database to folder", onServer + "\\TO", "C:\\BACK"},
      {"database to database", onServer + "\\TO", onServer + "\\AGAIN"},
  };
  std::printf("mfrec copy, one remote batch of %d records, database %s\n", records, uri.c_str());
  for (const Way& way : ways) {
    Stopwatch watch;
    Check(Mfrec({"copy", way.from, way.to}, none, quiet) == 0, std::string("copy ") + way.what);
    const double seconds = watch.Seconds();
    std::printf("%-22s %8.2f s %10.0f records/s\n", way.what, seconds, records / seconds);
  }

  const upfold::Registry mapping(registry);
  const upfold::DosFs fs(&mapping);
  for (const char* copy : {"\\TO\\TRIN01.RME", "\\AGAIN\\TRIN01.RME"})
    static_cast<void>(fs.DeleteFile(onServer + copy));
  std::filesystem::remove_all(folder);
  return 0;
}
