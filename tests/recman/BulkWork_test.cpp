// Bulk work: GetMany reads runs along a key path exactly as Get Next would, and Insert within a
// transaction and InsertMany number records as Insert does one at a time.

#include <gtest/gtest.h>

#include <vector>

#include "RecmanSupport.h"
#include "recman/DataFile.h"
#include "support/TempDir.h"

namespace upfold::test {
namespace {

class BulkWorkTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_EQ(DataFile::Create(path_, SampleSpec()), RmStatus::Success);
    ASSERT_EQ(file_.Open(path_), RmStatus::Success);
  }

  // Records named so that key 1 (with duplicates) orders them otherwise than insertion does.
  void Fill(int count) {
    for (int n = 0; n < count; ++n) {
      std::string record = Sample{.name = std::string(1, static_cast<char>('A' + (n * 7) % 5)),
                                  .number = n,
                                  .code = LittleEndian(static_cast<std::uint32_t>(n), 2)}
                               .Record();
      ASSERT_EQ(file_.Insert(record), RmStatus::Success);
    }
  }

  // Every record along the key, one Get at a time.
  std::vector<std::string> OneByOne(int key) {
    std::vector<std::string> records;
    std::string keyBuffer, record;
    for (RmStatus st = file_.GetFirst(key, keyBuffer, record); st == RmStatus::Success;
         st = file_.GetNext(key, keyBuffer, record))
      records.push_back(record);
    return records;
  }

  // Every record along the key in runs of `most`.
  std::vector<std::string> InRuns(int key, std::size_t most) {
    std::vector<std::string> all, run;
    RmStatus st = RmStatus::Success;
    for (GetOp op = GetOp::First; (st = file_.GetMany(op, key, most, run)) == RmStatus::Success;
         op = GetOp::Next) {
      EXPECT_LE(run.size(), most);
      all.insert(all.end(), run.begin(), run.end());
    }
    EXPECT_EQ(st, RmStatus::EndOfFile);
    EXPECT_TRUE(run.empty());
    return all;
  }

  std::string path_ = home_ / "bulk.dat";
  DataFile file_;
};

TEST_P(BulkWorkTest, RunsReadWhatGetNextReadsWhateverTheirLength) {
  Fill(23);
  for (int key : {0, 1, 5}) {
    const std::vector<std::string> expected = OneByOne(key);
    ASSERT_EQ(expected.size(), 23u);
    for (std::size_t most : {1u, 4u, 5u, 23u, 100u}) {
      SCOPED_TRACE("key " + std::to_string(key) + ", runs of " + std::to_string(most));
      EXPECT_EQ(InRuns(key, most), expected);
    }
  }
}

TEST_P(BulkWorkTest, ARunLeavesItsLastRecordCurrentForEveryOtherCall) {
  Fill(12);
  const std::vector<std::string> byName = OneByOne(1);
  std::vector<std::string> run;
  ASSERT_EQ(file_.GetMany(GetOp::First, 1, 5, run), RmStatus::Success);
  ASSERT_EQ(run, std::vector<std::string>(byName.begin(), byName.begin() + 5));
  EXPECT_EQ(file_.CurrentKey(), 1);
  EXPECT_EQ(file_.CurrentRecord(), AutoIncOf(run.back()));

  // Get Next goes on after it; a run along another key starts from it in that key's order.
  std::string key, record;
  ASSERT_EQ(file_.GetNext(1, key, record), RmStatus::Success);
  EXPECT_EQ(record, byName[5]);
  ASSERT_EQ(file_.GetMany(GetOp::Next, 0, 3, run), RmStatus::Success);
  ASSERT_EQ(run.size(), 3u);
  EXPECT_EQ(AutoIncOf(run[0]), AutoIncOf(byName[5]) + 1);
  // And Update acts on the run's last record.
  std::string last = run.back();
  last.replace(4, 6, "LAST  ");
  ASSERT_EQ(file_.Update(last), RmStatus::Success);
  EXPECT_EQ(NameOf(OneByOne(1).back()), "LAST  ");
}

TEST_P(BulkWorkTest, RefusedRunsGiveTheirStatusAndLeaveThePosition) {
  std::vector<std::string> run{"kept"};
  DataFile closed;
  EXPECT_EQ(closed.GetMany(GetOp::First, 0, 5, run), RmStatus::FileNotOpen);
  EXPECT_EQ(file_.GetMany(GetOp::First, 0, 5, run), RmStatus::EndOfFile) << "empty file";
  EXPECT_TRUE(run.empty());
  EXPECT_EQ(file_.GetMany(GetOp::Next, 0, 5, run), RmStatus::InvalidPositioning);
  Fill(3);
  EXPECT_EQ(file_.GetMany(GetOp::First, 9, 5, run), RmStatus::InvalidKeyNumber);
  EXPECT_EQ(file_.GetMany(GetOp::Last, 0, 5, run), RmStatus::InvalidOperation);
  EXPECT_EQ(file_.GetMany(GetOp::First, 0, 0, run), RmStatus::InvalidOperation);
  ASSERT_EQ(file_.GetMany(GetOp::First, 0, 5, run), RmStatus::Success);
  EXPECT_EQ(run.size(), 3u);
  EXPECT_EQ(file_.GetMany(GetOp::Next, 0, 5, run), RmStatus::EndOfFile);
  EXPECT_EQ(file_.CurrentRecord(), 3) << "the end leaves the last record current";
}

TEST_P(BulkWorkTest, RunsOfHeldReadsKeepWritersOutOnlyUntilTheStretchEnds) {
  Fill(6);
  DataFile other;
  ASSERT_EQ(other.Open(path_), RmStatus::Success);
  file_.HoldReads(true);
  std::vector<std::string> run;
  ASSERT_EQ(file_.GetMany(GetOp::First, 1, 2, run), RmStatus::Success);
  std::string record = Sample{.name = "NEW", .code = "ZZ"}.Record();
  EXPECT_EQ(other.Insert(record), RmStatus::FileLocked);
  file_.EndReadStretch();
  EXPECT_EQ(other.Insert(record), RmStatus::Success);
  // The next run reads on from the same place and sees the new record in its turn.
  std::size_t rest = 0;
  while (file_.GetMany(GetOp::Next, 1, 2, run) == RmStatus::Success) rest += run.size();
  EXPECT_EQ(rest, 5u);
}

TEST_P(BulkWorkTest, InsertsInATransactionAreNumberedAsOneByOne) {
  Fill(2);  // numbers 1 and 2, committed
  ASSERT_EQ(file_.BeginTransaction(), RmStatus::Success);
  std::vector<std::uint32_t> numbers;
  const auto add = [&](std::uint32_t given, const char* code) {
    std::string record = Sample{.autoInc = given, .code = code}.Record();
    const RmStatus st = file_.Insert(record);
    numbers.push_back(st == RmStatus::Success ? AutoIncOf(record) : 0);
    return st;
  };
  ASSERT_EQ(add(0, "t1"), RmStatus::Success);
  ASSERT_EQ(add(10, "t2"), RmStatus::Success);  // a number given goes before those assigned
  ASSERT_EQ(add(0, "t3"), RmStatus::Success);
  EXPECT_EQ(add(0, "t3"), RmStatus::DuplicateKey);  // refused: its number stays free
  ASSERT_EQ(add(0, "t4"), RmStatus::Success);
  // Deleting the highest frees its number, as outside a transaction.
  std::string key = LittleEndian(12, 4), record;
  ASSERT_EQ(file_.GetEqual(0, key, record), RmStatus::Success);
  ASSERT_EQ(file_.Delete(), RmStatus::Success);
  ASSERT_EQ(add(0, "t5"), RmStatus::Success);
  ASSERT_EQ(file_.EndTransaction(), RmStatus::Success);
  EXPECT_EQ(numbers, (std::vector<std::uint32_t>{3, 10, 11, 0, 12, 12}));

  // What the transaction left is where the next one starts.
  ASSERT_EQ(file_.BeginTransaction(), RmStatus::Success);
  ASSERT_EQ(add(0, "u1"), RmStatus::Success);
  ASSERT_EQ(file_.AbortTransaction(), RmStatus::Success);
  ASSERT_EQ(add(0, "u2"), RmStatus::Success);
  EXPECT_EQ(numbers.back(), 13u);
  EXPECT_EQ(numbers[numbers.size() - 2], 13u) << "the aborted number is free again";
}

TEST_P(BulkWorkTest, InsertManyWritesWhatInsertWouldAndRefusesRecordByRecord) {
  Fill(2);  // numbers 1 and 2
  // More than one statement's and one round trip's worth, with a refusal among them.
  constexpr int kCount = 300;
  std::vector<std::string> records;
  for (int n = 0; n < kCount; ++n)
    records.push_back(Sample{.number = 100 + n, .code = "mm"}.Record());
  records[10] = Sample{.autoInc = 500, .number = 110, .code = "mm"}.Record();  // its own number
  records[30] = records[29];  // key 5 as the record before: refused
  records[40].pop_back();     // too short
  const std::vector<std::string> given = records;
  std::vector<RmStatus> statuses;
  ASSERT_EQ(file_.InsertMany(records, statuses), RmStatus::Success);

  std::vector<RmStatus> expected(kCount, RmStatus::Success);
  expected[30] = RmStatus::DuplicateKey;
  expected[40] = RmStatus::DataBufferTooShort;
  EXPECT_EQ(statuses, expected);
  EXPECT_EQ(records[30], given[30]);  // a refused record is handed back as it was
  EXPECT_EQ(records[40], given[40]);
  // Numbered on from the file's highest and from a number given, as one Insert after the other;
  // the number the refused record was given goes to no other.
  std::vector<std::uint32_t> numbers, wanted;
  for (int n = 0; n < kCount; ++n) {
    numbers.push_back(statuses[n] == RmStatus::Success ? AutoIncOf(records[n]) : 0);
    wanted.push_back(n < 10               ? 3 + n
                     : n == 10            ? 500
                     : n == 30 || n == 40 ? 0
                     : n < 40             ? 490 + n
                                          : 489 + n);
  }
  EXPECT_EQ(numbers, wanted);

  // Committed on return, each record as handed back; the last one is current.
  DataFile other;
  ASSERT_EQ(other.Open(path_), RmStatus::Success);
  std::vector<std::string> inFile;
  std::string key, record;
  for (RmStatus st = other.GetFirst(0, key, record); st == RmStatus::Success;
       st = other.GetNext(0, key, record))
    inFile.push_back(record);
  std::vector<std::string> inserted;
  for (int n = 0; n < kCount; ++n)
    if (statuses[n] == RmStatus::Success) inserted.push_back(records[n]);
  ASSERT_EQ(inFile.size(), 2 + inserted.size());
  EXPECT_EQ(std::vector<std::string>(inFile.begin() + 2, inFile.end()), inserted);
  EXPECT_EQ(file_.GetNext(0, key, record), RmStatus::EndOfFile);
  EXPECT_EQ(file_.GetPrevious(0, key, record), RmStatus::Success);
  EXPECT_EQ(record, records[kCount - 2]);
}

TEST_P(BulkWorkTest, InsertManyGoesWithTheTransactionItIsGiven) {
  Fill(2);
  const auto batch = [](const char* code) {
    std::vector<std::string> records;
    for (int n = 0; n < 30; ++n) records.push_back(Sample{.number = n, .code = code}.Record());
    return records;
  };
  DataFile other;
  ASSERT_EQ(other.Open(path_), RmStatus::Success);
  std::vector<RmStatus> statuses;
  ASSERT_EQ(file_.BeginTransaction(), RmStatus::Success);
  std::vector<std::string> ours = batch("oo");
  ASSERT_EQ(file_.InsertMany(ours, statuses), RmStatus::Success);
  EXPECT_EQ(AutoIncOf(ours[29]), 32u);
  // Another handle's InsertMany waits for the transaction briefly, then writes nothing.
  std::vector<std::string> theirs = batch("tt");
  const std::vector<std::string> before = theirs;
  EXPECT_EQ(other.InsertMany(theirs, statuses), RmStatus::FileLocked);
  EXPECT_EQ(theirs, before);
  // An Insert after it in the same transaction is numbered on from it; all go with the abort.
  std::string one = Sample{.code = "o1"}.Record();
  ASSERT_EQ(file_.Insert(one), RmStatus::Success);
  EXPECT_EQ(AutoIncOf(one), 33u);
  ASSERT_EQ(file_.AbortTransaction(), RmStatus::Success);
  std::uint64_t count = 0;
  ASSERT_EQ(other.RecordCount(count), RmStatus::Success);
  EXPECT_EQ(count, 2u);

  ASSERT_EQ(other.InsertMany(theirs, statuses), RmStatus::Success);
  EXPECT_EQ(AutoIncOf(theirs[0]), 3u);
  ASSERT_EQ(file_.RecordCount(count), RmStatus::Success);
  EXPECT_EQ(count, 32u);
}

INSTANTIATE_TEST_SUITE_P(Stores, BulkWorkTest, StoreValues, BackendName);

}  // namespace
}  // namespace upfold::test
