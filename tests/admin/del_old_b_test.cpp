// The reject-file deletion window's logic: what is listed and how, the two sort orders, and
// deleting the chosen pairs with everything that must keep a file.

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "OldFilesFixture.h"
#include "admin/DelOldB.h"
#include "platform/FileHold.h"

namespace upfold::test {
namespace {

// What direct access says of a file that is not a data file.
std::string NotADataFile(const std::string& path) {
  // Builds the detail text the listing gives for a file that opens but is not a data file; the
  // status text is used as it stands.
  return "The file " + path +
         " could not be opened. Btrieve status 30. The file specified is not a MicroKernel file.";
}

class DelOldBTest : public OldFilesFixture {
 protected:
  // Every test here lists the data folder, so the folder is set once, before any FormActivate.
  DelOldBTest() { flow.SetFolder(kData); }
  std::string Data(const std::string& name) { return In(kData, name); }
  // The row of the line naming this file.
  int Row(const std::string& name) {
    // A line belongs to a file when it starts with the name, since rfind at position 0 is a prefix
    // test. With no match the test is marked failed but goes on with -1.
    for (std::size_t i = 0; i < flow.Lines().size(); ++i)
      if (flow.Lines()[i].rfind(name, 0) == 0) return static_cast<int>(i);
    ADD_FAILURE() << name << " is not listed";
    return -1;
  }
  // Base-class members are built before this one, so the fixture's context exists when the window
  // logic is made.
  DelOldB flow{*ctx};
};

TEST_F(DelOldBTest, ListsEveryRejectFileWithItsDateRangeAndCount) {
  // The records are given out of order, yet the expected line runs from the lowest to the highest.
  // The range is therefore a minimum and a maximum, not the first and last record read.
  MakePair(kData, "TRIN12.R02", {"460305", "460301", "461130"});
  MakePair(kData, "TRIN01.R03", {});
  MakePair(kData, "TRIN34.R01", {"450101"});
  // Not reject files, whatever the pattern takes.
  for (const char* other : {"TRIN01.RME", "TRIN01.RXY", "TRIN01.R00", "Trin01.s", "TRIN1.R01"})
    MakeBatch(Data(other), {"450101"});

  // The excluded names show the rule: TRIN and two digits, then R and two digits other than 00.
  // R00, two letters after R and a one-digit workstation are all left out.
  flow.FormActivate();
  EXPECT_EQ(flow.Lines(), (std::vector<std::string>{
                              "TRIN34.R01     01/01/2025 - 01/01/2025         1",
                              "TRIN12.R02     03/01/2026 - 11/30/2026         3",
                              // No records: the start values of the scan, sorted last.
                              "TRIN01.R03     99/99/2079 - 00/00/1980         0",
                          }));
  // The hourglass shown during the scan must be off again once the list is filled.
  EXPECT_FALSE(ui.hourglass);
}

TEST_F(DelOldBTest, WsidOrderTakesTheWorkstationBeforeTheDates) {
  MakePair(kData, "TRIN02.R01", {"460101", "460105"});
  MakePair(kData, "TRIN01.R01", {"460101", "460110"});
  MakePair(kData, "TRIN01.R02", {"450101"});
  // TRIN02.R01 and TRIN01.R01 start on the same day, and date order puts TRIN02.R01 first because
  // its range ends earlier. A tie on the start is therefore settled by the end date.
  flow.FormActivate();
  // The first ten characters of each line are the file name, as in every expected line.
  const auto names = [this] {
    std::vector<std::string> out;
    for (const std::string& line : flow.Lines()) out.push_back(line.substr(0, 10));
    return out;
  };
  EXPECT_EQ(names(), (std::vector<std::string>{"TRIN01.R02", "TRIN02.R01", "TRIN01.R01"}));
  // In workstation order both TRIN01 files come first. Between them R01 precedes R02, although
  // R02's only record is the earlier one.
  flow.ComboBox1Change(SortOrder::Wsid);
  EXPECT_EQ(names(), (std::vector<std::string>{"TRIN01.R01", "TRIN01.R02", "TRIN02.R01"}));
  // Switching back must give exactly the first order again.
  flow.ComboBox1Change(SortOrder::Date);
  EXPECT_EQ(names(), (std::vector<std::string>{"TRIN01.R02", "TRIN02.R01", "TRIN01.R01"}));

  // Closing forgets the list; the next showing starts in date order again.
  flow.ComboBox1Change(SortOrder::Wsid);
  // FormClose empties the list and resets the order, so a later FormActivate cannot show stale
  // lines or the old sort.
  flow.FormClose();
  EXPECT_TRUE(flow.Lines().empty());
  EXPECT_EQ(flow.Order(), SortOrder::Date);
}

TEST_F(DelOldBTest, DeletesTheChosenPairsAndSaysHowMany) {
  struct Case {
    const char* what;
    std::vector<std::string> chosen;
    const char* message;
  };
  const Case cases[] = {
      {"three",
       {"TRIN01.R01", "TRIN02.R01", "TRIN03.R01"},
       "All 3 selected files were successfully deleted."},
      {"one", {"TRIN02.R01"}, "The selected file was successfully deleted."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Only missing files are made again, so TRIN04.R01 carries over untouched from the first case
    // and shows that unchosen pairs are never deleted.
    for (const char* name : {"TRIN01.R01", "TRIN02.R01", "TRIN03.R01", "TRIN04.R01"})
      if (!Exists(Data(name))) MakePair(kData, name, {"460101"});
    flow.FormActivate();
    std::vector<int> rows;
    // Rows are looked up after the listing because all four files share one date, and this test
    // does not fix their positions.
    for (const std::string& name : c.chosen) rows.push_back(Row(name));
    // Three chosen files get the counted message; one file gets the singular wording.
    ui.ExpectShow(MessageKind::Information, c.message);
    EXPECT_TRUE(flow.DeleteBClick(rows));
    for (const std::string& name : c.chosen) {
      EXPECT_FALSE(Exists(Data(name))) << name;
      // The description file's name swaps the four-letter TRIN prefix for Desc; for example,
      // TRIN02.R01 pairs with Desc02.R01.
      EXPECT_FALSE(Exists(Data("Desc" + name.substr(4)))) << name;
    }
    EXPECT_TRUE(Exists(Data("TRIN04.R01")));
    EXPECT_TRUE(Exists(Data("Desc04.R01")));
  }
}

TEST_F(DelOldBTest, NothingChosenIsNothingToDo) {
  MakePair(kData, "TRIN01.R01", {"460101"});
  flow.FormActivate();
  ui.ExpectShow(MessageKind::Information, "No files were selected for deletion. Nothing to do!");
  // An empty selection shows the notice and returns false, so the window stays open and nothing is
  // touched.
  EXPECT_FALSE(flow.DeleteBClick({}));
  EXPECT_TRUE(Exists(Data("TRIN01.R01")));
}

TEST_F(DelOldBTest, MissingDescriptionFileIsReportedAndTheWindowStays) {
  MakeBatch(Data("TRIN01.R03"), {"460101"});
  MakePair(kData, "TRIN01.R04", {"460102"});
  flow.FormActivate();
  ui.ExpectShow(MessageKind::Information,
                "The reject file C:\\MFW\\DATA\\Desc01.R03 could not be deleted.");
  // The reject file still goes although its description file is missing. Only the description's
  // failure is reported, and the window stays open.
  EXPECT_FALSE(flow.DeleteBClick({Row("TRIN01.R03")}));
  EXPECT_FALSE(Exists(Data("TRIN01.R03")));
  // The deleted file has left the list; the other line stays.
  ASSERT_EQ(flow.Lines().size(), 1u);
  EXPECT_EQ(flow.Lines()[0].substr(0, 10), "TRIN01.R04");

  // Two deleted beside a failure: the count is told and the window closes.
  MakeBatch(Data("TRIN02.R01"), {"460101"});
  MakePair(kData, "TRIN03.R01", {"460101"});
  // The rows now hold TRIN01.R04, TRIN02.R01 and TRIN03.R01. Choosing all three gives one failure
  // and then a success count, and this time the window closes.
  flow.FormActivate();
  ui.ExpectShow(MessageKind::Information,
                "The reject file C:\\MFW\\DATA\\Desc02.R01 could not be deleted.");
  ui.ExpectShow(MessageKind::Information, "3 files were successfully deleted.");
  EXPECT_TRUE(flow.DeleteBClick({0, 1, 2}));
}

TEST_F(DelOldBTest, UnreadableFilesAreListedMarkedAndNamedInOneMessage) {
  MakePair(kData, "TRIN01.R01", {"460101"});
  // TRIN01.R02 and its Desc file hold plain text, and TRIN03.R07 is empty and has no Desc file;
  // both are kept in the list rather than dropped.
  Write(Data("TRIN01.R02"), "not a data file");
  Write(Data("Desc01.R02"), "nor this");
  MakePair(kData, "TRIN02.R01", {"450101"});
  Write(Data("TRIN03.R07"), "");
  // One warning names every unreadable file, each path followed by its detail, with a blank line
  // between entries.
  ui.ExpectShow(MessageKind::Warning,
                "These reject files could not be read. They are listed, marked \"** could not be "
                "read **\", and are deleted only if you select them.\r\r"
                "C:\\MFW\\DATA\\TRIN01.R02\r" +
                    NotADataFile("C:\\MFW\\DATA\\TRIN01.R02") + "\r\rC:\\MFW\\DATA\\TRIN03.R07\r" +
                    NotADataFile("C:\\MFW\\DATA\\TRIN03.R07"));
  flow.FormActivate();
  // Unreadable files sort after all readable ones, with the mark in place of their date and count
  // columns.
  EXPECT_EQ(flow.Lines(), (std::vector<std::string>{
                              "TRIN02.R01     01/01/2025 - 01/01/2025         1",
                              "TRIN01.R01     01/01/2026 - 01/01/2026         1",
                              "TRIN01.R02     ** could not be read **",
                              "TRIN03.R07     ** could not be read **",
                          }));

  // Chosen with a readable file, it goes only after a question whose Enter keeps it.
  const std::string question =
      "These selected reject files could not be read, so what they hold is not known:\r"
      "C:\\MFW\\DATA\\TRIN01.R02\r\rDelete them anyway?";
  // Answering No cancels the whole deletion, the readable TRIN01.R01 included, and nothing leaves
  // the list.
  ui.ExpectAsk(MessageKind::Question, question, Answer::No);
  EXPECT_FALSE(flow.DeleteBClick({Row("TRIN01.R01"), Row("TRIN01.R02")}));
  // The question must default to No, so pressing Enter keeps the files.
  EXPECT_EQ(ui.questionButtons, std::vector<Buttons>{Buttons::YesNoDefaultNo});
  EXPECT_TRUE(Exists(Data("TRIN01.R01")));
  EXPECT_TRUE(Exists(Data("TRIN01.R02")));
  EXPECT_EQ(flow.Lines().size(), 4u);

  ui.ExpectAsk(MessageKind::Question, question, Answer::Yes);
  ui.ExpectShow(MessageKind::Information, "All 2 selected files were successfully deleted.");
  // After Yes both chosen pairs go, and the count covers the readable file and the unreadable one
  // alike.
  EXPECT_TRUE(flow.DeleteBClick({Row("TRIN01.R01"), Row("TRIN01.R02")}));
  for (const char* gone : {"TRIN01.R01", "Desc01.R01", "TRIN01.R02", "Desc01.R02"})
    EXPECT_FALSE(Exists(Data(gone))) << gone;
  // The unchosen unreadable file stays, so being unreadable never gets a file deleted by itself.
  EXPECT_TRUE(Exists(Data("TRIN03.R07")));
}

// A pair is kept whole, and said so, when its reject file is held open (a viewer), changed
// or vanished since the list was made, or its description file is held. The other chosen
// files still go.
TEST_F(DelOldBTest, PairsThatMustStayAreKeptWholeAndReported) {
  struct Case {
    const char* what;
    std::function<void()> meanwhile;
    std::string message;
    bool descriptionStays;
  };
  // Both holders live outside the case lambdas so that a hold lasts through DeleteBClick; each
  // case resets them first.
  std::optional<DataFile> viewer;
  std::optional<FileHold> descHold;
  // These are the Windows paths of the pair each case must keep; TRIN06.R01 is the pair that must
  // still go.
  const std::string r = "C:\\MFW\\DATA\\TRIN05.R01", d = "C:\\MFW\\DATA\\Desc05.R01";
  const Case cases[] = {
      {"held open by a viewer",
       [&] {
         viewer.emplace();
         ASSERT_EQ(viewer->Open(Host(r)), RmStatus::Success);
       },
       "The reject file " + r + " is in use by another program. It and its description file " + d +
           " were not deleted.",
       true},
      {"description file held", [&] { descHold.emplace(Host(d)); },
       "The description file " + d + " of the reject file " + r +
           " is in use by another program. Neither file was deleted.",
       true},
      {"a record added since the list was made",
       [&] {
         // A record inserted after FormActivate changes the reject file after the list was made.
         DataFile file;
         ASSERT_EQ(file.Open(Host(r)), RmStatus::Success);
         std::string record = Record("RemBatch", {{"StringTransDate", "460102"}});
         ASSERT_EQ(file.Insert(record), RmStatus::Success);
       },
       "The reject file " + r +
           " has changed since the list was made. It and its description "
           "file " +
           d + " were not deleted.",
       true},
      {"gone since the list was made", [&] { std::filesystem::remove(Host(r)); },
       "The reject file " + r + " is no longer there. Its description file " + d +
           " was not deleted.",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    viewer.reset();
    descHold.reset();
    // The data folder is emptied so that each case starts from just the two fresh pairs.
    for (const auto& e : std::filesystem::directory_iterator(dir / "c/MFW/DATA"))
      std::filesystem::remove(e.path());
    MakePair(kData, "TRIN05.R01", {"460101"});
    MakePair(kData, "TRIN06.R01", {"460101"});
    flow.FormActivate();
    // The interference comes after FormActivate, between making the list and deleting from it.
    c.meanwhile();
    ui.ExpectShow(MessageKind::Information, c.message);
    // One deleted beside a failure: the window stays open, the kept pair still listed.
    EXPECT_FALSE(flow.DeleteBClick({Row("TRIN05.R01"), Row("TRIN06.R01")}));
    EXPECT_FALSE(Exists(Data("TRIN06.R01")));
    EXPECT_FALSE(Exists(Data("Desc06.R01")));
    // In all four cases the description file stays, even when the reject file itself has vanished.
    EXPECT_EQ(Exists(d), c.descriptionStays);
    // Only the kept pair remains listed; the deleted TRIN06.R01 has left the list.
    ASSERT_EQ(flow.Lines().size(), 1u);
    EXPECT_EQ(flow.Lines()[0].substr(0, 10), "TRIN05.R01");
    // Only the viewer case is retried. Its hold alone kept the pair, so releasing it lets row 0 go
    // and the window close.
    if (viewer) {
      // Once the viewer has let go, the pair can go.
      viewer.reset();
      ui.ExpectShow(MessageKind::Information, "The selected file was successfully deleted.");
      EXPECT_TRUE(flow.DeleteBClick({0}));
      EXPECT_FALSE(Exists(r));
      EXPECT_FALSE(Exists(d));
    }
  }
}

}  // namespace
}  // namespace upfold::test
