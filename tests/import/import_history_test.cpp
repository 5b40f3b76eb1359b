// The import history file: numbering, the table, torn lines and programs appending at once.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <set>

#include "import/ImportHistory.h"
#include "platform/DosFs.h"
#include "platform/FileDigest.h"
#include "support/TempDir.h"

namespace upfold {
namespace {

// One batch per path, each with 10 records in file, 7 posted and 3 rejected, and a fixed start
// time, so tests set only what they check. The run is left for Append to number.
HistoryEntry Entry(const std::string& kind, const std::string& outcome,
                   std::vector<std::string> batches) {
  HistoryEntry e;
  e.kind = kind;
  e.outcome = outcome;
  e.started = "2026-12-11 09:00:00";
  for (const std::string& path : batches) {
    HistoryBatch b;
    b.outcome.remoteFile = path;
    b.outcome.inFile = 10;
    b.outcome.posted = 7;
    b.outcome.rejected = 3;
    e.batches.push_back(b);
  }
  return e;
}

class HistoryTest : public ::testing::Test {
 protected:
  // dir_ is declared before fs_ and dataPath_, so the temporary directory exists before its path
  // is turned into the DOS form that ImportHistory uses.
  HistoryTest() : fs_(nullptr), dataPath_(*fs_.ToDos(dir_.Path())) {}

  std::string HostFile() const { return dir_ / "Upfold/imports.log"; }
  std::vector<HistoryEntry> ReadAll() const {
    std::vector<HistoryEntry> entries;
    std::string error;
    // A count of 0 reads every entry; the tests pass 2 to get only the last two.
    EXPECT_TRUE(ImportHistory(fs_, dataPath_).ReadLast(0, entries, &error)) << error;
    return entries;
  }
  // Append numbers the entry it is given, and the number is returned: 1, 2 and 3 for the first
  // three appends.
  std::uint64_t Append(HistoryEntry e) {
    std::string error;
    EXPECT_TRUE(ImportHistory(fs_, dataPath_).Append(e, &error)) << error;
    return e.run;
  }

  test::TempDir dir_;
  DosFs fs_;
  std::string dataPath_;
};

TEST_F(HistoryTest, EntriesAreNumberedAndReadBackWhole) {
  HistoryEntry first = Entry("import", "done", {"C:\\REMOTE\\TRIN12.RME"});
  BatchOutcome& o = first.batches[0].outcome;
  o.hours = 12.5;
  o.fees = 1234.56;
  o.costs = 0.1 + 0.2;  // stored to the cent
  o.rejectFile = "C:\\MFW\\DATA\\TRIN12.R01";
  o.rejectFileKind = "reused";
  o.renamedFile = "C:\\REMOTE\\TRIN12.001";
  first.login = "J\xf6rg";  // Windows-1252 text comes back as it went in
  EXPECT_EQ(Append(first), 1u);
  EXPECT_EQ(Append(Entry("check", "done", {})), 2u);
  EXPECT_EQ(Append(Entry("import", "failed", {"A", "B"})), 3u);

  const std::vector<HistoryEntry> all = ReadAll();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].login, "J\xf6rg");
  const BatchOutcome& back = all[0].batches.at(0).outcome;
  EXPECT_EQ(back.remoteFile, "C:\\REMOTE\\TRIN12.RME");
  EXPECT_DOUBLE_EQ(back.hours, 12.5);
  EXPECT_DOUBLE_EQ(back.fees, 1234.56);
  EXPECT_DOUBLE_EQ(back.costs, 0.3);
  EXPECT_EQ(back.rejectFileKind, "reused");
  EXPECT_EQ(back.renamedFile, "C:\\REMOTE\\TRIN12.001");
  EXPECT_EQ(all[2].batches.size(), 2u);

  std::vector<HistoryEntry> last;
  std::string error;
  // The last two entries come back in file order, oldest first: runs 2 and 3.
  ASSERT_TRUE(ImportHistory(fs_, dataPath_).ReadLast(2, last, &error));
  ASSERT_EQ(last.size(), 2u);
  EXPECT_EQ(last[0].run, 2u);
  EXPECT_EQ(last[1].run, 3u);
}

TEST_F(HistoryTest, TableHasARowPerBatchAndOneForAnEntryWithout) {
  HistoryEntry failed = Entry("import", "failed", {"C:\\A", "C:\\B"});
  failed.run = 4;
  failed.message = "Unable to rename the file \rC:\\A\r to \rC:\\A.001.";
  HistoryEntry check = Entry("check", "done", {});
  check.run = 5;
  // An entry with batches gives one row per batch; one without gives a single row with empty batch
  // columns. The outcome column carries the message only up to its first \r.
  const std::vector<HistoryRow> rows = HistoryRows({failed, check});
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], (HistoryRow{"4", "import", "2026-12-11 09:00:00", "C:\\A", "10", "7", "3",
                                 "failed: Unable to rename the file "}));
  EXPECT_EQ(rows[1][3], "C:\\B");
  EXPECT_EQ(rows[2], (HistoryRow{"5", "check", "2026-12-11 09:00:00", "", "", "", "", "done"}));
}

TEST_F(HistoryTest, ATornLastLineIsSkippedAndTheNextEntryStartsOnItsOwnLine) {
  Append(Entry("import", "done", {"C:\\A"}));
  // Half a line with no newline ends the file. Reading skips it, and the next Append starts a new
  // line and gets number 2, so the torn entry took no number.
  const std::string whole = HistoryLine(Entry("import", "done", {"C:\\B"}));
  {
    std::ofstream out(HostFile(), std::ios::app | std::ios::binary);
    out << whole.substr(0, whole.size() / 2);  // a writer killed half way
  }
  EXPECT_EQ(ReadAll().size(), 1u);
  EXPECT_EQ(Append(Entry("check", "done", {"C:\\C"})), 2u);
  const std::vector<HistoryEntry> all = ReadAll();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[1].kind, "check");
  EXPECT_EQ(all[1].batches.at(0).outcome.remoteFile, "C:\\C");
}

TEST_F(HistoryTest, LinesThatAreNoEntriesAreSkipped) {
  // Not JSON, an empty object, an array, and an entry with run 0: none counts, so the next append
  // is numbered 1.
  dir_.Write("Upfold/imports.log", "garbage\n{}\n[1,2]\n{\"run\":0,\"outcome\":\"done\"}\n");
  EXPECT_TRUE(ReadAll().empty());
  EXPECT_EQ(Append(Entry("import", "done", {})), 1u);
}

TEST_F(HistoryTest, AMissingHistoryIsEmpty) {
  EXPECT_TRUE(ReadAll().empty());
}

// Four forked processes each append 25 entries whose paths are 3000 copies of their own letter.
// Every path must come back as one letter only. With the run numbers all different and the largest
// equal to the count, they are exactly 1 to 100.
TEST_F(HistoryTest, ProgramsAppendingAtOnceKeepEveryEntryWhole) {
  constexpr int kPrograms = 4;
  constexpr int kEntries = 25;
  std::vector<pid_t> children;
  for (int p = 0; p < kPrograms; ++p) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      bool ok = true;
      for (int i = 0; i < kEntries; ++i) {
        // Long lines, so that a write not under the lock would show as mixed text.
        HistoryEntry e = Entry("import", "done", {std::string(3000, static_cast<char>('a' + p))});
        std::string error;
        // Append is called before `&& ok`, so every entry is still appended after a failure, and
        // the exit status reports whether any failed.
        ok = ImportHistory(fs_, dataPath_).Append(e, &error) && ok;
      }
      ::_exit(ok ? 0 : 1);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const std::vector<HistoryEntry> all = ReadAll();
  ASSERT_EQ(all.size(), static_cast<std::size_t>(kPrograms * kEntries));
  std::set<std::uint64_t> runs;
  for (const HistoryEntry& e : all) {
    runs.insert(e.run);
    const std::string& path = e.batches.at(0).outcome.remoteFile;
    EXPECT_EQ(path, std::string(3000, path.at(0)));
  }
  EXPECT_EQ(runs.size(), all.size());
  EXPECT_EQ(*runs.rbegin(), all.size());
}

TEST(FileDigestTest, Sha256OfKnownTexts) {
  EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // Two blocks, and a length that fills the first one's padding.
  EXPECT_EQ(Sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  // A million bytes make the digest run over many blocks.
  EXPECT_EQ(Sha256Hex(std::string(1000000, 'a')),
            "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

}  // namespace
}  // namespace upfold
