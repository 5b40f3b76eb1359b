// Files that are missing, not ours, cut short or damaged give a status, never a crash.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "RecmanSupport.h"
#include "ServerSession.h"
#include "recman/DataFile.h"
#include "support/TempDir.h"

namespace upfold::test {
namespace {

// A data file of several pages: 400 records.
std::string MakeFile(const TempDir& dir, const std::string& name) {
  // The 400 records differ in name, number and amount, so the unique key 5 (the default code "AA"
  // plus number) never repeats. EXPECT is used instead of ASSERT because gtest's fatal assertions
  // can only be used in functions that return void, and this one returns the path.
  std::string path = dir / name;
  EXPECT_EQ(DataFile::Create(path, SampleSpec()), RmStatus::Success);
  DataFile file;
  EXPECT_EQ(file.Open(path), RmStatus::Success);
  for (int i = 0; i < 400; ++i) {
    std::string record = Sample{.name = "n" + std::to_string(i), .number = i, .amount = i}.Record();
    EXPECT_EQ(file.Insert(record), RmStatus::Success);
  }
  return path;
}

// Opens the file straight through SQLite, bypassing DataFile, so a test can alter the catalogue or
// header behind the record manager's back. sqlite3_open creates a missing file, which is how
// foreign.db comes into being.
void RunSql(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
}

TEST(DamagedFile, OpenTellsWhatIsWrongWithTheFile) {
  TempDir dir;
  std::string good = MakeFile(dir, "good.dat");
  // The whole file's bytes; the truncated copies below are cut from them.
  const std::string content = dir.Read("good.dat");

  // These three are well-formed SQLite files that fail only the record manager's own checks:
  // unknown tables, a changed user_version, and a dropped rm_key catalogue table.
  std::string foreign = dir / "foreign.db";
  RunSql(foreign, "CREATE TABLE t(x); INSERT INTO t VALUES(1);");
  std::string newer = dir / "newer.dat";
  std::filesystem::copy_file(good, newer);
  RunSql(newer, "PRAGMA user_version=2;");
  std::string noCatalogue = dir / "nocat.dat";
  std::filesystem::copy_file(good, noCatalogue);
  RunSql(noCatalogue, "DROP TABLE rm_key;");

  struct Case {
    const char* what;
    std::string path;
    RmStatus expected;
  };
  // Missing paths and a folder give FileNotFound, content the store does not recognise gives
  // NotADataFile, and truncated copies of a good file give IoError. For example, a 40000-byte file
  // yields a 20000-byte half.
  const Case cases[] = {
      {"missing", dir / "missing.dat", RmStatus::FileNotFound},
      {"missing folder", dir / "nofolder/x.dat", RmStatus::FileNotFound},
      {"a folder", dir.Path(), RmStatus::FileNotFound},
      {"text file", dir.Write("text.dat", "Client,Case\r\nSMITH,1\r\n"), RmStatus::NotADataFile},
      {"empty file", dir.Write("empty.dat", ""), RmStatus::NotADataFile},
      {"SQLite file of another program", foreign, RmStatus::NotADataFile},
      {"another format version", newer, RmStatus::NotADataFile},
      {"catalogue gone", noCatalogue, RmStatus::NotADataFile},
      {"cut inside the header", dir.Write("cut50.dat", content.substr(0, 50)), RmStatus::IoError},
      {"cut inside the first page", dir.Write("cut1k.dat", content.substr(0, 1000)),
       RmStatus::IoError},
      {"cut in half", dir.Write("half.dat", content.substr(0, content.size() / 2)),
       RmStatus::IoError},
  };
  // A fresh handle is used for each case, and a failed Open must leave it closed.
  for (const Case& c : cases) {
    DataFile file;
    EXPECT_EQ(file.Open(c.path), c.expected) << c.what;
    EXPECT_FALSE(file.IsOpen()) << c.what;
  }
  // The untouched original still opens, so each failure above comes from its own change and not
  // from a bad source file.
  DataFile file;
  EXPECT_EQ(file.Open(good), RmStatus::Success);
}

TEST(DamagedFile, GarbledPagesGiveAnIoErrorOnRead) {
  TempDir dir;
  std::string path = MakeFile(dir, "garbled.dat");
  const auto size = static_cast<std::streamoff>(std::filesystem::file_size(path));
  {
    // The catalogue lies in the first pages; garble the second half, records and indexes.
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    // Rounds half the size down to a 4096-byte boundary. For example, size 40000 gives 20000 /
    // 4096 * 4096 = 16384, and size/2 bytes of 0xA5 are then written from there.
    f.seekp(size / 2 / 4096 * 4096);
    std::string garbage(static_cast<std::size_t>(size / 2), '\xA5');
    f.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
  }
  DataFile file;
  // Open succeeds because only later pages were overwritten; the damage has to show up while
  // reading.
  ASSERT_EQ(file.Open(path), RmStatus::Success);
  std::string key;
  std::string record;
  RmStatus walk = file.GetFirst(0, key, record);
  int read = 0;
  // The cap of 1000 ends the loop even if garbled pages kept reading back as successes. A walk
  // that never fails ends in EndOfFile or at the cap, and either way the expectation below fails.
  while (walk == RmStatus::Success && read < 1000) {
    ++read;
    walk = file.GetNext(0, key, record);
  }
  EXPECT_EQ(walk, RmStatus::IoError) << "read " << read << " records";
}

// Runs `body` in a child process as an unprivileged user when the tests run as root (whom
// permissions do not bind); body sends its findings as status bytes.
std::string StatusesAsUser(const TempDir& dir, const std::function<void(int out)>& body) {
  ::chmod(dir.Path().c_str(), 0755);
  Child child([&](int, int out) {
    // The group is dropped before the user, because once the user id is dropped the group can no
    // longer be changed. If either call fails, the child exits 1 and the Wait check below fails.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return 1;
    body(out);
    return 0;
  });
  std::string got;
  // Reads until Receive gives -1, which happens when the child exits and its end of the pipe
  // closes.
  for (int c; (c = child.Receive()) >= 0;) got.push_back(static_cast<char>(c));
  EXPECT_EQ(child.Wait(), 0);
  return got;
}

// Sends one byte per status, in the order of the calls.
void Put(int out, RmStatus st) {
  Child::Put(out, static_cast<char>(StatusNumber(st)));
}

TEST(DamagedFile, PermissionsAreHonoured) {
  TempDir dir;
  std::string unreadable = MakeFile(dir, "unreadable.dat");
  std::string readOnly = MakeFile(dir, "readonly.dat");
  // Mode 0 leaves the first file unreadable, and mode 0444 leaves the second readable but not
  // writable.
  ASSERT_EQ(::chmod(unreadable.c_str(), 0), 0);
  ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);

  std::string got = StatusesAsUser(dir, [&](int out) {
    DataFile file;
    Put(out, file.Open(unreadable));
    Put(out, file.Open(readOnly, OpenMode::Exclusive));
    Put(out, file.Open(readOnly));
    std::string key;
    std::string record;
    Put(out, file.GetFirst(0, key, record));
    Put(out, file.Update(record));
    std::string fresh = Sample{.code = "ZZ"}.Record();
    Put(out, file.Insert(fresh));
  });
  // The two opens that need access the user lacks are refused with the same status. The plain open
  // and the read succeed (0), and the update and insert on the read-only file are refused with
  // that status again.
  const std::string expected = {46, 46, 0, 0, 46, 46};
  EXPECT_EQ(got, expected);
}

TEST(DamagedFile, CreateInAMissingFolderFails) {
  TempDir dir;
  // Create makes no missing folders along the path.
  EXPECT_EQ(DataFile::Create(dir / "no/such/folder.dat", SampleSpec()), RmStatus::CreateError);
}

// The database store's catalogue or records changed behind its back give a status as a damaged
// file does: another format, key definitions with a gap or that do not fit, a record of the
// wrong length, a record table gone.
TEST(DamagedFile, DamagedCatalogueOrRecordsOnADatabase) {
  // Always builds a database home, whatever store the other tests use, and skips the test when no
  // test database is set.
  const FileHome home(Backend::Postgres);
  if (!home.Available()) GTEST_SKIP() << "no test database: UPFOLD_TEST_DATABASE is not set";
  ServerSession server(home.Uri());
  ASSERT_TRUE(server.Connected()) << server.Error();
  const auto sql = [&server](const std::string& text) { return server.Sql(text); };

  struct Case {
    const char* what;
    const char* change;  // $F: the file's id, $T: its record table
    RmStatus open;
    RmStatus read;  // the first record by key 0, when the open succeeds
  };
  // The first four changes alter the catalogue, so Open fails. The last two alter only the
  // records, so Open succeeds and the first read fails.
  const Case cases[] = {
      {"another format version", "UPDATE rm_file SET format_version = 2 WHERE file_id = $F",
       RmStatus::NotADataFile, RmStatus::Success},
      {"a key missing in the middle", "DELETE FROM rm_key WHERE file_id = $F AND key_no = 2",
       RmStatus::IoError, RmStatus::Success},
      {"a segment past the record",
       "UPDATE rm_key SET \"offset\" = 30 WHERE file_id = $F AND key_no = 1", RmStatus::IoError,
       RmStatus::Success},
      {"no record length", "UPDATE rm_file SET record_length = 0 WHERE file_id = $F",
       RmStatus::IoError, RmStatus::Success},
      {"a record cut short", "UPDATE $T SET data = 'short'::bytea", RmStatus::Success,
       RmStatus::IoError},
      {"the record table gone", "DROP TABLE $T", RmStatus::Success, RmStatus::IoError},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Each case gets its own file, so one case's damage cannot reach the next.
    const std::string name = "DAMAGED" + std::to_string(++n) + ".DAT";
    const std::string locator = home / name;
    ASSERT_EQ(DataFile::Create(locator, SampleSpec()), RmStatus::Success) << c.what;
    {
      DataFile file;
      ASSERT_EQ(file.Open(locator), RmStatus::Success) << c.what;
      std::string record = Sample{.code = "A1"}.Record();
      ASSERT_EQ(file.Insert(record), RmStatus::Success) << c.what;
    }
    // rm_file holds the locator's path part, which FileHome has already uppercased.
    const std::string path = ParseDatabaseLocator(locator).value().path;
    const std::string id = sql("SELECT file_id FROM rm_file WHERE path = '" + path + "'");
    std::string change = c.change;
    // Replaces every placeholder. With id 17, "DROP TABLE $T" becomes "DROP TABLE rm_record_17".
    for (std::size_t at; (at = change.find("$F")) != std::string::npos;) change.replace(at, 2, id);
    for (std::size_t at; (at = change.find("$T")) != std::string::npos;)
      change.replace(at, 2, "rm_record_" + id);
    sql(change);

    DataFile file;
    EXPECT_EQ(file.Open(locator), c.open) << c.what;
    EXPECT_EQ(file.IsOpen(), c.open == RmStatus::Success) << c.what;
    // A file that did not open has nothing to read.
    if (c.open != RmStatus::Success) continue;
    std::string key;
    std::string record;
    EXPECT_EQ(file.GetFirst(0, key, record), c.read) << c.what;
  }
}

}  // namespace
}  // namespace upfold::test
