/*
 * Drives Table, which opens a data file named by a DOS path plus ";RES:" and a layout name,
 * through the fixture's file system. Once open, it moves through one key's order, finds keys,
 * reads fields as text, number or date, and edits, posts and deletes records. Each test first
 * builds a file with MakeFile and Rec, then calls SetTableName and SetIndexName, and opens the
 * table before moving or reading. Failures arrive as TableError: a record manager status with its
 * message, or status 0 with a message led by the table's own name. The last test repeats the main
 * steps on a mapped database drive, and only when UPFOLD_TEST_DATABASE is set.
 */
#include "data/Table.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "data/FixedText.h"
#include "data/TableFixture.h"
#include "support/DriveMapping.h"

namespace upfold::test {
namespace {

const CivilDate kMarch15{2005, 3, 15};

// A remote batch in insertion (key 0) order; key 1 (client, case) holds a duplicate.
std::vector<std::string> Transactions() {
  // Builds a remote batch record with a fixed case suffix. Each client's records then share key 1
  // and keep their insertion order.
  auto tr = [](const char* client, const char* seq, CivilDate date) {
    return Rec("RemBatch")
        .Text("ClientCode", client)
        .Text("CaseSuffix", "      1")
        .Text("SequenceNumber", seq)
        .Date("TransactionDate", date);
  };
  // Key 1 gives A/2, A/4, B/1, B/3. By date the order is 4 (March 1), 2 (March 10), 3 (March 15),
  // 1 (March 20), which is the "4231" walk below.
  return {tr("B", "1", {2005, 3, 20}), tr("A", "2", {2005, 3, 10}), tr("B", "3", kMarch15),
          tr("A", "4", {2005, 3, 1})};
}

class TableTest : public TableFixture {
 protected:
  // A table on the remote batch TRIN01.RME, open on `index`.
  Table& Batch(const std::string& index = "1") {
    // The file is made only once, so calling Batch again reopens records that earlier steps
    // changed.
    if (!std::filesystem::exists(dir / "c/MFW/DATA/TRIN01.RME"))
      MakeFile("TRIN01.RME", "RemBatch", Transactions());
    // The DOS path C:\MFW\DATA reaches the fixture folder c/MFW/DATA, as the existence check above
    // shows.
    table.SetTableName("C:\\MFW\\DATA\\TRIN01.RME;RES:RemBatch");
    table.SetIndexName(index);
    table.Open();
    return table;
  }
  // Sequence numbers from here to the end (forward) or the start (backward).
  std::string Walk(Table& t, bool forward) {
    std::string seen;
    // Next on the last record keeps it and sets Eof, so the loop reads that record once before it
    // stops: four records give four digits.
    while (forward ? !t.Eof() : !t.Bof()) {
      seen += Seq(t);
      forward ? t.Next() : t.Prior();
    }
    return seen;
  }
  static std::string Seq(const Table& t) { return Trim(t.AsString("SequenceNumber")); }

  Table table{*fs, "RemoteTB"};
};

TEST_F(TableTest, OpensByTableNameInAnyCase) {
  MakeFile("TRIN01.RME", "RemBatch", Transactions());
  // The drive letter, separators, case of the path and case of the layout name all vary, and each
  // one reaches the same file.
  for (const char* name :
       {"C:\\MFW\\DATA\\TRIN01.RME;RES:RemBatch", "c:\\mfw\\data\\trin01.rme;res:REMBATCH",
        "C:/Mfw/Data/Trin01.rme;RES:rembatch"}) {
    Table t(*fs, "RemoteTB");
    t.SetTableName(name);
    t.Open();
    EXPECT_TRUE(t.Active()) << name;
    EXPECT_EQ(t.GetLayout()->name, "RemBatch") << name;
    EXPECT_EQ(t.RecordCount(), 4u) << name;
    t.Close();
    EXPECT_FALSE(t.Active());
  }
}

// The cases cover a missing file (12), a text file (30), a file cut in half (2), an unmapped drive
// (11), and three layout errors with status 0. After each, the table stays closed and moving
// throws.
TEST_F(TableTest, OpenFailuresSayWhatIsWrongAndLeaveTheTableClosed) {
  MakeFile("TRIN01.RME", "RemBatch", Transactions());
  const std::string whole = dir.Read("c/MFW/DATA/TRIN01.RME");
  dir.Write("c/MFW/DATA/TEXT.RME", "Client,Case\r\nSMITH,1\r\n");
  dir.Write("c/MFW/DATA/CUT.RME", whole.substr(0, whole.size() / 2));
  struct Case {
    const char* tableName;
    int status;
    const char* message;
  };
  const Case cases[] = {
      {"C:\\MFW\\DATA\\NONE.RME;RES:RemBatch", 12,
       "Btrieve error 12: The MicroKernel cannot find the specified file"},
      {"C:\\MFW\\DATA\\TEXT.RME;RES:RemBatch", 30,
       "Btrieve error 30: The file specified is not a MicroKernel file"},
      {"C:\\MFW\\DATA\\CUT.RME;RES:RemBatch", 2,
       "Btrieve error 2: The application encountered an I/O error"},
      {"Q:\\TRIN01.RME;RES:RemBatch", 11, "Btrieve error 11: The specified filename is invalid"},
      {"C:\\MFW\\DATA\\TRIN01.RME;RES:TrDesc", 0,
       "RemoteTB: The file C:\\MFW\\DATA\\TRIN01.RME has records of 127 bytes, not the 91 of the "
       "layout TrDesc"},
      {"C:\\MFW\\DATA\\TRIN01.RME;RES:Nope", 0, "RemoteTB: Record layout 'Nope' not found"},
      {"C:\\MFW\\DATA\\TRIN01.RME", 0,
       "RemoteTB: The table name 'C:\\MFW\\DATA\\TRIN01.RME' names no record layout"},
  };
  for (const Case& c : cases) {
    Table t(*fs, "RemoteTB");
    t.SetTableName(c.tableName);
    try {
      t.Open();
      ADD_FAILURE() << c.tableName << " opened";
    } catch (const TableError& error) {
      EXPECT_EQ(error.Status(), c.status) << c.tableName;
      EXPECT_STREQ(error.what(), c.message);
    }
    EXPECT_FALSE(t.Active()) << c.tableName;
    EXPECT_THROW(t.First(), TableError);
  }
}

TEST_F(TableTest, DeclaredFieldsMustBeInTheLayout) {
  MakeFile("TRIN01.S", "Batch");
  // Batch and RemBatch both have 127-byte records, so the length check passes and only the
  // declared names refuse the Batch layout.
  table.DeclareFields({"ClientCode", "CaseSuffix"});        // remote batch fields
  table.SetTableName("C:\\MFW\\DATA\\TRIN01.S;RES:Batch");  // same length, other layout
  try {
    table.Open();
    ADD_FAILURE() << "opened";
  } catch (const TableError& error) {
    EXPECT_STREQ(error.what(), "RemoteTB: Field 'ClientCode' not found");
  }
  EXPECT_FALSE(table.Active());
  table.SetTableName("C:\\MFW\\DATA\\TRIN01.S;RES:RemBatch");
  table.Open();
  EXPECT_TRUE(table.Active());
}

TEST_F(TableTest, IndexIsAKeyNumberBelowTheFilesKeyCount) {
  const std::string name = "C:\\MFW\\DATA\\TRIN01.RME;RES:RemBatch";
  MakeFile("TRIN01.RME", "RemBatch", Transactions());
  // The index must be plain decimal digits naming a key below the file's count. Signs, blanks,
  // letters, an overflowing number and key 5 all give status 6.
  for (const char* bad : {"5", "x", "-1", " 1", "1 ", "+1", "99999999999"}) {
    Table t(*fs, "RemoteTB");
    t.SetTableName(name);
    t.SetIndexName(bad);
    try {
      t.Open();
      ADD_FAILURE() << "'" << bad << "' opened";
    } catch (const TableError& error) {
      EXPECT_EQ(error.Status(), 6) << bad;
      EXPECT_STREQ(error.what(), "Btrieve error 6: The key number parameter is invalid");
    }
    EXPECT_FALSE(t.Active()) << bad;
  }

  Table& t = Batch("4");
  EXPECT_EQ(t.KeyNumber(), 4);
  t.Next();
  // A refused index on an open table leaves the old index and the cursor in place.
  EXPECT_THROW(t.SetIndexName("5"), TableError);
  EXPECT_EQ(t.IndexName(), "4");  // unchanged, and still usable
  // An empty index name means key 0, the insertion order, and setting an index moves to its first
  // record.
  t.SetIndexName("");
  EXPECT_EQ(t.KeyNumber(), 0);
  EXPECT_EQ(Walk(t, true), "1234");
}

TEST_F(TableTest, MovesThroughKeyOrderWithDuplicatesBothWays) {
  Table& t = Batch("1");  // A/2, A/4, then B/1 and B/3 in insertion order
  EXPECT_TRUE(t.Bof());
  EXPECT_FALSE(t.Eof());
  EXPECT_EQ(Walk(t, true), "2413");
  // After the walk the cursor stays on B/3 with Eof set, and Prior steps back to B/1 and clears
  // Eof.
  EXPECT_EQ(Seq(t), "3");  // Next at the end stays on the last record
  EXPECT_FALSE(t.Bof());
  t.Prior();
  EXPECT_FALSE(t.Eof());
  EXPECT_EQ(Seq(t), "1");

  // Last sets Eof as well, so the backward walk starts on the last record and includes it.
  t.Last();
  EXPECT_TRUE(t.Eof());
  EXPECT_EQ(Walk(t, false), "3142");
  EXPECT_EQ(Seq(t), "2");

  t.SetIndexName("3");  // transaction date: goes to the first record in that order
  EXPECT_TRUE(t.Bof());
  EXPECT_EQ(Walk(t, true), "4231");

  t.First();
  // MoveBy returns the steps actually taken: from the first record 4 in date order, 2 steps land
  // on 3. Then +10 moves only 1 onto record 1, and -10 moves -3 back to record 4.
  EXPECT_EQ(t.MoveBy(2), 2);
  EXPECT_EQ(Seq(t), "3");
  const RecordId mark = t.Bookmark();
  EXPECT_EQ(t.MoveBy(10), 1);
  EXPECT_TRUE(t.Eof());
  EXPECT_EQ(t.MoveBy(-10), -3);
  EXPECT_TRUE(t.Bof());
  t.GotoBookmark(mark);
  EXPECT_EQ(Seq(t), "3");
  t.Next();
  // The bookmark restores the place in key order, not only the record, so Next goes on to record
  // 1.
  EXPECT_EQ(Seq(t), "1");  // the cursor continues from the bookmark in key order
}

// With no record, reads give empty text and zero, the bookmark is 0 and moves change nothing.
// Delete throws, and Edit starts an insert.
TEST_F(TableTest, EmptyTableHasNoRecord) {
  MakeFile("EMPTY.RME", "RemBatch");
  table.SetTableName("C:\\MFW\\DATA\\EMPTY.RME;RES:RemBatch");
  table.Open();
  EXPECT_TRUE(table.IsEmpty());
  EXPECT_TRUE(table.Bof());
  EXPECT_TRUE(table.Eof());
  EXPECT_EQ(table.RecordCount(), 0u);
  EXPECT_EQ(table.AsString("Unassigned2"), "");
  EXPECT_EQ(table.AsFloat("ActualHours"), 0.0);
  EXPECT_EQ(table.Bookmark(), 0);
  table.Next();
  table.Last();
  EXPECT_TRUE(table.Eof());
  EXPECT_THROW(table.Delete(), TableError);
  table.Edit();  // nothing to edit: a new record instead
  EXPECT_EQ(table.State(), TableState::Insert);
}

// Key 1 on YCase orders the client, then the suffix. A blank sorts below a digit, so the order is
// ABC/1, ABC/12, XYZ/3.
class LookupTest : public TableTest {
 protected:
  LookupTest() {
    auto ycase = [](const char* client, const char* suffix) {
      return Rec("YCase").Text("Client Code", client).Text("Case Suffix", suffix);
    };
    MakeFile("YCASE.LF", "YCase",
             {ycase("XYZ", "      3"), ycase("ABC", "     12"), ycase("ABC", "      1")});
    cases.SetTableName("C:\\MFW\\DATA\\YCASE.LF;RES:YCase");
    cases.SetIndexName("1");
    cases.Open();
  }
  std::string At() const {
    return Trim(cases.AsString("Client Code")) + "/" + Trim(cases.AsString("Case Suffix"));
  }
  Table cases{*fs, "CaseTB"};
};

TEST_F(LookupTest, FindKeyMatchesExactlyOrLeavesTheCursor) {
  struct Case {
    std::vector<KeyValue> values;
    const char* found;  // nullptr: not found
  };
  // Values are padded with blanks on the right to the field's length and compared with case. So
  // "ABC    " matches "ABC", but "12" becomes "12     " and "abc" differs.
  const Case lookups[] = {
      {{"ABC", "     12"}, "ABC/12"},
      {{"ABC    ", "     12"}, "ABC/12"},
      {{"ABC"}, "ABC/1"},  // leading segment only: the first of that client
      {{"XYZ", "      3"}, "XYZ/3"},
      {{"ABC", "12"}, nullptr},            // blank-filled on the right: "12     " is no suffix here
      {{"ABD"}, nullptr},                  // the next key is another client
      {{"ABCDEFGH", "      1"}, nullptr},  // longer than the field: can match nothing
      {{"abc", "      1"}, nullptr},
  };
  for (const Case& c : lookups) {
    cases.Last();
    // Last then Prior puts the cursor on ABC/12, the middle record, so a miss that moved the
    // cursor would show.
    cases.Prior();  // on ABC/12, away from every match
    const bool found = cases.FindKey(c.values);
    EXPECT_EQ(found, c.found != nullptr) << (c.found ? c.found : "not found");
    if (c.found) {
      EXPECT_EQ(At(), c.found);
      EXPECT_FALSE(cases.Eof());
    } else {
      // A miss restores the record and the file's position, which is why Next still reaches XYZ/3.
      EXPECT_EQ(At(), "ABC/12");
      cases.Next();
      EXPECT_EQ(At(), "XYZ/3");  // the file's position stayed too
    }
  }
  // Three values for a two-segment key are an error, not a miss.
  EXPECT_THROW(cases.FindKey({"A", "B", "C"}), TableError);
}

// A lookup that misses goes back to the record the table stood on; when another handle has
// deleted that record meanwhile, the table says so instead of standing somewhere else.
TEST_F(LookupTest, AMissThatCannotReturnToItsRecordIsAnError) {
  cases.Last();
  cases.Prior();  // on ABC/12
  Table other(*fs, "CaseTB");
  other.SetTableName("C:\\MFW\\DATA\\YCASE.LF;RES:YCase");
  other.SetIndexName("1");
  other.Open();
  ASSERT_TRUE(other.FindKey({"ABC", "     12"}));
  other.Delete();
  EXPECT_THROW(cases.FindKey({"ABD"}), TableError);
}

TEST_F(LookupTest, FindNearestTakesTheFirstKeyNotLess) {
  struct Case {
    std::vector<KeyValue> values;
    bool found;
    const char* at;
  };
  // Lookups go to the first key not below the values, with blanks padding them. An empty client is
  // the lowest key, and "ABD" falls on the next client, XYZ.
  const Case lookups[] = {
      {{"ABC", "      5"}, true, "ABC/12"},
      {{"ABC"}, true, "ABC/1"},
      {{""}, true, "ABC/1"},
      {{"ABD"}, true, "XYZ/3"},
      {{"XYZ", "      3"}, true, "XYZ/3"},
      {{"ZZZ"}, false, "XYZ/3"},  // past the end: on the last record, at the end
  };
  for (const Case& c : lookups) {
    cases.First();
    EXPECT_EQ(cases.FindNearest(c.values), c.found) << c.at;
    EXPECT_EQ(At(), c.at);
    EXPECT_EQ(cases.Eof(), !c.found) << c.at;
  }
  // Unlike FindKey, FindNearest refuses a value longer than its field.
  EXPECT_THROW(cases.FindNearest({"ABCDEFGH"}), TableError);
  EXPECT_THROW(cases.FindNearest({"A", "B", "C"}), TableError);
}

TEST_F(TableTest, LookupValuesAreFormattedByTheFieldsTypes) {
  // Key 0 is the AutoInc field: a number or a digit string finds record 2 or 3, and -1 finds
  // nothing.
  Table& t = Batch("0");  // the auto-increment number
  EXPECT_TRUE(t.FindKey({2}));
  EXPECT_EQ(Seq(t), "2");
  EXPECT_TRUE(t.FindKey({"3"}));
  EXPECT_EQ(Seq(t), "3");
  EXPECT_FALSE(t.FindKey({-1}));
  try {
    t.FindKey({"two"});
    ADD_FAILURE() << "found";
  } catch (const TableError& error) {
    EXPECT_STREQ(error.what(), "RemoteTB: 'two' is not a number for the key field AutoInc");
  }

  t.SetIndexName("3");  // the record manager's date
  // A date key takes a CivilDate, and a date written as text throws.
  EXPECT_TRUE(t.FindKey({kMarch15}));
  EXPECT_EQ(Seq(t), "3");
  EXPECT_TRUE(t.FindNearest({CivilDate{2005, 3, 11}}));
  EXPECT_EQ(Seq(t), "3");
  EXPECT_THROW(t.FindKey({"2005-03-15"}), TableError);

  // Fee splits: dummy client and case are one 14-character segment.
  auto split = [](const char* dummy, const char* receptor) {
    // Raw writes the 14 characters across DummyClient exactly as given, blanks included.
    return Rec("FeeSplit").Raw("DummyClient", dummy).Text("ReceptorClient", receptor);
  };
  MakeFile("FSPLIT.LF", "FeeSplit",
           {split("D1           2", "R3"), split("D1           1", "R2"),
            split("D1           1", "R1")});
  Table splits(*fs, "FeeSplitTB");
  splits.SetTableName("C:\\MFW\\DATA\\FSPLIT.LF;RES:FeeSplit");
  splits.SetIndexName("1");
  splits.Open();
  splits.Last();
  // The three values show key 1 has three segments. The blank segments sort lowest, so the nearest
  // key under "D1 1" holds R1, even though R1 was inserted last.
  ASSERT_TRUE(splits.FindNearest({"D1           1", "", ""}));
  EXPECT_EQ(Trim(splits.AsString("ReceptorClient")), "R1");
  EXPECT_TRUE(splits.FindKey({"D1           2"}));
  EXPECT_EQ(Trim(splits.AsString("ReceptorClient")), "R3");
}

TEST_F(TableTest, FieldsReadAsTextNumberAndDate) {
  MakeFile("ONE.RME", "RemBatch",
           {Rec("RemBatch")
                .Text("ClientCode", "ACME")
                .Text("GroupingCode", " 12")
                .Number("ActualHours", 12.5)
                .Number("ActualAmount", -3.25)
                .Date("TransactionDate", kMarch15),
            Rec("RemBatch").Raw("ActualHours", "\xFF\xFF\xFF\xFF").Text("GroupingCode", "AB")});
  table.SetTableName("C:\\MFW\\DATA\\ONE.RME;RES:RemBatch");
  table.Open();

  // Text reads keep their trailing blanks, and field names in reads ignore case.
  EXPECT_EQ(table.AsString("ClientCode"), "ACME   ");
  EXPECT_EQ(table.AsString("clientcode"), "ACME   ");
  EXPECT_EQ(table.AsString("ActualHours"), "12.5");
  EXPECT_EQ(table.AsFloat("ActualAmount"), -3.25);
  EXPECT_EQ(table.AsString("ActualAmount"), "-3.25");
  // An unset packed field reads as zero, and numbers print without padding or fixed decimals, as
  // in "12.5".
  EXPECT_EQ(table.AsString("BillableAmount"), "0");
  EXPECT_EQ(table.AsFloat("AutoInc"), 1.0);
  // Text holding a number reads as a number after its leading blank.
  EXPECT_EQ(table.AsFloat("GroupingCode"), 12.0);
  EXPECT_EQ(table.AsDate("TransactionDate"), kMarch15);
  // By default dates print as month/day/year. SetDateFormats changes only how they print.
  EXPECT_EQ(table.AsString("TransactionDate"), "3/15/2005");
  DateFormats dayFirst;
  dayFirst.shortDate = "dd.MM.yyyy";
  dayFirst.dateSeparator = ".";
  table.SetDateFormats(dayFirst);
  EXPECT_EQ(table.AsString("TransactionDate"), "15.03.2005");
  EXPECT_TRUE(table.HasField("Unassigned2"));
  EXPECT_FALSE(table.HasField("Nope"));

  // The second record has 0xFF bytes in a packed field and text "AB" in GroupingCode. Its unset
  // date reads as empty.
  table.Next();                                      // a damaged record
  EXPECT_EQ(table.AsString("TransactionDate"), "");  // the empty date
  const std::pair<std::function<void()>, const char*> failures[] = {
      {[&] { table.AsFloat("ActualHours"); }, "RemoteTB: Field 'ActualHours' holds no number"},
      {[&] { table.AsString("ActualHours"); }, "RemoteTB: Field 'ActualHours' holds no number"},
      {[&] { table.AsFloat("GroupingCode"); }, "RemoteTB: Field 'GroupingCode' holds no number"},
      {[&] { table.AsDate("ClientCode"); }, "RemoteTB: Field 'ClientCode' is not a date field"},
      {[&] { table.AsString("Nope"); }, "RemoteTB: Field 'Nope' not found"},
  };
  for (const auto& [read, message] : failures) {
    try {
      read();
      ADD_FAILURE() << message;
    } catch (const TableError& error) {
      EXPECT_STREQ(error.what(), message);
    }
  }
}

TEST_F(TableTest, AppendEditPostAndCancel) {
  MakeFile("YCASE.LF", "YCase");
  Table t(*fs, "CaseTB");
  t.SetTableName("C:\\MFW\\DATA\\YCASE.LF;RES:YCase");
  t.SetIndexName("1");
  t.Open();
  // Setting a field outside Edit or Append throws.
  EXPECT_THROW(t.SetAsString("Client Code", "ABC"), TableError);  // not editing

  t.Append();
  t.SetAsString("Client Code", "ABC");
  t.SetAsString("Case Suffix", "      1");
  t.SetAsFloat("Fee Budget $", 1500.25);
  t.Post();
  EXPECT_EQ(t.State(), TableState::Browse);
  // AutoIncrement is filled in when the record is posted.
  EXPECT_EQ(t.AsFloat("AutoIncrement"), 1.0);  // assigned by the record manager
  EXPECT_EQ(t.RecordCount(), 1u);

  t.Append();
  t.SetAsString("Client Code", "ABC");
  t.SetAsString("Case Suffix", "      1");
  try {
    t.Post();
    ADD_FAILURE() << "duplicate posted";
  } catch (const TableError& error) {
    // A second ABC/1 duplicates key 1 and gets status 5. The record stays in Insert so it can be
    // corrected and posted again.
    EXPECT_EQ(error.Status(), 5);
  }
  EXPECT_EQ(t.State(), TableState::Insert);  // the new record is still there to correct
  t.SetAsString("Case Suffix", "      2");
  t.SetAsString("Alternate ID", "second");
  t.Post();
  EXPECT_EQ(Trim(t.AsString("Alternate ID")), "second");

  t.First();
  t.Edit();
  t.SetAsString("Alternate ID", "changed");
  t.Cancel();
  // Cancel drops the change and shows the stored record again.
  EXPECT_EQ(Trim(t.AsString("Alternate ID")), "");
  t.Edit();
  t.SetAsString("Alternate ID", "edited");
  t.Post();

  // Bad values change nothing.
  t.Edit();
  EXPECT_THROW(t.SetAsString("Client Code", "TOO LONG"), TableError);
  EXPECT_THROW(t.SetAsFloat("Fee Budget $", 1e12), TableError);
  EXPECT_THROW(t.SetAsString("Fee Budget $", "lots"), TableError);
  EXPECT_THROW(t.SetAsDate("Client Code", kMarch15), TableError);
  t.Cancel();

  // Stored gives the raw records, so the first is compared byte for byte with one built from the
  // same values.
  const std::vector<std::string> stored = Stored("YCASE.LF");
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0], std::string(Rec("YCase")
                                       .Number("AutoIncrement", 1)
                                       .Text("Client Code", "ABC")
                                       .Text("Case Suffix", "      1")
                                       .Text("Alternate ID", "edited")
                                       .Number("Fee Budget $", 1500.25)));
  // Bytes 18 to 37 hold "second" padded with blanks to 20 characters.
  EXPECT_EQ(stored[1].substr(18, 20), "second              ");
}

// Moving during an edit posts it, and Close drops it. An Edit with no change followed by a move
// writes nothing.
TEST_F(TableTest, MovingPostsAChangeAndClosingDropsIt) {
  Table& t = Batch("0");
  t.Edit();
  t.SetAsString("HNDR", "R");
  t.Next();  // posts
  t.Edit();
  t.SetAsString("HNDR", "X");
  t.Close();  // dropped
  t.Open();
  t.Edit();
  t.Next();  // nothing changed: nothing written
  const std::vector<std::string> stored = Stored("TRIN01.RME");
  // HNDR sits at byte 32. The first record holds the posted "R", the second stays blank, and the
  // client code is untouched.
  EXPECT_EQ(stored[0].substr(32, 1), "R");
  EXPECT_EQ(stored[1].substr(32, 1), " ");
  EXPECT_EQ(stored[0].substr(4, 7), "B      ");
}

// Edit locks the record, so another handle's Edit fails with status 84 and stays in Browse. After
// Post, that handle's Edit reads the record again.
TEST_F(TableTest, EditLocksTheRecordAgainstAnotherWorkstation) {
  Table& mine = Batch("0");
  Table theirs(*fs, "RemoteTB");
  theirs.SetTableName(mine.TableName());
  theirs.Open();
  mine.Edit();
  mine.SetAsString("HNDR", "R");
  try {
    theirs.Edit();
    ADD_FAILURE() << "both edit";
  } catch (const TableError& error) {
    EXPECT_STREQ(error.what(), "Btrieve error 84: The record or page is locked");
  }
  EXPECT_EQ(theirs.State(), TableState::Browse);
  mine.Post();
  theirs.Edit();  // reads the record afresh
  EXPECT_EQ(theirs.AsString("HNDR"), "R");
}

// Delete goes to the next record in key order, or to the previous one with Eof set when nothing
// follows. Deleting a new record only drops it.
TEST_F(TableTest, DeleteGoesOnToTheNextRecordOrBackToThePrevious) {
  Table& t = Batch("0");
  ASSERT_TRUE(t.FindKey({2}));
  t.Delete();
  EXPECT_EQ(Seq(t), "3");
  EXPECT_FALSE(t.Eof());
  t.Last();
  t.Delete();
  EXPECT_EQ(Seq(t), "3");
  EXPECT_TRUE(t.Eof());  // nothing follows
  t.Delete();
  EXPECT_EQ(Seq(t), "1");
  t.Append();
  t.Delete();  // a new record is only dropped
  EXPECT_EQ(t.State(), TableState::Browse);
  EXPECT_EQ(Seq(t), "1");
  t.Delete();
  EXPECT_TRUE(t.IsEmpty());
  EXPECT_TRUE(t.Bof() && t.Eof());
  EXPECT_EQ(t.RecordCount(), 0u);
  EXPECT_TRUE(Stored("TRIN01.RME").empty());
}

// The calculated field is four characters long. The callback runs when a record is shown after
// Open, Next, Cancel and FindKey, while Append shows it empty.
TEST_F(TableTest, CalculatedFieldsAreFilledForEveryRecordPresented) {
  int calls = 0;
  table.AddCalcField("Label", 4);
  table.SetOnCalcFields([&](Table& t) {
    ++calls;
    t.SetAsString("Label", Trim(t.AsString("ClientCode")) + "-" + Seq(t) + "-long");
  });
  Table& t = Batch("1");
  EXPECT_EQ(calls, 1);
  // "A-2-long" is cut to its four characters.
  EXPECT_EQ(t.AsString("Label"), "A-2-");  // cut to its size
  t.Next();
  EXPECT_EQ(t.AsString("Label"), "A-4-");
  t.Append();
  EXPECT_EQ(t.AsString("Label"), "");
  t.Cancel();
  EXPECT_EQ(t.AsString("Label"), "A-4-");
  EXPECT_TRUE(t.FindKey({"B", "      1"}));
  EXPECT_EQ(t.AsString("Label"), "B-1-");
  t.Close();
  EXPECT_THROW(t.AsString("Label"), TableError);
}

}  // namespace
}  // namespace upfold::test

namespace upfold::test {
namespace {

// A database drive holds data files as a folder does: a table named by a DOS path on it, in any
// case, reaches the file that was made under that path, and two workstations' tables on it meet
// each other's locks.
TEST_F(TableTest, TablesOnADatabaseDriveWorkAsInAFolder) {
  const char* uri = std::getenv("UPFOLD_TEST_DATABASE");
  if (uri == nullptr) GTEST_SKIP() << "no test database: UPFOLD_TEST_DATABASE is not set";
  // Maps drive M: onto the database, and the DOS file system resolves paths through the registry.
  MapDrive(registry, "M:", uri);
  DosFs dos(&registry);
  // A random folder keeps separate runs on one database from meeting each other's files.
  const std::string folder = "M:\\T" + std::to_string(std::random_device()()) + "\\Data";
  const std::optional<std::string> locator = dos.ToDataFile(folder + "\\Trin01.rme");
  ASSERT_TRUE(locator.has_value());
  ASSERT_EQ(DataFile::Create(*locator, *FileSpecFor("RemBatch")), RmStatus::Success);
  {
    // The DataFile lives only in this block, so it is gone before the tables open the file.
    DataFile file;
    ASSERT_EQ(file.Open(*locator), RmStatus::Success);
    for (std::string record : Transactions()) ASSERT_EQ(file.Insert(record), RmStatus::Success);
  }
  EXPECT_TRUE(dos.FileExists(folder + "\\trin01.RME")) << "a file of the drive, in any case";

  Table mine(dos, "RemoteTB");
  mine.SetTableName(folder + "\\TRIN01.RME;RES:RemBatch");
  mine.SetIndexName("1");
  mine.Open();
  EXPECT_EQ(mine.RecordCount(), 4u);
  EXPECT_EQ(Walk(mine, true), "2413");  // A/2, A/4, then B/1 and B/3 in insertion order
  mine.Last();
  EXPECT_EQ(Walk(mine, false), "3142");

  Table theirs(dos, "RemoteTB");
  theirs.SetTableName(folder + "\\trin01.rme;RES:RemBatch");
  theirs.SetIndexName("1");
  // Both tables stand on A/2, the first record in key 1 order, since the backward walk left mine
  // there.
  theirs.Open();  // on the record mine is on
  mine.Edit();
  mine.SetAsString("HNDR", "R");
  EXPECT_THROW(theirs.Edit(), TableError);
  mine.Post();
  theirs.Edit();
  EXPECT_EQ(theirs.AsString("HNDR"), "R");
  theirs.Cancel();

  // A file never made on the drive gives the same status 12 as in a folder.
  Table missing(dos, "RemoteTB");
  missing.SetTableName(folder + "\\TRIN02.RME;RES:RemBatch");
  try {
    missing.Open();
    ADD_FAILURE() << "a file that was never made opened";
  } catch (const TableError& error) {
    EXPECT_STREQ(error.what(), "Btrieve error 12: The MicroKernel cannot find the specified file");
  }
}

}  // namespace
}  // namespace upfold::test
