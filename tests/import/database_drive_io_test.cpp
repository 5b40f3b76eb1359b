// The program's own files that are written in place or under a lock, on a database drive: the
// run journal's slots and the import lock's OwnerLock over DatabaseFileIo, and a shared log.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <set>

#include "import/ImportHistory.h"
#include "import/RunJournalFileSlots.h"
#include "platform/DatabaseCatalogue.h"
#include "platform/DatabaseFileIo.h"
#include "platform/DosFs.h"
#include "platform/OwnerLock.h"
#include "platform/Pg.h"
#include "platform/Registry.h"
#include "support/DriveMapping.h"
#include "support/TempDir.h"

namespace upfold {
namespace {

using test::MapDrive;
using test::TempDir;

// Skips unless UPFOLD_TEST_DATABASE names a test database. Otherwise it maps drive M: to that
// database in a registry under a temporary home, and gives each test a folder of its own on it.
class DatabaseDriveIo : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* uri = std::getenv("UPFOLD_TEST_DATABASE");
    if (uri == nullptr) GTEST_SKIP() << "no test database: UPFOLD_TEST_DATABASE is not set";
    uri_ = uri;
    MapDrive(registry_, "M:", uri);
    fs_.emplace(&registry_);
    // The folder name joins a random number and the process id, e.g. "\T12345_678", so runs that
    // share a database do not meet.
    folder_ = "\\T" + std::to_string(std::random_device()()) + "_" + std::to_string(::getpid());
    ASSERT_TRUE(fs_->CreateDirectory("M:" + folder_));
  }
  // At("Slots") gives "M:\T…\Slots" inside this test's folder.
  std::string At(const std::string& name) const { return "M:" + folder_ + "\\" + name; }

  TempDir home_;
  // Members are built in declaration order, so home_ exists before the registry path is taken from
  // it.
  Registry registry_{home_ / "registry.reg"};
  // Optional, so the DosFs is built only after the skip check and the drive mapping.
  std::optional<DosFs> fs_;
  std::string uri_;
  std::string folder_;
};

TEST_F(DatabaseDriveIo, WritesInPlaceReadsAndTruncates) {
  DatabaseFileIo io(*fs_);
  // Open fails like open(2): -1 with errno set.
  EXPECT_EQ(io.Open(At("Missing"), O_RDWR), -1);
  EXPECT_EQ(errno, ENOENT);
  // O_CREAT makes the file but not a missing folder.
  EXPECT_EQ(io.Open(At("No\\File"), O_RDWR | O_CREAT), -1) << "its folder must exist";
  const int fd = io.Open(At("Slots"), O_RDWR | O_CREAT);
  ASSERT_GE(fd, 0);
  // Writing 3 bytes at offset 4 of an empty file zero-fills offsets 0 to 3. Then "XY" at offset 1
  // gives "\0XY\0abc".
  ASSERT_EQ(io.WriteAt(fd, "abc", 3, 4), 3);  // past the end: a gap of zero bytes
  ASSERT_EQ(io.WriteAt(fd, "XY", 2, 1), 2);
  std::string bytes;
  // Read back as "slots": names on the drive match whatever their case.
  ASSERT_TRUE(fs_->ReadFile(At("slots"), bytes));
  EXPECT_EQ(bytes, std::string("\0XY\0abc", 7));
  char part[8] = {};
  // 3 bytes from offset 2 are offsets 2, 3 and 4: 'Y', '\0', 'a'.
  EXPECT_EQ(io.ReadAt(fd, part, 3, 2), 3);
  EXPECT_EQ(std::string(part, 3), std::string("Y\0a", 3));
  // 8 bytes asked from offset 6 of a 7-byte file return the single byte left.
  EXPECT_EQ(io.ReadAt(fd, part, 8, 6), 1) << "what is there";
  // Truncating to 2 keeps "\0X".
  ASSERT_EQ(io.Truncate(fd, 2), 0);
  ASSERT_TRUE(fs_->ReadFile(At("Slots"), bytes));
  EXPECT_EQ(bytes, std::string("\0X", 2));
  EXPECT_EQ(io.Close(fd), 0);
  // After Close the descriptor is no longer known, giving EBADF.
  EXPECT_EQ(io.ReadAt(fd, part, 1, 0), -1);
  EXPECT_EQ(errno, EBADF);

  // The run journal's slots keep the newest mark across objects.
  MarkSlots slots(At("Journal01.jnm"), io);
  ASSERT_TRUE(slots.Write("mark 1"));
  ASSERT_TRUE(slots.Write("mark 2"));
  slots.Close();
  // A second object under a differently cased name reads the last mark written.
  MarkSlots again(At("JOURNAL01.JNM"), io);
  EXPECT_EQ(again.Read(), "mark 2");
  // After Clear no mark is left, so Read gives nullopt.
  ASSERT_TRUE(again.Clear());
  EXPECT_EQ(again.Read(), std::nullopt);
}

// One holder at a time, within a process too; whoever is turned away reads the holder's note;
// a killed holder's lock goes with its connection.
TEST_F(DatabaseDriveIo, OwnerLockIsASessionLockWithANote) {
  // Two DatabaseFileIo objects over one DosFs are separate holders, so the lock turns away a
  // second taker in the same process.
  DatabaseFileIo io(*fs_), other(*fs_);
  OwnerLock mine(io), theirs(other);
  ASSERT_EQ(mine.TryTake(At("import.lock"), "{\"workstation\":\"01\"}"), OwnerLock::Outcome::Taken);
  EXPECT_EQ(theirs.TryTake(At("IMPORT.LOCK"), "{\"workstation\":\"02\"}"),
            OwnerLock::Outcome::Busy);
  EXPECT_EQ(theirs.Holder(), "{\"workstation\":\"01\"}");
  mine.Release();
  ASSERT_EQ(theirs.TryTake(At("import.lock"), "{\"workstation\":\"02\"}"),
            OwnerLock::Outcome::Taken);
  theirs.Release();

  // The child reports over the pipe whether it took the lock, so the parent checks Busy only once
  // the child holds it.
  int up[2];
  ASSERT_EQ(::pipe(up), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child builds its own DosFs from the same registry instead of using the parent's.
    DosFs fs(&registry_);
    DatabaseFileIo childIo(fs);
    OwnerLock held(childIo);
    // 1 when taken, 0 otherwise.
    const char got = held.TryTake(At("import.lock"), "child") == OwnerLock::Outcome::Taken;
    (void)!::write(up[1], &got, 1);
    ::pause();  // killed while holding the lock
    ::_exit(0);
  }
  ::close(up[1]);
  char got = 0;
  ASSERT_EQ(::read(up[0], &got, 1), 1);
  ::close(up[0]);
  ASSERT_EQ(got, 1);
  EXPECT_EQ(mine.TryTake(At("import.lock"), "me"), OwnerLock::Outcome::Busy);
  EXPECT_EQ(mine.Holder(), "child");
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  // Waits until the server has seen the connection go, then lets go again.
  pg::Session waiter;
  ASSERT_EQ(waiter.Open(uri_, 10000), pg::Outcome::Ok);
  // The lock is a PostgreSQL advisory lock on a class and a key from the folder path, and here the
  // key comes from the upper-case "\IMPORT.LOCK". pg_advisory_lock blocks until the killed child's
  // session is gone, and the unlock then frees it for mine.
  const std::string key = std::to_string(dbcatalogue::kPlainFileLockClass) + ", " +
                          std::to_string(dbcatalogue::PlainFileLockKey(folder_ + "\\IMPORT.LOCK"));
  ASSERT_EQ(
      waiter.Exec("SELECT pg_advisory_lock(" + key + "); SELECT pg_advisory_unlock(" + key + ")"),
      pg::Outcome::Ok);
  EXPECT_EQ(mine.TryTake(At("import.lock"), "me"), OwnerLock::Outcome::Taken);
}

TEST_F(DatabaseDriveIo, LinesAreAppendedToASharedLog) {
  std::vector<std::string> seen;
  // AppendLine passes the log's current contents to the callback and adds the line it returns.
  const auto next = [&](const std::string& current) {
    seen.push_back(current);
    return "run " + std::to_string(seen.size());
  };
  ASSERT_TRUE(fs_->AppendLine(At("Upfold\\imports.log"), next)) << "the folder is made with it";
  ASSERT_TRUE(fs_->AppendLine(At("UPFOLD\\IMPORTS.LOG"), next));
  // The callback sees "" first, then "run 1\n": it gets the whole file, and each returned line is
  // stored with a newline.
  EXPECT_EQ(seen, (std::vector<std::string>{"", "run 1\n"}));
  std::string bytes;
  ASSERT_TRUE(fs_->ReadFile(At("Upfold\\imports.log"), bytes));
  EXPECT_EQ(bytes, "run 1\nrun 2\n");
  // When the callback throws, the exception passes out and nothing is written.
  EXPECT_THROW(
      fs_->AppendLine(At("Upfold\\imports.log"),
                      [](const std::string&) -> std::string { throw std::runtime_error("no"); }),
      std::runtime_error);
  ASSERT_TRUE(fs_->ReadFile(At("Upfold\\imports.log"), bytes));
  EXPECT_EQ(bytes, "run 1\nrun 2\n") << "nothing added";
  // The drive's session is still usable after the throw.
  EXPECT_TRUE(fs_->AppendLine(At("Upfold\\imports.log"), next)) << "the drive's session goes on";
}

// Programs adding to the history at once: every entry whole, every run number once.
TEST_F(DatabaseDriveIo, ProgramsAppendingToTheHistoryAtOnceKeepEveryEntry) {
  // 4 processes of 10 entries each must leave 40 entries.
  constexpr int kPrograms = 4;
  constexpr int kEntries = 10;
  const std::string dataPath = "M:" + folder_;
  std::vector<pid_t> children;
  for (int p = 0; p < kPrograms; ++p) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // Each child uses its own DosFs, and a fresh ImportHistory for every append, so appends
      // share nothing in memory.
      DosFs fs(&registry_);
      bool ok = true;
      for (int i = 0; i < kEntries; ++i) {
        HistoryEntry e;
        e.kind = "import";
        e.outcome = "done";
        e.started = std::to_string(p);
        std::string error;
        // ok stays false after any failed append, and the exit code carries it to the parent.
        ok = ImportHistory(fs, dataPath).Append(e, &error) && ok;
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
  std::vector<HistoryEntry> all;
  std::string error;
  // ReadLast with 0 is expected here to return all entries.
  ASSERT_TRUE(ImportHistory(*fs_, dataPath).ReadLast(0, all, &error)) << error;
  ASSERT_EQ(all.size(), static_cast<std::size_t>(kPrograms * kEntries));
  std::set<std::uint64_t> runs;
  for (const HistoryEntry& e : all) runs.insert(e.run);
  // Run numbers are distinct, and the largest equals the count (40 for 40 entries), so numbering
  // skipped at most one value.
  EXPECT_EQ(runs.size(), all.size());
  EXPECT_EQ(*runs.rbegin(), all.size());
}

}  // namespace
}  // namespace upfold
