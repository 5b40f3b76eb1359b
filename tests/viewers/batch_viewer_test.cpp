// A batch viewer choosing, opening and showing a file: its checks and messages, the rows read
// as they are asked for, the sort by a column title, the bookmark, and the deletion of a
// reject.

#include <gtest/gtest.h>

#include <cstdio>

#include "ViewerFixture.h"
#include "viewers/BatchViewer.h"

namespace upfold::test {
namespace {

// Tail of the record manager's failure messages, joined after the "Unable to open" line with the
// viewer's carriage returns.
constexpr const char* kContact = "\r\rPlease contact Verrin, Inc. for assistance.";

// Looks cells up by column title, so the tests keep working when the column order of a viewer kind
// changes.
class BatchViewerTest : public ViewerFixture {
 protected:
  // The cells of a row, by column title.
  std::string Cell(BatchViewer& viewer, std::uint64_t row, const std::string& title) {
    // Valid only while a file is shown, since Rows() is null otherwise. A missing row or title
    // gives a marker string, so a wrong lookup shows in the failure output.
    const std::vector<ViewerColumn>& columns = viewer.Kind().columns;
    for (std::size_t i = 0; i < columns.size(); ++i)
      if (columns[i].title == title) {
        const BatchRow* r = viewer.Rows()->At(row);
        return r ? r->cells[i] : "<no row>";
      }
    return "<no column>";
  }
  // Returns -1 for an unknown title; SortByColumn gets that index as it is.
  int Column(BatchViewer& viewer, const std::string& title) {
    const std::vector<ViewerColumn>& columns = viewer.Kind().columns;
    for (std::size_t i = 0; i < columns.size(); ++i)
      if (columns[i].title == title) return static_cast<int>(i);
    return -1;
  }
};

TEST_F(BatchViewerTest, ShowsARemoteBatchChosenInLowerCase) {
  // ZED is entered first, so the key 1 order seen below differs from entry order.
  MakeBatch("TRIN01.RME", {Txn().Client("ZED").Desc("Drafting the lease"), Txn().Client("ACME")});
  BatchViewer viewer(ctx, dm, RemoteViewerKind(), "C:\\REMOTE");
  // The dialog answers in lower case; the caption below shows the name upper-cased, as the viewer
  // compares names.
  ui.ExpectOpenFiles({"C:\\MFW\\DATA\\trin01.rme"});
  ASSERT_EQ(viewer.Choose(), ChooseResult::Shown);
  ASSERT_EQ(ui.fileRequests.size(), 1u);
  // The initial folder comes from the viewer's fourth constructor argument.
  EXPECT_EQ(ui.fileRequests[0].initialDir, "C:\\REMOTE");
  EXPECT_EQ(ui.fileRequests[0].filter,
            "Marrowfield remote batches  (Trinxx.rme)|Trin??.rme|Marrowfield remote desc files "
            "(Descxx.rme)|Desc??.rme");
  EXPECT_EQ(viewer.Caption(),
            "Import Marrowfield Remote - Remote batch  C:\\MFW\\DATA\\TRIN01.RME");
  // The count text keeps its trailing space.
  EXPECT_EQ(viewer.CountText(), "2 records ");
  EXPECT_EQ(viewer.SortKey(), 1);
  // Key 1 order: client first.
  EXPECT_EQ(Cell(viewer, 0, "Client"), "ACME");
  // A row with no description record shows two spaces, not an empty cell.
  EXPECT_EQ(Cell(viewer, 0, "Desc"), "  ");  // no description record
  EXPECT_EQ(Cell(viewer, 1, "Client"), "ZED");
  // Descriptions come back padded to the field's width, so the trailing spaces are trimmed.
  EXPECT_EQ(TrimRight(Cell(viewer, 1, "Desc")), "Drafting the lease");
  EXPECT_EQ(Cell(viewer, 1, "A Hrs"), "1.00");
  // The one-letter type code is shown by its name, "F" as "Fee".
  EXPECT_EQ(Cell(viewer, 1, "Type"), "Fee");
  EXPECT_FALSE(ui.hourglass);
}

TEST_F(BatchViewerTest, RefusedNamesAndFailedOpeningsWithTheirMessages) {
  // {{}} is one default transaction, a valid record with the "+++" marker.
  MakeBatch("TRIN01.RME", {{}});
  // A batch with no records is refused as not valid.
  MakeBatch("TRIN02.RME", {}, true);                     // empty
  // A record whose marker field does not hold "+++" makes the batch invalid.
  MakeBatch("TRIN03.RME", {Txn().Marker("   ")}, true);  // no marker
  // No description file makes two messages: the viewer's own, then the record manager's error.
  MakeBatch("TRIN04.RME", {{}}, false);                  // no description file
  const std::string refused =
      "Choose a Marrowfield Remote file beginning with the letters 'TRIN'and ending with '.RME'.";
  const std::string notValid = "This batch is not a valid Marrowfield Windows remote batch.";
  struct Row {
    const char* chosen;
    std::vector<std::string> plain;
    ChooseResult result;
  };
  // The name rule is checked before any opening: a refused name gives Unchanged, a failed opening
  // gives Failed. The rule compares upper-cased, so trin04.rme passes it.
  const Row rows[] = {
      {"C:\\MFW\\DATA\\TRIN01.R01", {refused}, ChooseResult::Unchanged},
      {"C:\\MFW\\DATA\\DESC01.RME", {refused}, ChooseResult::Unchanged},
      {"C:\\MFW\\DATA\\TRIN02.RME", {notValid}, ChooseResult::Failed},
      {"C:\\MFW\\DATA\\TRIN03.RME", {notValid}, ChooseResult::Failed},
      {"C:\\MFW\\DATA\\trin04.rme",
       {"The description file (C:\\MFW\\DATA\\DESC04.RME) for the remote batch is missing.",
        "Btrieve error 12: The MicroKernel cannot find the specified file\r\rUnable to open "
        "RemDescTB \r(C:\\MFW\\DATA\\DESC04.RME)." +
            std::string(kContact)},
       ChooseResult::Failed},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.chosen);
    BatchViewer viewer(ctx, dm, RemoteViewerKind());
    // Messages are queued in the order expected; ui.Done() then checks that every one was shown.
    for (const std::string& text : row.plain) ui.ExpectShow(MessageKind::Plain, text);
    EXPECT_EQ(viewer.Open(row.chosen), row.result);
    EXPECT_FALSE(viewer.Shown());
    // Both tables are closed again after every outcome, including a refusal.
    EXPECT_FALSE(dm.Remote2TB.Active());
    EXPECT_FALSE(dm.RemoteDescTB.Active());
    EXPECT_FALSE(ui.hourglass);
    EXPECT_TRUE(ui.Done());
  }
}

// A refused name leaves the current file as it was; a failed opening closes it.
TEST_F(BatchViewerTest, ARefusedNameKeepsTheBatchShownAndAFailedOpeningHidesIt) {
  MakeBatch("TRIN01.RME", {{}});
  MakeBatch("TRIN02.RME", {});
  BatchViewer viewer(ctx, dm, RemoteViewerKind());
  ASSERT_EQ(viewer.Open("C:\\MFW\\DATA\\TRIN01.RME"), ChooseResult::Shown);

  ui.ExpectShow(MessageKind::Plain,
                "Choose a Marrowfield Remote file beginning with the letters 'TRIN'and ending with "
                "'.RME'.");
  EXPECT_EQ(viewer.Open("C:\\MFW\\DATA\\TRIN01.R01"), ChooseResult::Unchanged);
  EXPECT_TRUE(viewer.Shown());
  EXPECT_EQ(Cell(viewer, 0, "Client"), "ACME");

  ui.ExpectShow(MessageKind::Plain, "This batch is not a valid Marrowfield Windows remote batch.");
  EXPECT_EQ(viewer.Open("C:\\MFW\\DATA\\TRIN02.RME"), ChooseResult::Failed);
  // Nothing is left shown over closed tables.
  EXPECT_FALSE(viewer.Shown());
  EXPECT_EQ(viewer.Rows(), nullptr);
  // With nothing shown, the caption loses the file name and goes back to the plain title.
  EXPECT_EQ(viewer.Caption(), "Import  Marrowfield Remote  -  Remote batch");
}

TEST_F(BatchViewerTest, TitlesSortByTheirKeysAndOtherTitlesLeaveTheOrder) {
  // The three rows sort differently by each key: by employee AA, MM, ZZ give C, A, B; by date 1,
  // 2, 3 give C, A, B; by type C, F, T give B, A, C.
  MakeBatch("TRIN01.RME", {Txn().Client("B").Emp("ZZ").On(CivilDate{2026, 1, 3}).Type("C"),
                           Txn().Client("C").Emp("AA").On(CivilDate{2026, 1, 1}).Type("T"),
                           Txn().Client("A").Emp("MM").On(CivilDate{2026, 1, 2}).Type("F")});
  BatchViewer viewer(ctx, dm, RemoteViewerKind());
  ASSERT_EQ(viewer.Open("C:\\MFW\\DATA\\TRIN01.RME"), ChooseResult::Shown);
  const auto clients = [&] {
    std::string order;
    for (std::uint64_t row = 0; row < viewer.Rows()->Count(); ++row)
      order += Cell(viewer, row, "Client");
    return order;
  };
  EXPECT_EQ(clients(), "ABC");
  struct Row {
    const char* title;
    bool sorts;
    int key;
    const char* order;
  };
  // Rows run in sequence on one viewer. A title with no key returns false and keeps the previous
  // key and order, so "A Hrs" after "A Emp" still reads CAB.
  const Row rows[] = {{"A Emp", true, 2, "CAB"},   {"A Hrs", false, 2, "CAB"},
                      {"Date", true, 3, "CAB"},    {"Type", true, 4, "BAC"},
                      {"Suffix", false, 4, "BAC"}, {"Desc", false, 4, "BAC"},
                      {"Client", true, 1, "ABC"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.title);
    EXPECT_EQ(viewer.SortByColumn(Column(viewer, row.title)), row.sorts);
    EXPECT_EQ(viewer.SortKey(), row.key);
    EXPECT_EQ(clients(), row.order);
  }
}

TEST_F(BatchViewerTest, RowsAreReadAsAskedForNotTheWholeFile) {
  // Client codes rise with entry order, so key 1 order matches the index, and row i must read Ci.
  std::vector<Txn> txns(1000);
  for (int i = 0; i < 1000; ++i) {
    char client[8];
    // "C%04d" gives five characters plus the terminator, within the eight-byte buffer.
    std::snprintf(client, sizeof client, "C%04d", i);
    txns[static_cast<std::size_t>(i)].client = client;
  }
  MakeBatch("TRIN01.RME", txns);
  BatchViewer viewer(ctx, dm, RemoteViewerKind());
  ASSERT_EQ(viewer.Open("C:\\MFW\\DATA\\TRIN01.RME"), ChooseResult::Shown);
  BatchRows& rows = *viewer.Rows();
  EXPECT_EQ(rows.Count(), 1000u);
  EXPECT_EQ(Cell(viewer, 0, "Client"), "C0000");
  EXPECT_EQ(Cell(viewer, 999, "Client"), "C0999");
  EXPECT_EQ(Cell(viewer, 500, "Client"), "C0500");
  // 437 is read after 500, so the block holding it is read before the one already cached.
  EXPECT_EQ(Cell(viewer, 437, "Client"), "C0437");
  EXPECT_EQ(Cell(viewer, 436, "Client"), "C0436");  // block before a cached one, read backwards
  // Five scattered rows of a 1000-row file must cost at most five blocks, one per access, not a
  // read of the whole file.
  EXPECT_LE(rows.RecordsRead(), 5 * BatchRows::kBlockRows);
  // An index equal to the count gives no row.
  EXPECT_EQ(rows.At(1000), nullptr);

  // The bookmark follows its record into another order.
  viewer.SetBookmark(437);
  // Sorting by Client again still returns true, and the bookmark keeps pointing at the same
  // record.
  ASSERT_TRUE(viewer.SortByColumn(Column(viewer, "Client")));
  EXPECT_EQ(viewer.BookmarkRow(), 437u);
}

TEST_F(BatchViewerTest, FieldsWithoutAValueOfTheirTypeShowAMarker) {
  // The description file is made empty so that the hand-built batch record alone decides what is
  // shown.
  const std::string path = MakeFile("DESC01.RME", "RemBatchD");
  std::string bad = Rec("RemBatch")
                        .Text("ClientCode", "ACME")
                        .Raw("ActualHours", "\x12\x34\x56\x77")  // no sign nibble
                        .Raw("TransactionDate", std::string("\x20\x0d\xe9\x07", 4))  // month 13
                        .Text("Unassigned2", "+++");
  MakeFile("TRIN01.RME", "RemBatch", {bad});
  BatchViewer viewer(ctx, dm, RemoteViewerKind());
  ASSERT_EQ(viewer.Open("C:\\MFW\\DATA\\TRIN01.RME"), ChooseResult::Shown);
  // A field that cannot be read shows kUnreadableField, while the rest of the row is still shown;
  // the unset amount reads as 0.00.
  EXPECT_EQ(Cell(viewer, 0, "A Hrs"), kUnreadableField);
  EXPECT_EQ(Cell(viewer, 0, "Date"), kUnreadableField);
  EXPECT_EQ(Cell(viewer, 0, "A $"), "0.00");
  EXPECT_EQ(Cell(viewer, 0, "Client"), "ACME");
}

class RejectViewerTest : public BatchViewerTest {};

TEST_F(RejectViewerTest, StartsInTheDataFolderAndShowsReasonsOfEachRow) {
  MakeBatch("TRIN01.R07", {Txn().Client("A").Marker("+++4099"), Txn().Client("B").Marker("+++17"),
                           Txn().Client("C").Marker("+++0")});
  BatchViewer viewer(ctx, dm, RejectViewerKind());
  // Set after construction and before FirstActivation, so it is read on activation; with "G" the
  // data folder is shown first.
  values.DiagnosticSwitch = "G";
  ui.ExpectShow(MessageKind::Information, "C:\\MFW\\DATA");
  ui.ExpectOpenFiles({"C:\\MFW\\DATA\\TRIN01.R07"});
  ASSERT_EQ(viewer.FirstActivation(), ChooseResult::Shown);
  EXPECT_EQ(ui.fileRequests[0].initialDir, "C:\\MFW\\DATA");
  EXPECT_EQ(ui.fileRequests[0].filter,
            "MF Remote reject files Trinxx.Rxx|TRIN??.R??|All Files|*.*");
  EXPECT_EQ(viewer.Caption(),
            "Import Marrowfield Remote - Rejected transactions  C:\\MFW\\DATA\\TRIN01.R07");
  // The reasons come from the digits after "+++" in the marker; "+++0" gives no text.
  EXPECT_EQ(viewer.Reasons(0), "Error: Case frozen,Case closed,case");
  EXPECT_EQ(viewer.Reasons(1), "Error: emp,case");
  EXPECT_EQ(viewer.Reasons(2), "");
  // Entry order shows the sequence number right-justified in eight characters.
  EXPECT_EQ(Cell(viewer, 1, "Entry order"), "       2");
}

TEST_F(RejectViewerTest, NameRuleAndMessagesOfRejectFiles) {
  // The reject rule takes .RXY, though its message speaks of two numbers.
  MakeBatch("TRIN01.RXY", {Txn().Marker("+++1")});
  MakeBatch("TRIN01.R08", {});
  // R09 lacks its description file; R10 (below) has one but no batch file, and gives the "Unable
  // to open file" message instead.
  MakeBatch("TRIN01.R09", {{}}, false);
  const std::string refused =
      "Choose a Marrowfield Remote file beginning with the letters  'TRIN' and ending with "
      "'.Rxx' (xx=2 numbers).";
  struct Row {
    const char* chosen;
    std::vector<std::string> plain;
    ChooseResult result;
  };
  const Row rows[] = {
      {"C:\\MFW\\DATA\\TRIN01.RXY", {}, ChooseResult::Shown},
      {"C:\\MFW\\DATA\\TRIN01.RME", {refused}, ChooseResult::Unchanged},
      {"C:\\MFW\\DATA\\TRIN01.RM", {refused}, ChooseResult::Unchanged},
      {"C:\\MFW\\DATA\\TRIN01.R08",
       {"This batch is not a valid Marrowfield Windows remote reject batch."},
       ChooseResult::Failed},
      {"C:\\MFW\\DATA\\TRIN01.R09",
       {"The description file (C:\\MFW\\DATA\\DESC01.R09) for the remote reject batch is missing.",
        "Btrieve error 12: The MicroKernel cannot find the specified file\r\rUnable to open "
        "RejDescTB \r(C:\\MFW\\DATA\\DESC01.R09)." +
            std::string(kContact)},
       ChooseResult::Failed},
      {"C:\\MFW\\DATA\\TRIN01.R10",
       {"The file (C:\\MFW\\DATA\\TRIN01.R10) for the remote reject batch is missing.",
        "Btrieve error 12: The MicroKernel cannot find the specified file\r\rUnable to open "
        "file\r(C:\\MFW\\DATA\\TRIN01.R10)." +
            std::string(kContact)},
       ChooseResult::Failed},
  };
  // Made before the loop, so the R10 row fails on the batch file rather than on its description.
  MakeFile("DESC01.R10", "RemBatchD");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.chosen);
    BatchViewer viewer(ctx, dm, RejectViewerKind());
    for (const std::string& text : row.plain) ui.ExpectShow(MessageKind::Plain, text);
    EXPECT_EQ(viewer.Open(row.chosen), row.result);
    EXPECT_TRUE(ui.Done());
  }
}

TEST_F(RejectViewerTest, DeletionAsksFirstAndRemovesOnlyThatReject) {
  MakeBatch("TRIN01.R01", {Txn().Client("A"), Txn().Client("B"), Txn().Client("C")});
  BatchViewer viewer(ctx, dm, RejectViewerKind());
  ASSERT_EQ(viewer.Open("C:\\MFW\\DATA\\TRIN01.R01"), ChooseResult::Shown);
  // Answering No leaves the row and the count unchanged and returns false.
  ui.ExpectAsk(MessageKind::Question, kDeleteQuestion, Answer::No);
  EXPECT_FALSE(viewer.DeleteRow(1));
  EXPECT_EQ(viewer.CountText(), "3 records ");

  ui.ExpectAsk(MessageKind::Question, kDeleteQuestion, Answer::Yes);
  EXPECT_TRUE(viewer.DeleteRow(1));
  EXPECT_EQ(viewer.CountText(), "2 records ");
  EXPECT_EQ(Cell(viewer, 0, "Client"), "A");
  EXPECT_EQ(Cell(viewer, 1, "Client"), "C");
  // After closing, the stored file holds the two remaining rejects.
  viewer.Close();
  ASSERT_EQ(Stored("TRIN01.R01").size(), 2u);

  // A remote batch is never changed.
  MakeBatch("TRIN01.RME", {{}});
  BatchViewer remote(ctx, dm, RemoteViewerKind());
  ASSERT_EQ(remote.Open("C:\\MFW\\DATA\\TRIN01.RME"), ChooseResult::Shown);
  // No question is queued here; the remote viewer refuses the deletion.
  EXPECT_FALSE(remote.DeleteRow(0));
}

}  // namespace
}  // namespace upfold::test
