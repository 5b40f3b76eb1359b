// The Remote WSID Lookups logic over a real employee file and Remids in a temporary data folder.

#include <gtest/gtest.h>

#include "admin/RemoteWsidLookups.h"
#include "admin/WorkstationFixture.h"
#include "data/FixedText.h"
#include "platform/FileHold.h"

namespace upfold::test {
namespace {

using Row = RemoteWsidLookups::Row;
// Employees appear in the name column as last name, a comma, then first name.
constexpr const char* kDaniel = "Beaumont,Daniel";

class RemoteWsidLookupsTest : public WorkstationFixture {
 protected:
  RemoteWsidLookupsTest() {
    AddEmployee("DBE", "Daniel", "Beaumont");
    AddEmployee("SKW", "Sofia", "Kowal");
  }
  // selectedRow lives in the fixture and is handed to each window made here, which is how one test
  // carries a selection from one window to the next.
  RemoteWsidLookups Make() { return RemoteWsidLookups(*ctx, *dm, selectedRow); }
  // The filled rows after the titles, cells trimmed on the right.
  static std::vector<Row> Filled(const RemoteWsidLookups& w) {
    // Row 0 holds the titles, so filled rows start at 1. Rows with an empty first cell count as
    // unused grid rows.
    std::vector<Row> rows;
    for (std::size_t i = 1; i < w.Rows().size(); ++i) {
      Row r = w.Rows()[i];
      // find_last_not_of gives npos for an all-space cell, and npos + 1 wraps to 0, so a cell of
      // spaces is erased to empty.
      for (std::string& cell : r) cell.erase(cell.find_last_not_of(' ') + 1);
      if (!r[0].empty()) rows.push_back(r);
    }
    return rows;
  }

  int selectedRow = 0;
};

TEST_F(RemoteWsidLookupsTest, LoadsTheListWithNamesAndAllEmployees) {
  // Each line is a two-character WSID followed by a four-character employee code. "23SKW and more"
  // shows that text after those six characters is ignored, and a blank code stands for all
  // employees.
  WriteData("Remids", "12DBE \r\n34    \r\n23SKW and more\r\n");
  RemoteWsidLookups w = Make();
  ASSERT_TRUE(w.FormActivate());
  EXPECT_EQ(w.Rows()[0], (Row{"Remote WSID", "Employee code", "Employee name"}));
  EXPECT_EQ(Filled(w), (std::vector<Row>{
                           {"12", "DBE", std::string(kDaniel)},
                           {"34", "", "All employees"},
                           {"23", "SKW", "Kowal,Sofia"},  // read as it stands: not sorted
                       }));
  // The grid keeps ten rows, titles included, even with only three entries.
  EXPECT_EQ(w.Rows().size(), 10u);
  // Loading changes nothing, so Save starts disabled.
  EXPECT_FALSE(w.SaveEnabled());
}

TEST_F(RemoteWsidLookupsTest, AMissingEmployeeIsDroppedOnYesAndKeptOnNo) {
  for (const Answer answer : {Answer::Yes, Answer::No}) {
    SCOPED_TRACE(answer == Answer::Yes ? "Yes" : "No");
    // "AB1234" gives WSID AB and code 1234, which matches no employee, so loading asks about it.
    WriteData("Remids", "AB1234\r\nCDDBE \r\n");
    ui.ExpectAsk(
        MessageKind::Question,
        "No employee record was found with employee code (1234). This will be deleted. OK?",
        answer);
    RemoteWsidLookups w = Make();
    ASSERT_TRUE(w.FormActivate());
    if (answer == Answer::Yes) {
      // The next line takes the dropped line's row; the change waits for Save.
      EXPECT_EQ(Filled(w), (std::vector<Row>{{"CD", "DBE", kDaniel}}));
      EXPECT_TRUE(w.SaveEnabled());
    } else {
      EXPECT_EQ(Filled(w), (std::vector<Row>{{"AB", "1234", "No employee record found!"},
                                             {"CD", "DBE", kDaniel}}));
      EXPECT_FALSE(w.SaveEnabled());
    }
    // Either answer leaves the file untouched until Save is pressed.
    EXPECT_EQ(ReadData("Remids"), "AB1234\r\nCDDBE \r\n");
  }
}

TEST_F(RemoteWsidLookupsTest, DamagedLinesLoseNothingTheyHold) {
  // A short line, a blank WSID and a byte Windows-1252 leaves undefined.
  WriteData("Remids", "Q\r\n  DBE \r\n\x81Z\n\r\n");
  RemoteWsidLookups w = Make();
  ASSERT_TRUE(w.FormActivate());
  // The blank-WSID line is absent from the filled rows. The short line and the odd-byte line keep
  // their WSID and have no code.
  EXPECT_EQ(Filled(w),
            (std::vector<Row>{{"Q", "", "All employees"}, {"\x81Z", "", "All employees"}}));
  // A later save writes the entries back as they were read, in grid order.
  w.OKBBClick("AA", "");
  // The new AA sorts first, and each entry is written padded to six characters with CRLF, even
  // where the line was short or ended in LF only. The blank-WSID line is not written back.
  w.SaveBBClick();
  EXPECT_EQ(ReadData("Remids"), "AA    \r\nQ     \r\n\x81Z    \r\n");
}

TEST_F(RemoteWsidLookupsTest, AMissingListIsCreatedEmpty) {
  RemoteWsidLookups w = Make();
  // With no Remids file, loading creates it empty rather than failing.
  ASSERT_TRUE(w.FormActivate());
  EXPECT_TRUE(Filled(w).empty());
  EXPECT_EQ(ReadData("Remids"), "");
}

TEST_F(RemoteWsidLookupsTest, NoEmployeesStopsBeforeTheList) {
  // The employee file is recreated empty, so no employee exists even though Remids names one.
  std::filesystem::remove(Data("YEmpl.lf"));
  ASSERT_EQ(DataFile::Create(Data("YEmpl.lf"), *FileSpecFor("EMP")), RmStatus::Success);
  WriteData("Remids", "12DBE \r\n");
  ui.ExpectShow(MessageKind::Plain,
                "There are no employees in your employee file C:\\MFW\\DATA\\Yempl.lf.\r\rYou "
                "must add employees to your file before you can run this program");
  RemoteWsidLookups w = Make();
  // FormActivate fails before filling even the titles row, which stays empty.
  EXPECT_FALSE(w.FormActivate());
  EXPECT_EQ(w.Rows()[0], Row{});
  EXPECT_TRUE(Filled(w).empty());
}

TEST_F(RemoteWsidLookupsTest, AddingSortsAndSaveWritesTheListAtOnce) {
  WriteData("Remids", "");
  RemoteWsidLookups w = Make();
  ASSERT_TRUE(w.FormActivate());
  // Add shows the entry panel and asks for focus on the WSID box.
  w.AddBBClick();
  EXPECT_TRUE(w.AddPanelVisible());
  EXPECT_EQ(w.TakeFocus(), RemoteWsidLookups::Focus::WsidEdit);
  // Choosing one employee enables the code combo and asks for its list to drop down.
  w.OneEmpRBClick();
  EXPECT_TRUE(w.ComboEnabled());
  EXPECT_TRUE(w.TakeDropDown());
  // Picking a code fills the name label, which is padded on the right; hence the trim.
  w.EmpCodeDBLCChange("DBE");
  EXPECT_EQ(TrimRight(w.NameLabel()), kDaniel);
  w.OKBBClick("ZZ", "DBE");
  // Going back to all employees disables the combo, so the next two entries have blank codes.
  w.AllEmpRBClick();
  EXPECT_FALSE(w.ComboEnabled());
  w.OKBBClick("AA", "");
  w.OKBBClick("A", "");
  // Entries are kept sorted as they are added: "A" comes before "AA", and both come before "ZZ".
  EXPECT_EQ(Filled(w),
            (std::vector<Row>{
                {"A", "", "All employees"}, {"AA", "", "All employees"}, {"ZZ", "DBE", kDaniel}}));
  EXPECT_TRUE(w.SaveEnabled());
  const std::size_t files = DataFileCount();
  // Save writes at once, clears the changed state and disables itself. The file-count check shows
  // it leaves no extra file in the data folder.
  w.SaveBBClick();
  EXPECT_EQ(ReadData("Remids"), "A     \r\nAA    \r\nZZDBE \r\n");
  EXPECT_FALSE(w.SaveEnabled());
  EXPECT_FALSE(w.Changed());
  EXPECT_EQ(DataFileCount(), files);  // no temporary file left beside it
}

TEST_F(RemoteWsidLookupsTest, AddRefusesWhatCannotBeAnEntry) {
  struct Case {
    const char* wsid;
    bool oneEmployee;
    const char* combo;
    const char* message;
    RemoteWsidLookups::Focus focus;
  };
  // A blank WSID is refused, and so are duplicates, which are named with their existing code. For
  // AB that code is empty, so the message ends after "code of ". In one-employee mode the cases
  // are a blank code, an unknown three-letter code shown padded to four, and a five-letter code
  // that is refused although it begins with a real code.
  const Case cases[] = {
      {" ", false, "", "Please enter a WSID.", RemoteWsidLookups::Focus::WsidEdit},
      {"AB", false, "", "An entry with the WSID of AB already exists with an employee code of ",
       RemoteWsidLookups::Focus::WsidEdit},
      {"CD", false, "", "An entry with the WSID of CD already exists with an employee code of DBE",
       RemoteWsidLookups::Focus::WsidEdit},
      {"EF", true, " ", "Please choose an employee code.", RemoteWsidLookups::Focus::EmployeeCombo},
      {"EF", true, "XYZ", "Code XYZ  is not a valid employee code.",
       RemoteWsidLookups::Focus::EmployeeCombo},
      {"EF", true, "DBEXX", "Code DBEXX is not a valid employee code.",
       RemoteWsidLookups::Focus::EmployeeCombo},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    WriteData("Remids", "AB    \r\nCDDBE \r\n");
    RemoteWsidLookups w = Make();
    ASSERT_TRUE(w.FormActivate());
    if (c.oneEmployee) w.OneEmpRBClick();
    ui.ExpectShow(MessageKind::Plain, c.message);
    w.OKBBClick(c.wsid, c.combo);
    // Focus returns to the field at fault, and no refused entry changes the list or its state.
    EXPECT_EQ(w.TakeFocus(), c.focus);
    EXPECT_FALSE(w.Changed());
    EXPECT_EQ(Filled(w).size(), 2u);
  }
}

TEST_F(RemoteWsidLookupsTest, DeleteActsOnTheRowSelectedInThisRun) {
  WriteData("Remids", "12DBE \r\n34    \r\n");
  {
    RemoteWsidLookups w = Make();
    ASSERT_TRUE(w.FormActivate());
    ui.ExpectShow(MessageKind::Plain, "Select a row to delete.");
    // Before any selection, Delete only asks for a row.
    w.DeleteBBClick();
    // Row 2 is the second entry, since row 0 holds the titles. The question shows that entry's
    // six-character line and its name.
    w.SelectCell(2);
    ui.ExpectAsk(MessageKind::Question, "Are you sure you want to delete \r\r34    All employees?",
                 Answer::No);
    // Answering No leaves both entries and the changed state as they were.
    w.DeleteBBClick();
    EXPECT_FALSE(w.Changed());
    EXPECT_EQ(Filled(w).size(), 2u);
  }
  // A later showing in the same run still has row 2 selected.
  RemoteWsidLookups w = Make();
  ASSERT_TRUE(w.FormActivate());
  ui.ExpectAsk(MessageKind::Question, "Are you sure you want to delete \r\r34    All employees?",
               Answer::Yes);
  // The selection made in the earlier window is still in selectedRow, so Delete here asks about
  // the same entry without any SelectCell.
  w.DeleteBBClick();
  EXPECT_EQ(Filled(w), (std::vector<Row>{{"12", "DBE", kDaniel}}));
  EXPECT_TRUE(w.SaveEnabled());
  // Row 2 is empty now.
  ui.ExpectShow(MessageKind::Plain, "Select a row to delete.");
  w.DeleteBBClick();
}

TEST_F(RemoteWsidLookupsTest, LeavingWithChangesAsksFirst) {
  WriteData("Remids", "");
  RemoteWsidLookups w = Make();
  ASSERT_TRUE(w.FormActivate());
  EXPECT_TRUE(w.CanClose());  // nothing changed: no question
  w.OKBBClick("AB", "");
  ui.ExpectAsk(MessageKind::Question, "All changes will be ignored. Is this ok?", Answer::No);
  // No keeps the window open, with the unsaved entry still there and Save still enabled.
  EXPECT_FALSE(w.CanClose());
  EXPECT_TRUE(w.SaveEnabled());
  EXPECT_EQ(Filled(w).size(), 1u);
  ui.ExpectAsk(MessageKind::Question, "All changes will be ignored. Is this ok?", Answer::Yes);
  // Yes lets the window close without writing, so the file stays empty.
  EXPECT_TRUE(w.CanClose());
  EXPECT_EQ(ReadData("Remids"), "");
}

TEST_F(RemoteWsidLookupsTest, AFailedSaveKeepsTheOldListAndTheChanges) {
  WriteData("Remids", "12DBE \r\n");
  RemoteWsidLookups w = Make();
  ASSERT_TRUE(w.FormActivate());
  w.OKBBClick("AB", "");
  {
    // Another program holds the list open.
    FileHold hold(Data("Remids"));
    // The assertion makes sure the hold really took, so the failure below comes from the held
    // file.
    ASSERT_TRUE(hold.Held());
    ui.ExpectShow(MessageKind::Plain,
                  "The process cannot access the file because it is being used by another "
                  "process.\r\rUnable to \"rewrite\" file \r(C:\\MFW\\DATA\\Remids).\r\rPlease "
                  "contact Verrin, Inc. for assistance.");
    // The message carries the system's own text and the file's path. The old list is kept and Save
    // stays enabled, so the change can be saved again later.
    w.SaveBBClick();
  }
  EXPECT_EQ(ReadData("Remids"), "12DBE \r\n");
  EXPECT_TRUE(w.SaveEnabled());
  // A data folder on a drive that is not mapped cannot be bound to the file.
  values.DataPath = "Q:\\DATA";
  ui.ExpectShow(MessageKind::Plain,
                "The system cannot find the path specified.\r\rUnable to \"assignfile\" \r(Q:\\DATA"
                "\\Remids).\r\rPlease contact Verrin, Inc. for assistance.");
  w.SaveBBClick();
  EXPECT_TRUE(w.Changed());
  values.DataPath = "C:\\MFW\\DATA";
  // With the path restored the held change saves, sorted after the existing 12.
  w.SaveBBClick();
  EXPECT_EQ(ReadData("Remids"), "12DBE \r\nAB    \r\n");
}

}  // namespace
}  // namespace upfold::test
