// Kept reads: a handle that keeps its reads answers Gets from memory while reads are held, but
// always as the file stands: a write committed by another handle between two stretches, or by
// the handle itself, is read again.

#include <gtest/gtest.h>

#include <vector>

#include "RecmanSupport.h"
#include "recman/DataFile.h"

namespace upfold::test {
namespace {

class KeptReadsTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_EQ(DataFile::Create(path_, SampleSpec()), RmStatus::Success);
    for (DataFile* f : {&kept_, &plain_, &writer_}) ASSERT_EQ(f->Open(path_), RmStatus::Success);
    // Duplicates of a name, out of key order, so that insertion order shows.
    const Sample samples[] = {
        {.name = "DELTA", .number = 4, .code = "D1"}, {.name = "beta", .number = 2, .code = "B1"},
        {.name = "ALPHA", .number = 1, .code = "A1"}, {.name = "Beta", .number = 3, .code = "B2"},
        {.name = "BETA", .number = 2, .code = "B3"},  {.name = "GAMMA", .number = 5, .code = "G1"},
    };
    for (const Sample& s : samples) {
      std::string record = s.Record();
      ASSERT_EQ(writer_.Insert(record), RmStatus::Success);
    }
    kept_.HoldReads(true);
    kept_.CacheReads(true);
    plain_.HoldReads(true);
  }

  // Lets the writer in: neither reader may hold a stretch while it commits.
  void EndStretches() {
    kept_.EndReadStretch();
    plain_.EndReadStretch();
  }

  RmStatus GetCode(DataFile& file, const std::string& code, std::string& record) {
    std::string key = code + LittleEndian(0, 2);
    std::string found;
    // Code + number is unique: the nearest record tells whether the code is there.
    const RmStatus st = file.Get(GetOp::GreaterOrEqual, 5, key, found);
    if (st == RmStatus::EndOfFile) return RmStatus::KeyNotFound;
    if (st != RmStatus::Success) return st;
    record = found;
    return found.substr(19, 2) == code ? RmStatus::Success : RmStatus::KeyNotFound;
  }

  std::string path_ = home_ / "kept.dat";
  DataFile kept_;
  DataFile plain_;
  DataFile writer_;
};

struct Step {
  GetOp op;
  int key;
  std::string value;  // the key buffer for keyed ops
};

// Every Get of the steps, on both readers: status, key and record must agree.
void ExpectSameAnswers(DataFile& kept, DataFile& plain, const std::vector<Step>& steps,
                       const char* pass) {
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const Step& step = steps[i];
    std::string keptKey = step.value, plainKey = step.value, keptRecord, plainRecord;
    const RmStatus keptStatus = kept.Get(step.op, step.key, keptKey, keptRecord);
    const RmStatus plainStatus = plain.Get(step.op, step.key, plainKey, plainRecord);
    SCOPED_TRACE(std::string(pass) + ", step " + std::to_string(i));
    EXPECT_EQ(keptStatus, plainStatus);
    if (keptStatus == RmStatus::Success && plainStatus == RmStatus::Success) {
      EXPECT_EQ(keptKey, plainKey);
      EXPECT_EQ(keptRecord, plainRecord);
      EXPECT_EQ(kept.CurrentRecord(), plain.CurrentRecord());
    }
  }
}

TEST_P(KeptReadsTest, EveryGetAnswersAsTheFileDoesBeforeAndAfterAChange) {
  const std::string number2 = LittleEndian(2, 2);
  const std::vector<Step> steps = {
      {GetOp::Equal, 1, "BETA  "},
      {GetOp::Next, 1, ""},
      {GetOp::Next, 1, ""},
      {GetOp::Next, 1, ""},
      {GetOp::Previous, 1, ""},
      {GetOp::Equal, 1, "beta  "},
      {GetOp::Previous, 1, ""},
      {GetOp::Previous, 1, ""},
      {GetOp::GreaterOrEqual, 1, "B     "},
      {GetOp::Greater, 1, "BETA  "},
      {GetOp::LessOrEqual, 1, "BETA  "},
      {GetOp::Next, 1, ""},
      {GetOp::Less, 1, "BETA  "},
      {GetOp::Less, 1, "ALPHA "},
      {GetOp::Greater, 1, "ZZZZZZ"},
      {GetOp::Equal, 1, "OMEGA "},
      {GetOp::Equal, 2, number2},
      {GetOp::Next, 2, ""},
      {GetOp::Next, 1, ""},
      {GetOp::Previous, 2, ""},
      {GetOp::First, 5, ""},
      {GetOp::Next, 5, ""},
      {GetOp::Last, 5, ""},
      {GetOp::Previous, 5, ""},
      {GetOp::Last, 0, ""},
      {GetOp::Next, 0, ""},
  };
  ExpectSameAnswers(kept_, plain_, steps, "as made");

  // Another handle adds a duplicate, changes a name and deletes a record.
  EndStretches();
  std::string record = Sample{.name = "BETA", .number = 9, .code = "B4"}.Record();
  ASSERT_EQ(writer_.Insert(record), RmStatus::Success);
  std::string key = "ALPHA ";
  ASSERT_EQ(writer_.GetEqual(1, key, record), RmStatus::Success);
  record.replace(4, 6, "OMEGA ");
  ASSERT_EQ(writer_.Update(record), RmStatus::Success);
  key = "GAMMA ";
  ASSERT_EQ(writer_.GetEqual(1, key, record), RmStatus::Success);
  ASSERT_EQ(writer_.Delete(), RmStatus::Success);
  ExpectSameAnswers(kept_, plain_, steps, "changed");

  // And again, now that the kept reads go lookup by lookup.
  EndStretches();
  key = "DELTA ";
  ASSERT_EQ(writer_.GetEqual(1, key, record), RmStatus::Success);
  record.replace(4, 6, "EPSLON");
  ASSERT_EQ(writer_.Update(record), RmStatus::Success);
  ExpectSameAnswers(kept_, plain_, steps, "changed again");
  ExpectSameAnswers(kept_, plain_, steps, "read again");
}

TEST_P(KeptReadsTest, AChangeByAnotherHandleOrByTheHolderIsReadAgain) {
  std::string record;
  ASSERT_EQ(GetCode(kept_, "A1", record), RmStatus::Success);
  EXPECT_EQ(NameOf(record), "ALPHA ");
  EXPECT_EQ(GetCode(kept_, "Z1", record), RmStatus::KeyNotFound);

  // Committed between two stretches of the holder: the next stretch reads the file again.
  kept_.EndReadStretch();
  ASSERT_EQ(GetCode(writer_, "A1", record), RmStatus::Success);
  record.replace(4, 6, "CHANGE");
  ASSERT_EQ(writer_.Update(record), RmStatus::Success);
  std::string added = Sample{.name = "ZETA", .code = "Z1"}.Record();
  ASSERT_EQ(writer_.Insert(added), RmStatus::Success);
  ASSERT_EQ(GetCode(kept_, "A1", record), RmStatus::Success);
  EXPECT_EQ(NameOf(record), "CHANGE");
  EXPECT_EQ(GetCode(kept_, "Z1", record), RmStatus::Success);

  // The holder's own write, which leaves SQLite's change counter as it was for it.
  ASSERT_EQ(GetCode(kept_, "B1", record), RmStatus::Success);
  record.replace(4, 6, "MINE  ");
  ASSERT_EQ(kept_.Update(record), RmStatus::Success);
  ASSERT_EQ(GetCode(kept_, "B1", record), RmStatus::Success);
  EXPECT_EQ(NameOf(record), "MINE  ");
  ASSERT_EQ(kept_.Delete(), RmStatus::Success);
  EXPECT_EQ(GetCode(kept_, "B1", record), RmStatus::KeyNotFound);

  // Within one stretch nobody else can commit: what the holder reads stays as it read it.
  EXPECT_EQ(GetCode(kept_, "G1", record), RmStatus::Success);
  std::string other = Sample{.name = "LATE", .code = "L1"}.Record();
  EXPECT_EQ(writer_.Insert(other), RmStatus::FileLocked);
}

INSTANTIATE_TEST_SUITE_P(Stores, KeptReadsTest, StoreValues, BackendName);

}  // namespace
}  // namespace upfold::test
