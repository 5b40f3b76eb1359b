// Records by their place in a key's order: the way a viewer jumps into a large file.

#include <gtest/gtest.h>

#include "RecmanSupport.h"
#include "recman/DataFile.h"
#include "support/TempDir.h"

namespace upfold::test {
namespace {

class PlaceTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_EQ(DataFile::Create(path_, SampleSpec()), RmStatus::Success);
    ASSERT_EQ(file_.Open(path_), RmStatus::Success);
    // Key 1 (case-insensitive, duplicates in insertion order): brown(4) Jones(2) smith(1)
    // SMITH(3) Smith(5).
    for (const char* name : {"smith", "Jones", "SMITH", "brown", "Smith"}) {
      std::string record = Sample{.name = name, .code = std::string(1, name[0]) + name[1]}.Record();
      ASSERT_EQ(file_.Insert(record), RmStatus::Success);
    }
  }

  std::string path_ = home_ / "sample.dat";
  DataFile file_;
};

TEST_P(PlaceTest, EachPlaceFromEitherEndAndTheWayOnFromIt) {
  const std::uint32_t order[] = {4, 2, 1, 3, 5};
  std::string key;
  std::string record;
  for (std::uint64_t place = 0; place < 5; ++place) {
    ASSERT_EQ(file_.GetByPlace(1, place, false, key, record), RmStatus::Success) << place;
    EXPECT_EQ(AutoIncOf(record), order[place]) << place;
    std::uint64_t back = 99;
    ASSERT_EQ(file_.PlaceOfCurrent(1, back), RmStatus::Success);
    EXPECT_EQ(back, place);
    ASSERT_EQ(file_.GetByPlace(1, place, true, key, record), RmStatus::Success) << place;
    EXPECT_EQ(AutoIncOf(record), order[4 - place]) << place;
  }
  // The record found is current: Next goes on along the key, among duplicates too.
  ASSERT_EQ(file_.GetByPlace(1, 2, false, key, record), RmStatus::Success);
  ASSERT_EQ(file_.GetNext(1, key, record), RmStatus::Success);
  EXPECT_EQ(AutoIncOf(record), 3u);
  // Places on another key count in that key's order.
  std::uint64_t place = 99;
  ASSERT_EQ(file_.PlaceOfCurrent(0, place), RmStatus::Success);
  EXPECT_EQ(place, 2u);

  // Past the end nothing moves.
  EXPECT_EQ(file_.GetByPlace(1, 5, false, key, record), RmStatus::EndOfFile);
  EXPECT_EQ(file_.GetByPlace(1, 5, true, key, record), RmStatus::EndOfFile);
  ASSERT_EQ(file_.PlaceOfCurrent(1, place), RmStatus::Success);
  EXPECT_EQ(place, 3u);
  EXPECT_EQ(file_.GetByPlace(9, 0, false, key, record), RmStatus::InvalidKeyNumber);
}

TEST_P(PlaceTest, NoPlaceWithoutACurrentRecord) {
  DataFile other;
  ASSERT_EQ(other.Open(path_), RmStatus::Success);
  std::uint64_t place = 0;
  EXPECT_EQ(other.PlaceOfCurrent(1, place), RmStatus::InvalidPositioning);
  // A current record deleted meanwhile by another handle has no place either.
  std::string key;
  std::string record;
  ASSERT_EQ(other.GetByPlace(1, 0, false, key, record), RmStatus::Success);
  ASSERT_EQ(file_.GetByPlace(1, 0, false, key, record), RmStatus::Success);
  ASSERT_EQ(file_.Delete(), RmStatus::Success);
  EXPECT_EQ(other.PlaceOfCurrent(1, place), RmStatus::InvalidPositioning);
}

INSTANTIATE_TEST_SUITE_P(Stores, PlaceTest, StoreValues, BackendName);

}  // namespace
}  // namespace upfold::test
