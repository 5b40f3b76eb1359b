// Transactions on a data file: the handle sees its own changes, End makes them durable
// together, and Abort, Close or a kill before End leave the file as it was at Begin.

#include <gtest/gtest.h>

#include <vector>

#include "RecmanSupport.h"
#include "recman/DataFile.h"
#include "support/TempDir.h"

namespace upfold::test {
namespace {

class TransactionTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_EQ(DataFile::Create(path_, SampleSpec()), RmStatus::Success);
    ASSERT_EQ(file_.Open(path_), RmStatus::Success);
  }

  // Inserts a record named `name` (number n, code unique per n) and returns its number.
  static std::uint32_t Add(DataFile& file, const std::string& name, int n) {
    std::string record =
        Sample{.name = name, .number = n, .code = LittleEndian(static_cast<std::uint32_t>(n), 2)}
            .Record();
    EXPECT_EQ(file.Insert(record), RmStatus::Success);
    return AutoIncOf(record);
  }

  static std::uint64_t Count(DataFile& file) {
    std::uint64_t count = 0;
    EXPECT_EQ(file.RecordCount(count), RmStatus::Success);
    return count;
  }

  static RmStatus Find(DataFile& file, std::uint32_t id, std::string& record) {
    std::string key = LittleEndian(id, 4);
    return file.GetEqual(0, key, record);
  }

  std::string path_ = home_ / "tx.dat";
  DataFile file_;
};

TEST_P(TransactionTest, OperationsOutOfOrderGiveTheirStatus) {
  DataFile closed;
  EXPECT_EQ(closed.BeginTransaction(), RmStatus::FileNotOpen);
  EXPECT_EQ(closed.EndTransaction(), RmStatus::FileNotOpen);
  EXPECT_EQ(closed.AbortTransaction(), RmStatus::FileNotOpen);

  EXPECT_EQ(file_.EndTransaction(), RmStatus::NoTransaction);
  EXPECT_EQ(file_.AbortTransaction(), RmStatus::NoTransaction);
  ASSERT_EQ(file_.BeginTransaction(), RmStatus::Success);
  EXPECT_TRUE(file_.InTransaction());
  EXPECT_EQ(file_.BeginTransaction(), RmStatus::TransactionActive);
  Add(file_, "A", 1);
  EXPECT_EQ(file_.EndTransaction(), RmStatus::Success);
  EXPECT_FALSE(file_.InTransaction());
  EXPECT_EQ(file_.EndTransaction(), RmStatus::NoTransaction);
  EXPECT_EQ(Count(file_), 1u);
}

TEST_P(TransactionTest, OwnChangesVisibleInsideOthersSeeThemOnlyAfterEnd) {
  DataFile other;
  ASSERT_EQ(other.Open(path_), RmStatus::Success);
  ASSERT_EQ(file_.BeginTransaction(), RmStatus::Success);
  const std::uint32_t first = Add(file_, "FIRST", 1);
  const std::uint32_t second = Add(file_, "SECOND", 2);
  EXPECT_EQ(second, first + 1) << "auto-increment inside a transaction counts its own records";

  std::string record;
  ASSERT_EQ(Find(file_, first, record), RmStatus::Success);
  EXPECT_EQ(NameOf(record), "FIRST ");
  std::string key;
  ASSERT_EQ(file_.GetNext(0, key, record), RmStatus::Success);
  EXPECT_EQ(NameOf(record), "SECOND");
  EXPECT_EQ(Count(file_), 2u);

  EXPECT_EQ(Find(other, first, record), RmStatus::KeyNotFound);
  EXPECT_EQ(Count(other), 0u);
  std::string blocked = Sample{.code = "ZZ"}.Record();
  EXPECT_EQ(other.Insert(blocked), RmStatus::FileLocked) << "a writer waits for the transaction";

  ASSERT_EQ(file_.EndTransaction(), RmStatus::Success);
  EXPECT_EQ(Count(other), 2u);
  ASSERT_EQ(Find(other, second, record), RmStatus::Success);
  EXPECT_EQ(NameOf(record), "SECOND");
}

TEST_P(TransactionTest, AbortAndCloseDropInsertsUpdatesAndDeletes) {
  const std::uint32_t kept = Add(file_, "KEPT", 1);
  const std::uint32_t doomed = Add(file_, "DOOMED", 2);
  Add(file_, "TOP", 5);  // keeps the highest number while DOOMED is deleted
  for (const bool byClose : {false, true}) {
    SCOPED_TRACE(byClose ? "Close" : "Abort");
    ASSERT_EQ(file_.BeginTransaction(), RmStatus::Success);
    std::string record;
    ASSERT_EQ(Find(file_, kept, record), RmStatus::Success);
    std::string changed = record;
    changed.replace(4, 6, "EDITED");
    ASSERT_EQ(file_.Update(changed), RmStatus::Success);
    ASSERT_EQ(Find(file_, doomed, record), RmStatus::Success);
    ASSERT_EQ(file_.Delete(), RmStatus::Success);
    const std::uint32_t added = Add(file_, "ADDED", 3);
    EXPECT_EQ(Count(file_), 3u);

    if (byClose) {
      ASSERT_EQ(file_.Close(), RmStatus::Success);
      ASSERT_EQ(file_.Open(path_), RmStatus::Success);
    } else {
      ASSERT_EQ(file_.AbortTransaction(), RmStatus::Success);
    }
    EXPECT_FALSE(file_.InTransaction());
    ASSERT_EQ(Find(file_, kept, record), RmStatus::Success);
    EXPECT_EQ(NameOf(record), "KEPT  ");
    EXPECT_EQ(Find(file_, doomed, record), RmStatus::Success);
    EXPECT_EQ(Find(file_, added, record), RmStatus::KeyNotFound);
    EXPECT_EQ(Count(file_), 3u);
    // Outside a transaction every call is durable again on its own.
    const std::uint32_t later = Add(file_, "LATER", 4);
    EXPECT_EQ(later, added) << "the dropped record's number is free again";
    ASSERT_EQ(Find(file_, later, record), RmStatus::Success);
    ASSERT_EQ(file_.Delete(), RmStatus::Success);
  }
}

TEST_P(TransactionTest, FailedInsertInsideKeepsTheTransactionsOtherChanges) {
  ASSERT_EQ(file_.BeginTransaction(), RmStatus::Success);
  Add(file_, "ONE", 1);
  std::string duplicate = Sample{.number = 1, .code = LittleEndian(1, 2)}.Record();
  EXPECT_EQ(file_.Insert(duplicate), RmStatus::DuplicateKey);
  Add(file_, "TWO", 2);
  ASSERT_EQ(file_.EndTransaction(), RmStatus::Success);
  ASSERT_EQ(file_.Close(), RmStatus::Success);
  ASSERT_EQ(file_.Open(path_), RmStatus::Success);
  EXPECT_EQ(Count(file_), 2u);
}

// A child commits one transaction, then changes the file in a second one large enough to spill
// pages into the file itself, and is killed before ending it.
// The count a store keeps follows every write that adds or removes a record, and none that is
// refused, inside a transaction and outside one: always the number of records read.
TEST_P(TransactionTest, RecordCountFollowsEveryWriteInsideAndOutside) {
  DataFile other;
  ASSERT_EQ(other.Open(path_), RmStatus::Success);
  const auto records = [](DataFile& file) {
    std::vector<std::string> all;
    const RmStatus st = file.GetMany(GetOp::First, 0, 1000, all);
    EXPECT_TRUE(st == RmStatus::Success || st == RmStatus::EndOfFile);
    return static_cast<std::uint64_t>(all.size());
  };
  const auto expectCounts = [&](const char* when) {
    SCOPED_TRACE(when);
    EXPECT_EQ(Count(file_), records(file_));
    EXPECT_EQ(Count(other), records(other));
  };
  // Numbered by the caller, so that the write is a single statement of its own.
  std::string numbered = Sample{.autoInc = 50, .name = "N", .code = "NN"}.Record();
  std::string again = numbered;

  Add(file_, "ONE", 1);
  ASSERT_EQ(file_.Insert(numbered), RmStatus::Success);
  expectCounts("inserted");
  EXPECT_EQ(file_.Insert(again), RmStatus::DuplicateKey);
  expectCounts("a duplicate refused");
  ASSERT_EQ(file_.Delete(), RmStatus::Success);
  expectCounts("deleted");

  ASSERT_EQ(file_.BeginTransaction(), RmStatus::Success);
  Add(file_, "TWO", 2);
  Add(file_, "THREE", 3);
  EXPECT_EQ(file_.Insert(again), RmStatus::Success);
  EXPECT_EQ(file_.Insert(again), RmStatus::DuplicateKey);
  ASSERT_EQ(file_.Delete(), RmStatus::Success);
  EXPECT_EQ(Count(file_), 3u) << "the transaction's own";
  EXPECT_EQ(Count(other), 1u) << "not yet ended";
  ASSERT_EQ(file_.AbortTransaction(), RmStatus::Success);
  expectCounts("aborted");

  ASSERT_EQ(file_.BeginTransaction(), RmStatus::Success);
  Add(file_, "FOUR", 4);
  Add(file_, "FIVE", 5);
  ASSERT_EQ(file_.Delete(), RmStatus::Success);
  ASSERT_EQ(file_.EndTransaction(), RmStatus::Success);
  expectCounts("ended");
  EXPECT_EQ(Count(other), 2u);
}

TEST_P(TransactionTest, KillInsideATransactionKeepsOnlyWhatEnded) {
  ASSERT_EQ(file_.Close(), RmStatus::Success);
  constexpr int kCommitted = 20;
  constexpr int kKilled = 40000;
  Child child([&](int in, int out) {
    DataFile file;
    if (file.Open(path_) != RmStatus::Success) return 1;
    if (file.BeginTransaction() != RmStatus::Success) return 2;
    for (int i = 0; i < kCommitted; ++i) Add(file, "DONE", i);
    if (file.EndTransaction() != RmStatus::Success) return 3;
    Child::Put(out, 'c');
    if (file.BeginTransaction() != RmStatus::Success) return 4;
    std::string record;
    if (Find(file, 1, record) != RmStatus::Success) return 5;
    record.replace(4, 6, "EDITED");
    if (file.Update(record) != RmStatus::Success) return 6;
    if (Find(file, 2, record) != RmStatus::Success || file.Delete() != RmStatus::Success) return 7;
    for (int i = kCommitted; i < kCommitted + kKilled; ++i) Add(file, "LOST", i);
    Child::Put(out, 't');
    Child::Take(in);  // waits for the kill
    return 0;
  });
  ASSERT_TRUE(child.Started());
  ASSERT_EQ(child.Receive(), 'c');
  ASSERT_EQ(child.Receive(), 't');
  child.Kill();
  child.Wait();

  ASSERT_EQ(file_.Open(path_), RmStatus::Success);
  EXPECT_EQ(Count(file_), static_cast<std::uint64_t>(kCommitted));
  std::string record;
  ASSERT_EQ(Find(file_, 1, record), RmStatus::Success);
  EXPECT_EQ(NameOf(record), "DONE  ");
  EXPECT_EQ(Find(file_, 2, record), RmStatus::Success);
  std::string key;
  ASSERT_EQ(file_.GetLast(0, key, record), RmStatus::Success);
  EXPECT_EQ(AutoIncOf(record), static_cast<std::uint32_t>(kCommitted));
  // The file takes new work normally after the recovery.
  EXPECT_EQ(Add(file_, "NEXT", kCommitted), static_cast<std::uint32_t>(kCommitted + 1));
}

// Without the unique code key every insert with a new auto-increment value cannot meet a
// duplicate, which a store may send on without waiting: ids, places and changes stay as for
// any insert, also mixed with an insert that brings its own number.
TEST_P(TransactionTest, InsertsThatCannotMeetADuplicateKeepTheirOrderAndPlace) {
  FileSpec fileSpec = SampleSpec();
  fileSpec.keys.pop_back();
  const std::string path = home_ / "fresh.dat";
  ASSERT_EQ(DataFile::Create(path, fileSpec), RmStatus::Success);
  DataFile file;
  DataFile other;
  ASSERT_EQ(file.Open(path), RmStatus::Success);
  ASSERT_EQ(other.Open(path), RmStatus::Success);

  ASSERT_EQ(file.BeginTransaction(), RmStatus::Success);
  std::vector<std::uint32_t> numbers;
  for (std::uint32_t autoInc : {0u, 0u, 100u, 0u}) {
    std::string record = Sample{.autoInc = autoInc, .name = "SAME"}.Record();
    ASSERT_EQ(file.Insert(record), RmStatus::Success);
    numbers.push_back(AutoIncOf(record));
  }
  EXPECT_EQ(numbers, (std::vector<std::uint32_t>{1, 2, 100, 101}));
  // The last insert is current: a change goes to it.
  std::string changed = Sample{.autoInc = 101, .name = "SAME", .number = 7}.Record();
  ASSERT_EQ(file.Update(changed), RmStatus::Success);
  EXPECT_EQ(Count(file), 4u);
  EXPECT_EQ(Count(other), 0u) << "not yet committed";

  const auto inOrder = [](DataFile& f) {
    std::vector<std::uint32_t> seen;
    std::string key = "SAME  ";
    std::string record;
    for (RmStatus st = f.GetEqual(1, key, record); st == RmStatus::Success;
         st = f.GetNext(1, key, record))
      seen.push_back(AutoIncOf(record));
    return seen;
  };
  EXPECT_EQ(inOrder(file), numbers) << "duplicates in insertion order";
  ASSERT_EQ(file.EndTransaction(), RmStatus::Success);
  EXPECT_EQ(inOrder(other), numbers);
  std::string record;
  std::string key = LittleEndian(101, 4);
  ASSERT_EQ(other.GetEqual(0, key, record), RmStatus::Success);
  EXPECT_EQ(record, changed);

  ASSERT_EQ(file.BeginTransaction(), RmStatus::Success);
  EXPECT_EQ(Add(file, "SAME", 0), 102u);
  ASSERT_EQ(file.AbortTransaction(), RmStatus::Success);
  EXPECT_EQ(inOrder(other), numbers);
  EXPECT_GT(Add(file, "SAME", 0), 101u) << "numbers go on growing";
}

INSTANTIATE_TEST_SUITE_P(Stores, TransactionTest, StoreValues, BackendName);

}  // namespace
}  // namespace upfold::test
