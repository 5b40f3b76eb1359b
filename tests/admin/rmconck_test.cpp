// The conflict-check permissions logic over RmConIds in a temporary data folder.

#include "admin/RmConCk.h"

#include <gtest/gtest.h>

#include "admin/WorkstationFixture.h"
#include "platform/FileHold.h"

namespace upfold::test {
namespace {

class RmConCkTest : public WorkstationFixture {
 protected:
  // selectedRow is shared with the window, which is why the row FormActivate picks can be checked
  // here.
  RmConCk Make() { return RmConCk(*ctx, selectedRow); }
  // Rows are compared untrimmed, so padding written by an add stays visible.
  static std::vector<std::string> Filled(const RmConCk& w) {
    std::vector<std::string> rows;
    for (std::size_t i = 1; i < w.Rows().size(); ++i)
      if (!w.Rows()[i].empty()) rows.push_back(w.Rows()[i]);
    return rows;
  }
  int selectedRow = 0;
};

TEST_F(RmConCkTest, DeleteRightAfterOpeningOffersTheFirstRow) {
  WriteData("RmConIds", "23\r\n12\r\n");
  RmConCk w = Make();
  w.FormActivate();
  EXPECT_EQ(w.Rows()[0], "Remote WSID");
  // Loaded lines keep their file order, 23 before 12.
  EXPECT_EQ(Filled(w), (std::vector<std::string>{"23", "12"}));
  // Opening selects row 1, the first entry, so Delete pressed right away asks about 23.
  EXPECT_EQ(selectedRow, 1);
  ui.ExpectAsk(MessageKind::Question, "Are you sure you want to delete 23?", Answer::Yes);
  w.DeleteBBClick();
  EXPECT_EQ(Filled(w), (std::vector<std::string>{"12"}));
  w.SaveBBClick();
  EXPECT_EQ(ReadData("RmConIds"), "12\r\n");
}

// With no file, FormActivate creates it empty and leaves no row to delete.
TEST_F(RmConCkTest, AMissingListIsCreatedAndNothingIsSelected) {
  RmConCk w = Make();
  w.FormActivate();
  EXPECT_EQ(ReadData("RmConIds"), "");
  ui.ExpectShow(MessageKind::Information, "Please select a row to delete.");
  w.DeleteBBClick();
}

TEST_F(RmConCkTest, AddingChecksSortsAndSaves) {
  WriteData("RmConIds", "AB\r\n");
  RmConCk w = Make();
  w.FormActivate();
  ui.ExpectShow(MessageKind::Information, "Please enter a WSID.");
  // A WSID of spaces is refused as empty, and focus returns to the WSID box.
  w.OKBBClick("  ");
  EXPECT_TRUE(w.TakeFocusWsid());
  ui.ExpectShow(MessageKind::Error, "An entry with the WSID of AB already exists.");
  w.OKBBClick("AB");
  EXPECT_TRUE(w.TakeFocusWsid());
  EXPECT_FALSE(w.Changed());
  w.OKBBClick("Z1");
  w.OKBBClick("A1");
  // "Z" is padded to two characters, and "Z " sorts before "Z1" because a space comes before any
  // digit.
  w.OKBBClick("Z");
  EXPECT_EQ(Filled(w), (std::vector<std::string>{"A1", "AB", "Z ", "Z1"}));
  EXPECT_TRUE(w.SaveEnabled());
  w.SaveBBClick();
  EXPECT_EQ(ReadData("RmConIds"), "A1\r\nAB\r\nZ \r\nZ1\r\n");
  EXPECT_FALSE(w.SaveEnabled());
}

TEST_F(RmConCkTest, LinesAreKeptAsTheyStand) {
  // Text after the WSID is kept whole, the blank line is dropped, and the LF-only ending still
  // ends a line.
  WriteData("RmConIds", "12 remote office\r\n\r\n23\n");
  RmConCk w = Make();
  w.FormActivate();
  EXPECT_EQ(Filled(w), (std::vector<std::string>{"12 remote office", "23"}));
  w.OKBBClick("01");
  w.SaveBBClick();
  // Saving rewrites every line with CRLF, with the new 01 sorted first.
  EXPECT_EQ(ReadData("RmConIds"), "01\r\n12 remote office\r\n23\r\n");
}

TEST_F(RmConCkTest, LeavingWithChangesAsksAndAFailedSaveKeepsThem) {
  WriteData("RmConIds", "12\r\n");
  RmConCk w = Make();
  w.FormActivate();
  w.OKBBClick("34");
  ui.ExpectAsk(MessageKind::Question, "All changes will be ignored. Is this ok?", Answer::No);
  // No keeps the window open and the unsaved 34 in the list.
  EXPECT_FALSE(w.CanClose());
  {
    FileHold hold(Data("RmConIds"));
    ui.ExpectShow(MessageKind::Error,
                  "The process cannot access the file because it is being used by another "
                  "process.\r\rUnable to rewrite the file \r(C:\\MFW\\DATA\\RmConIds).\r\rPlease "
                  "contact Verrin, Inc. for assistance.");
    w.SaveBBClick();
  }
  // The failed save leaves the file as it was and Save enabled.
  EXPECT_EQ(ReadData("RmConIds"), "12\r\n");
  EXPECT_TRUE(w.SaveEnabled());
  ui.ExpectAsk(MessageKind::Question, "All changes will be ignored. Is this ok?", Answer::Yes);
  // Yes closes without writing, so 34 never reaches the file.
  EXPECT_TRUE(w.CanClose());
  EXPECT_EQ(ReadData("RmConIds"), "12\r\n");
}

}  // namespace
}  // namespace upfold::test
