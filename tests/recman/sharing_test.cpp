// Handles of one file in other processes (forked children, synchronised over pipes) and in
// this one: exclusive opens, record locks, a busy database, and the hold that keeps an open
// file from being deleted.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <functional>

#include "RecmanSupport.h"
#include "platform/DosFs.h"
#include "platform/FileHold.h"
#include "platform/Registry.h"
#include "recman/DataFile.h"
#include "support/DriveMapping.h"
#include "support/TempDir.h"

namespace upfold::test {
namespace {

class SharingTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_EQ(DataFile::Create(path_, SampleSpec()), RmStatus::Success);
    DataFile file;
    ASSERT_EQ(file.Open(path_), RmStatus::Success);
    for (const char* code : {"A1", "A2", "A3"}) {
      std::string record = Sample{.name = code, .code = code}.Record();
      ASSERT_EQ(file.Insert(record), RmStatus::Success);
    }
  }

  // Positions `file` on the record with auto-increment value `id`.
  static RmStatus GetById(DataFile& file, std::uint32_t id, std::string& record,
                          RecordLock lock = RecordLock::None) {
    std::string key = LittleEndian(id, 4);
    return file.Get(GetOp::Equal, 0, key, record, lock);
  }

  static void Put(int out, RmStatus st) { Child::Put(out, static_cast<char>(StatusNumber(st))); }
  static RmStatus Got(int byte) { return static_cast<RmStatus>(byte); }

  // A child process's body: opens the file and locks record id (two answers), lets the lock go
  // at the parent's first word (a third) and ends at its second.
  std::function<int(int, int)> LocksRecordUntilTold(std::uint32_t id) {
    return [this, id](int in, int out) {
      DataFile file;
      std::string record;
      Put(out, file.Open(path_));
      Put(out, GetById(file, id, record, RecordLock::Single));
      Child::Take(in);
      Put(out, file.Unlock());
      Child::Take(in);
      return 0;
    };
  }

  std::string path_ = home_ / "shared.dat";
};

TEST_P(SharingTest, ExclusiveOpenInAnotherProcessKeepsOthersOut) {
  Child child([&](int in, int out) {
    DataFile file;
    Put(out, file.Open(path_, OpenMode::Exclusive));
    Child::Take(in);  // until the parent has tried
    Put(out, file.Close());
    return 0;
  });
  ASSERT_EQ(Got(child.Receive()), RmStatus::Success);
  DataFile file;
  EXPECT_EQ(file.Open(path_), RmStatus::FileLocked);
  EXPECT_EQ(file.Open(path_, OpenMode::ReadOnly), RmStatus::FileLocked);
  EXPECT_EQ(file.Open(path_, OpenMode::Exclusive), RmStatus::FileLocked);
  child.Send('x');
  ASSERT_EQ(Got(child.Receive()), RmStatus::Success);
  EXPECT_EQ(file.Open(path_), RmStatus::Success);
  EXPECT_EQ(child.Wait(), 0);
}

TEST_P(SharingTest, ExclusiveOpenWhileOthersHaveTheFileOpenIsAnIncompatibleMode) {
  Child child([&](int in, int out) {
    Child::Take(in);  // until the parent has opened
    DataFile file;
    Put(out, file.Open(path_, OpenMode::Exclusive));
    Put(out, file.Open(path_, OpenMode::Normal));
    Child::Take(in);
    Put(out, file.Open(path_, OpenMode::Exclusive));
    return 0;
  });
  DataFile file;
  ASSERT_EQ(file.Open(path_), RmStatus::Success);
  child.Send('o');
  EXPECT_EQ(Got(child.Receive()), RmStatus::IncompatibleMode);
  EXPECT_EQ(Got(child.Receive()), RmStatus::Success);
  EXPECT_EQ(file.Close(), RmStatus::Success);
  child.Send('c');
  // The child's own normal handle is closed by its exclusive open.
  EXPECT_EQ(Got(child.Receive()), RmStatus::Success);
  EXPECT_EQ(child.Wait(), 0);
}

TEST_P(SharingTest, RecordLockedInAnotherProcessCanBeReadButNotChanged) {
  Child child(LocksRecordUntilTold(2));
  ASSERT_EQ(Got(child.Receive()), RmStatus::Success);
  ASSERT_EQ(Got(child.Receive()), RmStatus::Success);

  DataFile file;
  ASSERT_EQ(file.Open(path_), RmStatus::Success);
  std::string record;
  ASSERT_EQ(GetById(file, 2, record), RmStatus::Success);
  EXPECT_EQ(GetById(file, 2, record, RecordLock::Single), RmStatus::RecordLocked);
  std::string changed = record;
  changed.replace(4, 6, "new   ");
  EXPECT_EQ(file.Update(changed), RmStatus::RecordLocked);
  EXPECT_EQ(file.Delete(), RmStatus::RecordLocked);
  std::string other;
  EXPECT_EQ(GetById(file, 3, other, RecordLock::Single), RmStatus::Success);

  child.Send('u');
  ASSERT_EQ(Got(child.Receive()), RmStatus::Success);
  ASSERT_EQ(GetById(file, 2, record), RmStatus::Success);
  EXPECT_EQ(file.Update(changed), RmStatus::Success);
  child.Send('q');
  EXPECT_EQ(child.Wait(), 0);
}

TEST_P(SharingTest, LockTestsOfHeldReadsMeetAnotherProcesssLock) {
  DataFile file;
  ASSERT_EQ(file.Open(path_), RmStatus::Success);
  file.HoldReads(true);
  std::string record;
  ASSERT_EQ(GetById(file, 1, record, RecordLock::Test), RmStatus::Success);
  file.EndReadStretch();

  Child child(LocksRecordUntilTold(2));
  ASSERT_EQ(Got(child.Receive()), RmStatus::Success);
  ASSERT_EQ(Got(child.Receive()), RmStatus::Success);
  // Locked before the stretch began; the others free, whatever the stretch knows of them.
  EXPECT_EQ(GetById(file, 2, record, RecordLock::Test), RmStatus::RecordLocked);
  EXPECT_EQ(GetById(file, 3, record, RecordLock::Test), RmStatus::Success);
  EXPECT_EQ(GetById(file, 2, record, RecordLock::Test), RmStatus::RecordLocked);
  child.Send('u');
  ASSERT_EQ(Got(child.Receive()), RmStatus::Success);
  // Let go within the stretch: free at once.
  EXPECT_EQ(GetById(file, 2, record, RecordLock::Test), RmStatus::Success);
  child.Send('q');
  EXPECT_EQ(child.Wait(), 0);
}

TEST_P(SharingTest, LockOfAKilledProcessGoesWithIt) {
  Child child([&](int in, int out) {
    DataFile file;
    std::string record;
    const RmStatus opened = file.Open(path_);
    Put(out, opened == RmStatus::Success ? GetById(file, 1, record, RecordLock::Single) : opened);
    Child::Take(in);
    return 0;
  });
  ASSERT_EQ(Got(child.Receive()), RmStatus::Success);
  DataFile file;
  ASSERT_EQ(file.Open(path_), RmStatus::Success);
  std::string record;
  EXPECT_EQ(GetById(file, 1, record, RecordLock::Single), RmStatus::RecordLocked);
  child.Kill();
  child.Wait();
  // A database server lets a dead session's locks go once it has seen the connection close,
  // a moment after the kill.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  RmStatus st = GetById(file, 1, record, RecordLock::Single);
  while (GetParam() == Backend::Postgres && st == RmStatus::RecordLocked &&
         std::chrono::steady_clock::now() < deadline)
    st = GetById(file, 1, record, RecordLock::Single);
  EXPECT_EQ(st, RmStatus::Success);
}

// A transaction in another process: its changes are not read until it ends, other writers
// wait for it and are refused (85) while it lasts, and the end makes every change readable.
TEST_P(SharingTest, TransactionOfAnotherProcessIsReadOnceItEnds) {
  Child child([&](int in, int out) {
    DataFile file;
    std::string record;
    Put(out, file.Open(path_));
    Put(out, file.BeginTransaction());
    Put(out, GetById(file, 1, record, RecordLock::Single));
    record.replace(4, 6, "CHANGE");
    Put(out, file.Update(record));
    std::string added = Sample{.name = "ADDED", .code = "B1"}.Record();
    Put(out, file.Insert(added));
    Child::Take(in);
    Put(out, file.EndTransaction());
    Child::Take(in);
    return 0;
  });
  for (int i = 0; i < 5; ++i) ASSERT_EQ(Got(child.Receive()), RmStatus::Success) << i;

  DataFile file;
  ASSERT_EQ(file.Open(path_), RmStatus::Success);
  std::string record;
  ASSERT_EQ(GetById(file, 1, record), RmStatus::Success);
  EXPECT_EQ(NameOf(record), "A1    ") << "read before the other transaction ends";
  EXPECT_EQ(GetById(file, 4, record), RmStatus::KeyNotFound);
  std::string changed = record;
  changed.replace(4, 6, "MINE  ");
  EXPECT_EQ(file.Update(changed), RmStatus::FileLocked);
  std::string mine = Sample{.name = "MINE", .code = "C1"}.Record();
  EXPECT_EQ(file.Insert(mine), RmStatus::FileLocked);

  child.Send('e');
  ASSERT_EQ(Got(child.Receive()), RmStatus::Success);
  ASSERT_EQ(GetById(file, 1, record), RmStatus::Success);
  EXPECT_EQ(NameOf(record), "CHANGE");
  ASSERT_EQ(GetById(file, 4, record), RmStatus::Success);
  EXPECT_EQ(NameOf(record), "ADDED ");
  mine = Sample{.name = "MINE", .code = "C1"}.Record();
  EXPECT_EQ(file.Insert(mine), RmStatus::Success);
  EXPECT_EQ(AutoIncOf(mine), 5u);
  child.Send('q');
  EXPECT_EQ(child.Wait(), 0);
}

// Two handles in one process behave like two processes.
TEST_P(SharingTest, LockIsReleasedByTheNextGetAnUpdateOrUnlock) {
  DataFile holder;
  DataFile other;
  ASSERT_EQ(holder.Open(path_), RmStatus::Success);
  ASSERT_EQ(other.Open(path_), RmStatus::Success);
  std::string record;
  std::string theirs;
  ASSERT_EQ(GetById(other, 1, theirs), RmStatus::Success);

  ASSERT_EQ(GetById(holder, 1, record, RecordLock::Single), RmStatus::Success);
  EXPECT_EQ(other.Update(theirs), RmStatus::RecordLocked);
  std::string key;
  ASSERT_EQ(holder.GetNext(0, key, record), RmStatus::Success);  // a Get without lock bias
  EXPECT_EQ(other.Update(theirs), RmStatus::Success);

  ASSERT_EQ(GetById(holder, 1, record, RecordLock::Single), RmStatus::Success);
  EXPECT_EQ(holder.Update(record), RmStatus::Success);  // its own lock does not stop it
  EXPECT_EQ(other.Update(theirs), RmStatus::Success);

  ASSERT_EQ(GetById(holder, 1, record, RecordLock::Single), RmStatus::Success);
  EXPECT_EQ(other.Delete(), RmStatus::RecordLocked);
  ASSERT_EQ(holder.Unlock(), RmStatus::Success);
  EXPECT_EQ(other.Delete(), RmStatus::Success);

  // The record is gone under the holder's position.
  EXPECT_EQ(holder.Update(record), RmStatus::RecordConflict);
}

TEST_P(SharingTest, BusyDatabaseIsAFileLock) {
  if (GetParam() != Backend::Sqlite) GTEST_SKIP() << "a SQLite lock taken from outside";
  DataFile file;
  ASSERT_EQ(file.Open(path_), RmStatus::Success);
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &raw), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(raw, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  std::string record = Sample{.code = "B1"}.Record();
  EXPECT_EQ(file.Insert(record), RmStatus::FileLocked);
  std::string key;
  EXPECT_EQ(file.GetFirst(0, key, record), RmStatus::FileLocked);
  ASSERT_EQ(sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(raw);
  record = Sample{.code = "B1"}.Record();
  EXPECT_EQ(file.Insert(record), RmStatus::Success);
  EXPECT_EQ(AutoIncOf(record), 4u);
}

// On a database drive the open lock of the file stands for the hold.
TEST_P(SharingTest, OpenFileCannotBeDeleted) {
  TempDir dir;
  Registry registry(dir / "registry.reg");
  std::string dosPath;
  if (GetParam() == Backend::Postgres) {
    MapDrive(registry, "M:", home_.Uri());
    dosPath = "M:" + ParseDatabaseLocator(path_).value().path;
  }
  DosFs fs(&registry);
  if (dosPath.empty()) dosPath = fs.ToDos(path_).value();
  const bool sqlite = GetParam() == Backend::Sqlite;
  {
    DataFile file;
    ASSERT_EQ(file.Open(path_), RmStatus::Success);
    if (sqlite) {
      EXPECT_TRUE(FileHold::IsHeld(path_));
    }
    EXPECT_EQ(fs.DeleteFile(dosPath).message, fsmsg::kInUse);
    EXPECT_EQ(fs.MoveFile(dosPath, dosPath + "X").message, fsmsg::kInUse);
    DataFile second;
    ASSERT_EQ(second.Open(path_), RmStatus::Success);
    ASSERT_EQ(second.Close(), RmStatus::Success);
    EXPECT_EQ(fs.DeleteFile(dosPath).message, fsmsg::kInUse) << "still open through the first";
    if (sqlite) {
      EXPECT_TRUE(FileHold::IsHeld(path_)) << "still open through the first handle";
    }
  }
  if (sqlite) {
    EXPECT_FALSE(FileHold::IsHeld(path_));
  }
  EXPECT_EQ(fs.DeleteFile(dosPath).message, "");
  EXPECT_FALSE(fs.FileExists(dosPath));
}

INSTANTIATE_TEST_SUITE_P(Stores, SharingTest, StoreValues, BackendName);

}  // namespace
}  // namespace upfold::test
