/*
 * Exercises DataFile on both stores: creating files and checking definitions, reading along keys
 * with every get operation, inserting, updating and deleting, and the status each refusal gives.
 * DataFileTest creates and opens sample.dat from SampleSpec, GetTest adds five names that match
 * when case is ignored, and DataFileCreate only borrows the home folder. Records are told apart by
 * their auto-increment value, so each expected order is a list of those numbers. Gets set a
 * current record, and Next, Previous, Update and Delete all go on from it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "RecmanSupport.h"
#include "recman/DataFile.h"
#include "support/TempDir.h"

namespace upfold::test {
namespace {

class DataFileTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    // GTEST_SKIP in the base SetUp only returns from that function, so this check keeps a skipped
    // database run from creating files.
    if (IsSkipped()) return;
    ASSERT_EQ(DataFile::Create(path_, SampleSpec()), RmStatus::Success);
    ASSERT_EQ(file_.Open(path_), RmStatus::Success);
  }

  // Insert writes the assigned auto-increment value back into the buffer, which is why a value
  // read from the record after the insert is the one the file gave it.
  std::uint32_t Insert(const Sample& sample) {
    std::string record = sample.Record();
    EXPECT_EQ(file_.Insert(record), RmStatus::Success);
    return AutoIncOf(record);
  }

  // Auto-increment values of the records met walking the key from one end.
  std::vector<std::uint32_t> Walk(int key, bool forward) {
    std::vector<std::uint32_t> ids;
    std::string k;
    std::string record;
    // Goes on until the first status other than Success; any status other than EndOfFile then
    // fails the test.
    RmStatus st = file_.Get(forward ? GetOp::First : GetOp::Last, key, k, record);
    while (st == RmStatus::Success) {
      ids.push_back(AutoIncOf(record));
      st = file_.Get(forward ? GetOp::Next : GetOp::Previous, key, k, record);
    }
    EXPECT_EQ(st, RmStatus::EndOfFile);
    return ids;
  }

  std::string path_ = home_ / "sample.dat";
  DataFile file_;
};

TEST_P(DataFileTest, CreateStoresDefinitionsAndRefusesAnExistingFile) {
  FileStat stat;
  ASSERT_EQ(file_.Stat(stat), RmStatus::Success);
  // Stat hands back the definitions exactly as they were given to Create.
  EXPECT_EQ(stat.fileSpec, SampleSpec());
  EXPECT_EQ(stat.recordCount, 0u);

  Insert({.code = "A1"});
  Insert({.code = "A2"});
  ASSERT_EQ(file_.Stat(stat), RmStatus::Success);
  EXPECT_EQ(stat.recordCount, 2u);

  FileSpec other;
  other.recordLength = 4;
  other.keys = {{{{0, 4, KeyType::AutoInc, false}}, false}};
  // A different definition on an existing path is refused, and the record count of 2 shows the
  // existing file was left as it was.
  EXPECT_EQ(DataFile::Create(path_, other), RmStatus::FileExists);
  ASSERT_EQ(file_.Stat(stat), RmStatus::Success);
  EXPECT_EQ(stat.recordCount, 2u) << "the existing file was touched";
}

TEST_P(DataFileTest, CopyOfAnEmptyFileIsATemplateWithTheSameKeys) {
  // Only the SQLite store keeps a data file as a file that can be copied.
  if (GetParam() != Backend::Sqlite) GTEST_SKIP() << "templates are copied as files";
  // Closed before copying, so the copy is taken while no handle has the file open.
  ASSERT_EQ(file_.Close(), RmStatus::Success);
  TempDir dir;
  std::filesystem::copy_file(path_, dir / "template.dat");
  std::string copy = dir / "copy.dat";
  std::filesystem::copy_file(dir / "template.dat", copy);
  DataFile fromTemplate;
  ASSERT_EQ(fromTemplate.Open(copy), RmStatus::Success);
  EXPECT_EQ(fromTemplate.Definition(), SampleSpec());
  std::string record = Sample{.name = "copy"}.Record();
  EXPECT_EQ(fromTemplate.Insert(record), RmStatus::Success);
  // The copy holds no records, so its first auto-increment value is 1.
  EXPECT_EQ(AutoIncOf(record), 1u);
}

using DataFileCreate = StoreTest;

TEST_P(DataFileCreate, RefusesDefinitionsThatDoNotFitAndLeavesNoFile) {
  struct Case {
    const char* what;
    std::function<void(FileSpec&)> change;
    RmStatus expected;
  };
  const Case cases[] = {
      {"zero record length", [](FileSpec& s) { s.recordLength = 0; },
       RmStatus::InvalidRecordLength},
      {"no keys", [](FileSpec& s) { s.keys.clear(); }, RmStatus::InvalidKeyCount},
      {"key without segments", [](FileSpec& s) { s.keys[1].segments.clear(); },
       RmStatus::InvalidKeyLength},
      {"segment past the record", [](FileSpec& s) { s.keys[1].segments[0].offset = 16; },
       RmStatus::InvalidKeyPosition},
      {"integer of 3 bytes", [](FileSpec& s) { s.keys[2].segments[0].length = 3; },
       RmStatus::InvalidKeyLength},
      {"date of 2 bytes", [](FileSpec& s) { s.keys[4].segments[0].length = 2; },
       RmStatus::InvalidKeyLength},
      {"case-insensitive number", [](FileSpec& s) { s.keys[2].segments[0].caseInsensitive = true; },
       RmStatus::InvalidKeyFlags},
      {"auto-increment with duplicates", [](FileSpec& s) { s.keys[0].duplicates = true; },
       RmStatus::InvalidKeyFlags},
      {"auto-increment in a longer key",
       [](FileSpec& s) {
         s.keys[0].segments.push_back({4, 6, KeyType::String, false});
       },
       RmStatus::InvalidKeyFlags},
      {"unknown key type", [](FileSpec& s) { s.keys[1].segments[0].type = KeyType{2}; },
       RmStatus::InvalidKeyFlags},
  };
  // Each case changes one thing in SampleSpec. After the refusal, Open still gives FileNotFound,
  // so no file is left behind; the same bad.dat path can therefore be used for every case. For the
  // offset case, offset 16 plus length 6 ends at byte 22, past the 21-byte record.
  for (const Case& c : cases) {
    FileSpec fileSpec = SampleSpec();
    c.change(fileSpec);
    std::string path = home_ / "bad.dat";
    EXPECT_EQ(DataFile::Create(path, fileSpec), c.expected) << c.what;
    DataFile file;
    EXPECT_EQ(file.Open(path), RmStatus::FileNotFound) << c.what;
  }
  // A single 256-byte key is refused even though it fits within a 300-byte record, so a key has a
  // length limit of its own.
  FileSpec longKey;
  longKey.recordLength = 300;
  longKey.keys = {{{{0, 256, KeyType::String, false}}, false}};
  EXPECT_EQ(DataFile::Create(home_ / "long.dat", longKey), RmStatus::InvalidKeyLength);
}

// Names on the case-insensitive key with duplicates, inserted in this order.
class GetTest : public DataFileTest {
 protected:
  void SetUp() override {
    DataFileTest::SetUp();
    if (IsSkipped()) return;
    // The codes are the names' first two letters ("sm", "Jo", "SM", "br", "Sm"), so the unique key
    // 5 stays unique while key 1 treats three of the names as equal.
    for (const char* name : {"smith", "Jones", "SMITH", "brown", "Smith"})
      Insert({.name = name, .code = std::string(1, name[0]) + name[1]});
  }
};

TEST_P(GetTest, EachGetFindsTheRecordOfTheKeyOrder) {
  // Key 1 order: brown(4) Jones(2) smith(1) SMITH(3) Smith(5).
  struct Case {
    GetOp op;
    std::string key;
    RmStatus status;
    std::uint32_t found;
  };
  // Equal ignores case and lands on the first duplicate in insertion order (1), while LessOrEqual
  // lands on the last one (5). Greater than "JONES " reaches the first smith (1), and Less than
  // "SMITH " reaches Jones (2). "K" is zero-filled, so it sorts between JONES and SMITH and
  // GreaterOrEqual finds 1.
  const Case cases[] = {
      {GetOp::First, "", RmStatus::Success, 4},
      {GetOp::Last, "", RmStatus::Success, 5},
      {GetOp::Equal, "SMITH ", RmStatus::Success, 1},
      {GetOp::Equal, "jones ", RmStatus::Success, 2},
      {GetOp::Equal, "smit  ", RmStatus::KeyNotFound, 0},
      {GetOp::Equal, "smith", RmStatus::KeyNotFound, 0},  // short buffer: zero-filled, not blanks
      {GetOp::Greater, "JONES ", RmStatus::Success, 1},
      {GetOp::Greater, "SMITH ", RmStatus::EndOfFile, 0},
      {GetOp::GreaterOrEqual, "JONES ", RmStatus::Success, 2},
      {GetOp::GreaterOrEqual, "K", RmStatus::Success, 1},
      {GetOp::Less, "SMITH ", RmStatus::Success, 2},
      {GetOp::Less, "BROWN ", RmStatus::EndOfFile, 0},
      {GetOp::LessOrEqual, "SMITH ", RmStatus::Success, 5},
      {GetOp::LessOrEqual, "SMITHZ", RmStatus::Success, 5},
      {GetOp::LessOrEqual, "JZ    ", RmStatus::Success, 2},
  };
  for (const Case& c : cases) {
    std::string key = c.key;
    std::string record;
    // Marks a failure with its operation and search key, since the same loop checks every case.
    SCOPED_TRACE(static_cast<int>(c.op));
    SCOPED_TRACE(c.key);
    ASSERT_EQ(file_.Get(c.op, 1, key, record), c.status);
    if (c.status == RmStatus::Success) {
      EXPECT_EQ(AutoIncOf(record), c.found);
      // The key comes back with the stored case. For example, searching "jones " returns "Jones ".
      EXPECT_EQ(key, NameOf(record)) << "the key comes back as stored";
    }
  }
}

TEST_P(GetTest, NextAndPreviousWalkDuplicatesInInsertionOrder) {
  EXPECT_EQ(Walk(1, true), (std::vector<std::uint32_t>{4, 2, 1, 3, 5}));
  // Walking backward reverses the duplicates too: 5, 3, 1.
  EXPECT_EQ(Walk(1, false), (std::vector<std::uint32_t>{5, 3, 1, 2, 4}));
  EXPECT_EQ(Walk(0, true), (std::vector<std::uint32_t>{1, 2, 3, 4, 5}));

  // From the middle of the duplicates, both ways.
  std::string key = "SMITH ";
  std::string record;
  // Lands on record 1, the first SMITH. From there Next gives 3, and Previous goes back through 1
  // to Jones (2).
  ASSERT_EQ(file_.GetEqual(1, key, record), RmStatus::Success);
  ASSERT_EQ(file_.GetNext(1, key, record), RmStatus::Success);
  EXPECT_EQ(AutoIncOf(record), 3u);
  ASSERT_EQ(file_.GetPrevious(1, key, record), RmStatus::Success);
  EXPECT_EQ(AutoIncOf(record), 1u);
  ASSERT_EQ(file_.GetPrevious(1, key, record), RmStatus::Success);
  EXPECT_EQ(AutoIncOf(record), 2u);
}

TEST_P(GetTest, EndOfFileAndFailedLookupsKeepThePosition) {
  std::string key;
  std::string record;
  ASSERT_EQ(file_.GetLast(1, key, record), RmStatus::Success);
  // Neither the EndOfFile here nor the failed lookup below moves the position, so Previous from
  // record 5 gives 3.
  EXPECT_EQ(file_.GetNext(1, key, record), RmStatus::EndOfFile);
  key = "nobody";
  EXPECT_EQ(file_.GetEqual(1, key, record), RmStatus::KeyNotFound);
  ASSERT_EQ(file_.GetPrevious(1, key, record), RmStatus::Success);
  EXPECT_EQ(AutoIncOf(record), 3u);
}

TEST_P(GetTest, NextOnAnotherKeyGoesOnFromTheCurrentRecord) {
  std::string key = "JONES ";
  std::string record;
  ASSERT_EQ(file_.GetEqual(1, key, record), RmStatus::Success);  // record 2
  // Next on key 0 starts from the current record 2 and gives auto-increment 3, and key 0 becomes
  // the current key.
  ASSERT_EQ(file_.GetNext(0, key, record), RmStatus::Success);
  EXPECT_EQ(AutoIncOf(record), 3u);
  EXPECT_EQ(file_.CurrentKey(), 0);
  ASSERT_EQ(file_.GetNext(0, key, record), RmStatus::Success);
  EXPECT_EQ(AutoIncOf(record), 4u);
}

TEST_P(GetTest, NextWithoutAPositionAndBadKeyNumbersAreRefused) {
  // Opening again discards the position of the earlier open.
  ASSERT_EQ(file_.Open(path_), RmStatus::Success);  // a fresh handle has no position
  std::string key;
  std::string record;
  EXPECT_EQ(file_.GetNext(1, key, record), RmStatus::InvalidPositioning);
  // The sample file has keys 0 to 5, so 6 and -1 are refused.
  EXPECT_EQ(file_.GetFirst(6, key, record), RmStatus::InvalidKeyNumber);
  EXPECT_EQ(file_.GetFirst(-1, key, record), RmStatus::InvalidKeyNumber);
  // The last argument is the buffer length: 20 is one byte short of the 21-byte record, and 21 is
  // enough.
  EXPECT_EQ(file_.Get(GetOp::First, 1, key, record, 20), RmStatus::DataBufferTooShort);
  EXPECT_EQ(file_.Get(GetOp::First, 1, key, record, 21), RmStatus::Success);
}

TEST_P(DataFileTest, NumbersPackedDecimalsAndDatesSortByValue) {
  const int numbers[] = {5, -3, 300, -300, 0};
  const long long amounts[] = {150, -2, 0, -150, 7};
  const std::string dates[] = {Date(2024, 1, 31), Date(1999, 12, 31), Date(2024, 2, 1),
                               Date(1980, 1, 1), Date(2024, 1, 30)};
  for (int i = 0; i < 5; ++i)
    Insert({.number = numbers[i],
            .amount = amounts[i],
            .date = dates[i],
            .code = std::string(1, static_cast<char>('A' + i)) + "X"});
  // Sorted by value: numbers -300(4), -3(2), 0(5), 5(1), 300(3); amounts -150(4), -2(2), 0(3),
  // 7(5), 150(1); dates 1980(4), 1999(2), 30 Jan 2024(5), 31 Jan 2024(1), 1 Feb 2024(3). Negative
  // values sort first, and dates sort by year before month and day.
  EXPECT_EQ(Walk(2, true), (std::vector<std::uint32_t>{4, 2, 5, 1, 3}));
  EXPECT_EQ(Walk(3, true), (std::vector<std::uint32_t>{4, 2, 3, 5, 1}));
  EXPECT_EQ(Walk(4, true), (std::vector<std::uint32_t>{4, 2, 5, 1, 3}));

  // A packed minus zero is zero.
  std::string key = Packed(0, 3);
  // Packed puts the sign in the low nibble of its last byte, so this turns positive zero into
  // negative zero. Equal on key 3 must still find record 3, whose amount is 0.
  key[2] = static_cast<char>((key[2] & 0xF0) | 0xD);
  std::string record;
  ASSERT_EQ(file_.GetEqual(3, key, record), RmStatus::Success);
  EXPECT_EQ(AutoIncOf(record), 3u);
}

TEST_P(DataFileTest, AutoIncrementTakesTheHighestPlusOne) {
  EXPECT_EQ(Insert({.code = "A1"}), 1u);
  EXPECT_EQ(Insert({.code = "A2"}), 2u);
  // An explicit value is kept as given, and the next automatic value is 70001, one past the
  // highest, not 3.
  EXPECT_EQ(Insert({.autoInc = 70000, .code = "A3"}), 70000u);
  EXPECT_EQ(Insert({.code = "A4"}), 70001u);

  std::string taken = Sample{.autoInc = 2, .code = "A5"}.Record();
  // An explicit 2 is already taken on key 0, which allows no duplicates, so the count stays at 4.
  EXPECT_EQ(file_.Insert(taken), RmStatus::DuplicateKey);
  std::uint64_t count = 0;
  ASSERT_EQ(file_.RecordCount(count), RmStatus::Success);
  EXPECT_EQ(count, 4u);
}

TEST_P(DataFileTest, AutoIncrementRefusesWhenEveryNumberIsTaken) {
  Insert({.autoInc = 0xFFFFFFFF, .code = "A1"});
  std::string record = Sample{.code = "A2"}.Record();
  // No value is higher than 0xFFFFFFFF, so the insert is refused and the record's auto-increment
  // field stays 0.
  EXPECT_EQ(file_.Insert(record), RmStatus::OperationNotAllowed);
  EXPECT_EQ(AutoIncOf(record), 0u) << "a refused record is handed back unchanged";
}

TEST_P(DataFileTest, InsertRefusesADuplicateOfAUniqueKeyAndKeepsTheFile) {
  Insert({.number = 7, .code = "ZZ"});
  std::string record = Sample{.number = 7, .code = "ZZ"}.Record();
  EXPECT_EQ(file_.Insert(record), RmStatus::DuplicateKey);
  std::uint64_t count = 0;
  ASSERT_EQ(file_.RecordCount(count), RmStatus::Success);
  EXPECT_EQ(count, 1u);
  // The new record gets 2, so the refused insert used up no value.
  EXPECT_EQ(Insert({.number = 8, .code = "ZZ"}), 2u) << "a refused insert takes no number";
}

TEST_P(DataFileTest, RecordsOfTheWrongLengthAreRefused) {
  std::string shortRecord(20, ' ');
  std::string longRecord(22, ' ');
  // A record one byte short gives DataBufferTooShort and one byte long gives InvalidRecordLength,
  // for Insert and Update alike.
  EXPECT_EQ(file_.Insert(shortRecord), RmStatus::DataBufferTooShort);
  EXPECT_EQ(file_.Insert(longRecord), RmStatus::InvalidRecordLength);
  Insert({.code = "A1"});
  EXPECT_EQ(file_.Update(shortRecord), RmStatus::DataBufferTooShort);
  EXPECT_EQ(file_.Update(longRecord), RmStatus::InvalidRecordLength);
}

TEST_P(GetTest, UpdateReplacesTheCurrentRecordAndMovesItInKeyOrder) {
  std::string key = "JONES ";
  std::string record;
  ASSERT_EQ(file_.GetEqual(1, key, record), RmStatus::Success);
  record.replace(4, 6, "adams ");
  ASSERT_EQ(file_.Update(record), RmStatus::Success);
  // Renaming Jones to adams moves record 2 to the front of key 1.
  EXPECT_EQ(Walk(1, true), (std::vector<std::uint32_t>{2, 4, 1, 3, 5}));

  // A duplicate of the unique key 5 is refused and the stored record stays.
  key = "BROWN ";
  ASSERT_EQ(file_.GetEqual(1, key, record), RmStatus::Success);
  // Code "Jo" with number 0 equals Jones's key 5 value, because record 2 kept its code when it was
  // renamed. The update is refused, and the reread still shows "br".
  record.replace(19, 2, "Jo");
  record.replace(10, 2, LittleEndian(0, 2));
  EXPECT_EQ(file_.Update(record), RmStatus::DuplicateKey);
  ASSERT_EQ(file_.GetEqual(1, key, record), RmStatus::Success);
  EXPECT_EQ(record.substr(19, 2), "br");
}

TEST_P(GetTest, UpdateKeepsThePlaceForGetNext) {
  std::string key = "JONES ";
  std::string record;
  ASSERT_EQ(file_.GetEqual(1, key, record), RmStatus::Success);
  record.replace(4, 6, "zed   ");
  ASSERT_EQ(file_.Update(record), RmStatus::Success);
  // The position follows the record to its new place at the end of key 1, so Next gives EndOfFile
  // and Previous gives Smith (5).
  EXPECT_EQ(file_.GetNext(1, key, record), RmStatus::EndOfFile);
  ASSERT_EQ(file_.GetPrevious(1, key, record), RmStatus::Success);
  EXPECT_EQ(AutoIncOf(record), 5u);
}

TEST_P(GetTest, DeleteRemovesTheCurrentRecordAndGetNextGoesOn) {
  std::string key = "SMITH ";
  std::string record;
  ASSERT_EQ(file_.GetEqual(1, key, record), RmStatus::Success);  // record 1
  ASSERT_EQ(file_.Delete(), RmStatus::Success);
  // Once the current record is deleted, Delete and Update have no record to act on, but GetNext
  // still goes on from the deleted record's place, giving 3.
  EXPECT_EQ(file_.Delete(), RmStatus::InvalidPositioning);
  EXPECT_EQ(file_.Update(record), RmStatus::InvalidPositioning);
  ASSERT_EQ(file_.GetNext(1, key, record), RmStatus::Success);
  EXPECT_EQ(AutoIncOf(record), 3u);
  EXPECT_EQ(Walk(1, true), (std::vector<std::uint32_t>{4, 2, 3, 5}));
  key = "SMITH ";
  // With record 1 gone, the first SMITH duplicate is now 3.
  ASSERT_EQ(file_.GetEqual(1, key, record), RmStatus::Success);
  EXPECT_EQ(AutoIncOf(record), 3u);
}

TEST_P(DataFileTest, UpdateAndDeleteNeedACurrentRecord) {
  Insert({.code = "A1"});
  // Closing and reopening discards the current record.
  ASSERT_EQ(file_.Close(), RmStatus::Success);
  ASSERT_EQ(file_.Open(path_), RmStatus::Success);
  std::string record = Sample{}.Record();
  EXPECT_EQ(file_.Update(record), RmStatus::InvalidPositioning);
  EXPECT_EQ(file_.Delete(), RmStatus::InvalidPositioning);
}

TEST_P(DataFileTest, GetDirectFindsARecordByItsId) {
  Insert({.name = "one", .code = "A1"});
  // After Insert, CurrentRecord holds the id of the record just inserted.
  RecordId id = file_.CurrentRecord();
  Insert({.name = "two", .code = "A2"});
  std::string key;
  std::string record;
  ASSERT_EQ(file_.GetDirect(id, 1, key, record), RmStatus::Success);
  EXPECT_EQ(key, "one   ");
  // GetDirect makes the record current on key 1, so Next goes on along names.
  ASSERT_EQ(file_.GetNext(1, key, record), RmStatus::Success);
  EXPECT_EQ(key, "two   ");
  // The test expects id + 100 to name no record in a file holding two.
  EXPECT_EQ(file_.GetDirect(id + 100, 1, key, record), RmStatus::InvalidRecordAddress);
}

TEST_P(DataFileTest, ReadOnlyOpenRefusesWrites) {
  Insert({.code = "A1"});
  // Opening again in read-only mode allows reads but refuses each kind of write with AccessDenied.
  ASSERT_EQ(file_.Open(path_, OpenMode::ReadOnly), RmStatus::Success);
  std::string key;
  std::string record;
  ASSERT_EQ(file_.GetFirst(0, key, record), RmStatus::Success);
  EXPECT_EQ(file_.Update(record), RmStatus::AccessDenied);
  EXPECT_EQ(file_.Delete(), RmStatus::AccessDenied);
  EXPECT_EQ(file_.Insert(record), RmStatus::AccessDenied);
}

INSTANTIATE_TEST_SUITE_P(Stores, DataFileTest, StoreValues, BackendName);
INSTANTIATE_TEST_SUITE_P(Stores, GetTest, StoreValues, BackendName);
INSTANTIATE_TEST_SUITE_P(Stores, DataFileCreate, StoreValues, BackendName);

TEST(DataFileClosed, EveryOperationGivesFileNotOpen) {
  DataFile file;
  std::string key;
  std::string record(21, ' ');
  FileStat stat;
  std::uint64_t count = 0;
  const std::function<RmStatus()> calls[] = {
      [&] { return file.Close(); },
      [&] { return file.Stat(stat); },
      [&] { return file.RecordCount(count); },
      [&] { return file.GetFirst(0, key, record); },
      [&] { return file.GetEqual(0, key, record); },
      [&] { return file.GetNext(0, key, record); },
      [&] { return file.GetDirect(1, 0, key, record); },
      [&] { return file.Insert(record); },
      [&] { return file.Update(record); },
      [&] { return file.Delete(); },
      [&] { return file.Unlock(); },
  };
  // The index in the message identifies the call that gave another status.
  for (std::size_t i = 0; i < std::size(calls); ++i)
    EXPECT_EQ(calls[i](), RmStatus::FileNotOpen) << "call " << i;
  // A handle that was never opened has no current record and reports 0.
  EXPECT_EQ(file.CurrentRecord(), 0);
}

TEST(DataFileOnADatabase, AServerThatCannotBeReachedIsAnInactiveRecordManager) {
  TempDir dir;  // no server listens here
  // Points the database client at a socket folder where no server listens, and connect_timeout
  // bounds the wait.
  const std::string locator =
      FormatLocator({"postgresql:///upfold?host=" + dir.Path() + "&connect_timeout=2", "\\X.LF"});
  DataFile file;
  EXPECT_EQ(file.Open(locator), RmStatus::RecordManagerInactive);
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(DataFile::Create(locator, SampleSpec()), RmStatus::RecordManagerInactive);
  // Create makes nothing in that folder either.
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

TEST(StatusText, GivesTheRecordManagersDescriptions) {
  EXPECT_STREQ(StatusText(0), "The operation was successful");
  EXPECT_STREQ(StatusText(RmStatus::EndOfFile), "The operation encountered the end-of-file");
  EXPECT_STREQ(StatusText(20), "The MicroKernel or Btrieve Requester is inactive");
  EXPECT_STREQ(StatusText(88), "The application encountered an incompatible mode error");
  // StatusText takes a raw number as well as an RmStatus, and a number with no description gives
  // an empty string.
  EXPECT_STREQ(StatusText(1234), "");
}

}  // namespace
}  // namespace upfold::test
