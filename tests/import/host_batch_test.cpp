/*
 * Tests HostBatch's checks on the host batch files Trin01.s and Desc01.s in the data folder before
 * an import. It covers making them from the templates, making an empty batch afresh, passing a
 * batch with records to the unmerged-batch dialog, and reporting missing templates or files.
 * FakeUnMerged returns a set outcome and does the erase itself, the UI fixture is told which
 * messages to expect, and a fake clock adds up sleeps. Most tests build the host files with
 * MakeHost and call CheckForTrin. They then close the tables and delete both files, so each loop
 * pass starts with none.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "ImportCommandFixture.h"
#include "import/HostBatch.h"
#include "import/ImportRegister.h"
#include "import/UnMergedDialog.h"

namespace upfold::test {
namespace {
using namespace command;

// The unmerged-batch dialog answered with a fixed outcome; "Erase" removes both host files
// as the dialog does.
class FakeUnMerged final : public UnMergedDialog {
 public:
  explicit FakeUnMerged(std::string dataDir) : dataDir_(std::move(dataDir)) {}
  // Records each call as "name|date". Choice 3 without stop is the erase, so both host files go
  // before returning. When created is false it returns nullopt, which stands for a dialog that
  // never came up.
  std::optional<UnMergedOutcome> Show(const std::string& name, const std::string& date) override {
    shown.push_back(name + "|" + date);
    if (outcome.choice == 3 && !outcome.stop) {
      std::filesystem::remove(dataDir_ + "/Trin01.s");
      std::filesystem::remove(dataDir_ + "/Desc01.s");
    }
    if (!created) return std::nullopt;
    return outcome;
  }
  UnMergedOutcome outcome;
  bool created = true;
  std::vector<std::string> shown;

 private:
  std::string dataDir_;
};

class HostBatchTest : public CommandFixture {
 protected:
  // The header is the Desc record whose characters 4 to 12 are nine X's; the batch's header text
  // follows from character 13.
  std::string HeaderText() {
    for (const std::string& r : Stored("MFW/DATA/Desc01.s"))
      if (r.substr(4, 9) == "XXXXXXXXX") return r.substr(13);
    return "<no header>";
  }
  // Writes the given number of host records with clients C0, C1, … and one Desc header record, or
  // no Desc records when header is empty.
  void MakeHost(int records, const std::string& header) {
    std::vector<std::string> recs;
    for (int i = 0; i < records; ++i) recs.push_back(HostRecord("C" + std::to_string(i)));
    Make("MFW/DATA/Trin01.s", "Batch", recs);
    Make("MFW/DATA/Desc01.s", "TrDesc",
         header.empty() ? std::vector<std::string>{} : std::vector<std::string>{header});
  }

  // Declared before host so that it is built first, since host is given it at construction.
  FakeUnMerged unMerged{dir / "c/MFW/DATA"};
  HostBatch host{ctx, dm, unMerged};
};

TEST_F(HostBatchTest, MissingHostFilesAreMadeFromTheTemplatesWithTheBatchHeader) {
  EXPECT_TRUE(host.CheckForTrin(false));
  EXPECT_TRUE(HostExists("MFW/DATA/Trin01.s"));
  // A new header is 40 blanks for the name, the working date 250320, N, then 31 blanks: 78
  // characters.
  EXPECT_EQ(HeaderText(), std::string(40, ' ') + "250320" + "N" + std::string(31, ' '));
  EXPECT_TRUE(Stored("MFW/DATA/Trin01.s").empty());
  EXPECT_TRUE(dm.TrinScratchTB.Active());
  EXPECT_EQ(clock.TotalSlept(), 0u);
}

TEST_F(HostBatchTest, AnEmptyHostBatchIsMadeAfreshUnlessAnInterruptedImportGoesOn) {
  for (bool continueInterrupted : {false, true}) {
    SCOPED_TRACE(continueInterrupted);
    MakeHost(0, Header("Old batch", "250101"));
    const std::uint64_t slept = clock.TotalSlept();
    EXPECT_TRUE(host.CheckForTrin(continueInterrupted));
    dm.CloseAllTables();
    // Made afresh: a new header with the working date; kept: the old header.
    EXPECT_EQ(HeaderText().substr(0, 47), continueInterrupted ? LeftFit("Old batch", 40) + "250101N"
                                                              : std::string(40, ' ') + "250320N");
    // Making the batch afresh sleeps 1000 on the fake clock; going on with an interrupted import
    // keeps the old header and does not sleep.
    EXPECT_EQ(clock.TotalSlept() - slept, continueInterrupted ? 0u : 1000u);
    EXPECT_TRUE(unMerged.shown.empty());
    std::filesystem::remove(dir / "c/MFW/DATA/Trin01.s");
    std::filesystem::remove(dir / "c/MFW/DATA/Desc01.s");
  }
}

TEST_F(HostBatchTest, AnEmptyHostBatchHeldByAnotherWorkstationStopsTheImport) {
  MakeHost(0, "");
  // Keeping the empty host file open is what makes deleting it fail.
  DataFile other;  // another workstation keeps the file open
  ASSERT_EQ(other.Open(dir / "c/MFW/DATA/Trin01.s"), RmStatus::Success);
  ui.ExpectShow(MessageKind::Error,
                "Unable to delete empty file C:\\MFW\\DATA\\Trin01.s.\r\rPossible reasons:\r   The "
                "file is being used by another workstation  (they should exit).\r   The file is "
                "locked  (exit and re-boot).\r   You do not have rights to delete a file." +
                    kContact);
  EXPECT_FALSE(host.CheckForTrin(false));
  // The sleep before the delete is still counted though the check fails.
  EXPECT_EQ(clock.TotalSlept(), 1000u);
}

TEST_F(HostBatchTest, AHostBatchWithRecordsIsReusedWhenAnInterruptedImportGoesOn) {
  MakeHost(2, Header("Batch one", "250310"));
  EXPECT_TRUE(host.CheckForTrin(true));
  EXPECT_TRUE(unMerged.shown.empty());
  EXPECT_EQ(Stored("MFW/DATA/Trin01.s").size(), 2u);
}

TEST_F(HostBatchTest, AnUnmergedBatchGoesToTheDialogAndItsOutcomeDecides) {
  // Each outcome is {choice, stop}. 4 with stop exits, and 3 with stop cancels the erase; both
  // leave the records and fail. 2 appends and goes on, and 3 erases the 2 records and goes on. 0
  // runs runTrim and still fails.
  struct Case {
    const char* what;
    UnMergedOutcome outcome;
    bool result;
    std::size_t recordsAfter;
    bool merged;
  } cases[] = {
      {"exit", {4, true}, false, 2, false},
      {"cancelled erase", {3, true}, false, 2, false},
      {"append", {2, false}, true, 2, false},
      {"erase", {3, false}, true, 0, false},
      {"print and merge", {0, false}, false, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeHost(2, Header("Batch one", "250310"));
    unMerged.outcome = c.outcome;
    unMerged.shown.clear();
    bool merged = false;
    host.runTrim = [&merged] { merged = true; };
    EXPECT_EQ(host.CheckForTrin(false), c.result);
    // The name is padded to 39 characters, and the header date 250310 is shown as 03/10/2005.
    EXPECT_EQ(unMerged.shown, (std::vector<std::string>{LeftFit("Batch one", 39) + "|03/10/2005"}));
    EXPECT_EQ(merged, c.merged);
    // The Trin scratch table is left open exactly when the check succeeds.
    EXPECT_EQ(dm.TrinScratchTB.Active(), c.result);
    dm.CloseAllTables();
    EXPECT_EQ(Stored("MFW/DATA/Trin01.s").size(), c.recordsAfter);
    std::filesystem::remove(dir / "c/MFW/DATA/Trin01.s");
    std::filesystem::remove(dir / "c/MFW/DATA/Desc01.s");
  }
}

// Register entries are (run, workstation, row, client). Erasing drops, for each row of this batch
// (workstation 01, matching client), only the newest run's entry: 2011C0 and 2012C1 go. 1011C0
// (older run), 2021C0 (another workstation) and 2012XX (another client) stay. Appending keeps all
// five.
TEST_F(HostBatchTest, AnErasedBatchTakesTheNewestEntriesOfItsRowsWithItAndNoOthers) {
  for (const bool erase : {false, true}) {
    SCOPED_TRACE(erase ? "erase" : "append");
    MakeHost(2, Header("Batch one", "250310"));  // rows 1 and 2, clients C0 and C1
    {
      ImportRegister reg(*fs, "C:\\MFW\\DATA");
      std::string error;
      ASSERT_TRUE(reg.Open(true, &error)) << error;
      // Run 1 posted row 1 of a batch merged since; run 2 this batch's rows. Another
      // workstation's row 1, and a row 2 of another client, are no rows of this batch.
      const std::tuple<std::uint64_t, const char*, std::uint64_t, const char*> entries[] = {
          {1, "01", 1, "C0"},
          {2, "01", 1, "C0"},
          {2, "02", 1, "C0"},
          {2, "01", 2, "C1"},
          {2, "01", 2, "XX"}};
      for (const auto& [run, ws, row, client] : entries) {
        RegisterEntry e;
        e.identity = "ID";
        e.run = run;
        e.hostWs = ws;
        e.hostAuto = row;
        e.client = client;
        e.caseSuffix = "1";
        reg.Note(e);
      }
      ASSERT_TRUE(reg.Commit(&error)) << error;
    }
    // 3 is the erase and 2 the append, neither stopping.
    unMerged.outcome = {erase ? 3 : 2, false};
    EXPECT_TRUE(host.CheckForTrin(false));
    dm.CloseAllTables();
    ImportRegister reg(*fs, "C:\\MFW\\DATA");
    std::string error;
    ASSERT_TRUE(reg.Open(false, &error)) << error;
    std::vector<std::string> left;
    // Each run is forgotten after it is listed, so the register is empty when the next pass writes
    // its entries.
    for (std::uint64_t run : {1, 2}) {
      for (const RegisterEntry& e : reg.OfRun(run, &error))
        left.push_back(std::to_string(run) + e.hostWs + std::to_string(e.hostAuto) +
                       Trim(e.client));
      ASSERT_TRUE(reg.ForgetRun(run, &error)) << error;
    }
    const std::vector<std::string> kept = {"1011C0", "2021C0", "2012XX"};
    const std::vector<std::string> all = {"1011C0", "2011C0", "2021C0", "2012C1", "2012XX"};
    EXPECT_EQ(left, erase ? kept : all);
    std::filesystem::remove(dir / "c/MFW/DATA/Trin01.s");
    std::filesystem::remove(dir / "c/MFW/DATA/Desc01.s");
  }
}

TEST_F(HostBatchTest, ADialogWhoseCreationDidNotCompleteStopsTheImport) {
  MakeHost(1, Header("B", "250310"));
  // Show then returns nullopt, so the check fails and leaves the hourglass off.
  unMerged.created = false;
  EXPECT_FALSE(host.CheckForTrin(false));
  EXPECT_FALSE(ui.hourglass);
}

TEST_F(HostBatchTest, MissingTemplatesAreReported) {
  struct Case {
    const char* missing;
    std::string message;
  } cases[] = {
      {"Trin.clo", "The file C:\\MFW\\PGM\\Trin.clo is missing!" + kContact},
      {"Desc.clo", "The file C:\\MFW\\PGM\\Desc.clo is missing." + kContact},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.missing);
    const std::string templ = dir / (std::string("c/MFW/PGM/") + c.missing);
    std::filesystem::rename(templ, templ + ".away");
    ui.ExpectShow(MessageKind::Plain, c.message);
    EXPECT_FALSE(host.CheckForTrin(false));
    std::filesystem::rename(templ + ".away", templ);
    dm.CloseAllTables();
    std::filesystem::remove(dir / "c/MFW/DATA/Trin01.s");
  }
  // RemTrin.clo is checked on its own by CheckForRemTrinClo, with a different wording.
  std::filesystem::remove(dir / "c/MFW/PGM/RemTrin.clo");
  ui.ExpectShow(MessageKind::Plain,
                "The file, C:\\MFW\\PGM\\RemTrin.clo, does not exist." + kContact);
  EXPECT_FALSE(host.CheckForRemTrinClo());
}

// With no header present, GetDescTB writes one and reads it back: a 39-blank name and the working
// date as 03/20/2005. It leaves the Desc scratch table closed.
TEST_F(HostBatchTest, AMissingHeaderIsWrittenAndThenRead) {
  MakeHost(1, "");
  EXPECT_TRUE(host.GetDescTB());
  EXPECT_EQ(host.BatchName(), std::string(39, ' '));
  EXPECT_EQ(host.BatchDate(), "03/20/2005");
  EXPECT_EQ(HeaderText().substr(0, 48), std::string(40, ' ') + "250320N ");
  EXPECT_FALSE(dm.DescScratchTB.Active());

  // With Desc01.s gone, the same call reports it missing and fails.
  std::filesystem::remove(dir / "c/MFW/DATA/Desc01.s");
  ui.ExpectShow(MessageKind::Plain,
                "The file named C:\\MFW\\DATA\\Desc01.s is missing." + kContact);
  EXPECT_FALSE(host.GetDescTB());
}

// With the diagnostic switch at "X", each step shows a message. The file probes show as
// Information, once for the first open and again when the empty Trin file is made anew, before the
// Desc file is made.
TEST_F(HostBatchTest, DiagnosticsXTellEveryStep) {
  values.DiagnosticSwitch = "X";
  MakeHost(0, "");
  for (const char* text : {"About to open C:\\MFW\\DATA\\Trin01.s"})
    ui.ExpectShow(MessageKind::Plain, text);
  ui.ExpectShow(MessageKind::Information, "Checking for existence of \\Trin01.s");
  ui.ExpectShow(MessageKind::Information, "Attempting to open \\trin01.s");
  ui.ExpectShow(MessageKind::Information, "File opened successfully");
  for (const char* text :
       {"Successfully opened C:\\MFW\\DATA\\Trin01.s", "Checking for empty host batch",
        "Able to count records in host batch", "Finished checking for Trin file",
        "Rechecking for existence of Trin file", "Creating new empty trin file"})
    ui.ExpectShow(MessageKind::Plain, text);
  ui.ExpectShow(MessageKind::Information, "Checking for existence of \\Trin01.s");
  ui.ExpectShow(MessageKind::Information, "Attempting to open \\trin01.s");
  ui.ExpectShow(MessageKind::Information, "File opened successfully");
  ui.ExpectShow(MessageKind::Plain, "Creating new empty desc file");
  ui.ExpectShow(MessageKind::Plain, "End of routine CheckForTrin");
  EXPECT_TRUE(host.CheckForTrin(false));
}

}  // namespace
}  // namespace upfold::test
