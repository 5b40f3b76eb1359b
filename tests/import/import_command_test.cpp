/*
 * Drives ImportCommand through its two presses of "Process", with fakes for the desktop, the
 * report-destination question, the unmerged-batch dialog and the results window, and checks what
 * each step leaves on the host. With the box hidden, a press asks for remote files and shows them
 * in the view's box. With the box shown, a press takes the office's import lock, prepares the host
 * batch Trin01.s and hands an ImportRequest to the window. FakeWindow plays the run through the
 * request's RunJournal. A run cut short by `dies` therefore leaves marks that the next command
 * asks about and resumes from.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "ImportCommandFixture.h"
#include "import/ImportCommand.h"
#include "import/ImportHistory.h"
#include "import/ImportLock.h"
#include "import/RunJournal.h"
#include "import/UnMergedDialog.h"
#include "platform/Desktop.h"
#include "platform/OwnerLock.h"
#include "platform/printers/RecordingPrinters.h"
#include "print/PrintChoices.h"
#include "print/PrintChoicesAsker.h"
#include "print/PrinterList.h"

namespace upfold::test {
namespace {
using namespace command;

// Shown when a window of class "TBraskF" is open; both the fake-desktop test and the real X-server
// test expect exactly this text.
const std::string kBrask =
    "Transaction entry/alter is running. You must close it before running Remote batch import.";

// Records each report number the command asks about. While `choose` is true it fills the choices
// to print that report to file and returns true. With `choose` false it returns false, which the
// command treats as a stop that keeps the list shown.
class FakeAsker final : public PrintChoicesAsker {
 public:
  bool Ask(int reportNumber, PrintChoices& choices) override {
    asked.push_back(reportNumber);
    if (!choose) return false;
    choices.PrintDest = kPrintToFile;
    choices.PrintReportNum = reportNumber;
    return true;
  }
  bool choose = true;
  std::vector<int> asked;
};

// Counts each showing in `shown` and returns `outcome`. Choice 3 without stop also deletes
// Trin01.s and Desc01.s on the host, so a test sees the host batch gone afterwards, as after the
// real dialog.
class FakeUnMerged final : public UnMergedDialog {
 public:
  explicit FakeUnMerged(CommandFixture& f) : f_(f) {}
  std::optional<UnMergedOutcome> Show(const std::string&, const std::string&) override {
    ++shown;
    if (outcome.choice == 3 && !outcome.stop)  // erased as the dialog does
      for (const char* file : {"MFW/DATA/Trin01.s", "MFW/DATA/Desc01.s"})
        std::filesystem::remove(f_.HostPath(file));
    return outcome;
  }
  UnMergedOutcome outcome{2, false};  // append
  int shown = 0;

 private:
  CommandFixture& f_;
};

// The results window: records what it was given and runs the journal's part of a run, which
// posts `post` records of every batch into the host batch and then, unless it `dies`, ends.
class FakeWindow final : public ImportWindow {
 public:
  explicit FakeWindow(CommandFixture& f) : f_(f) {}
  // Records every request, even one it then refuses; `created` false returns false at once.
  // Otherwise it probes the lock, calls RunStarted, and then goes batch by batch: BatchStarting,
  // inserts with a RecordDone after each until `post` records are done, then BatchFinished. It
  // ends with RunFinished.
  bool Run(const ImportRequest& request) override {
    requests.push_back(request);
    if (!created) return false;
    // Whether another import could take the office's lock while this run works.
    OwnerLock other;
    // A second OwnerLock on the same lock file: Busy means the command still holds the lock while
    // the run works, which is recorded as false.
    lockFreeDuringRun.push_back(other.TryTake(f_.HostPath("MFW/DATA/Upfold/import.lock"), "") !=
                                OwnerLock::Outcome::Busy);
    other.Release();
    RunJournal& journal = *request.journal;
    journal.RunStarted(request.remoteFiles);
    for (const std::string& file : request.remoteFiles) {
      RecordMark mark;
      mark.remoteFile = file;
      const std::optional<BatchResume> resume = journal.BatchStarting(file);
      // A fresh batch records 0; a batch continued after a killed run records the mark's
      // recordsDone, e.g. 3 after a run that posted 3 records and died.
      resumedAt.push_back(resume ? resume->mark.recordsDone : 0);
      if (resume) mark = resume->mark;
      // Counting starts from the resumed mark, so only the missing records go in: with post 4 and
      // a resume at 3, only "P3" is inserted, bringing the host batch to 4 records.
      while (mark.recordsDone < post) {
        DataFile trin;
        EXPECT_EQ(trin.Open(f_.HostPath("MFW/DATA/Trin01.s")), RmStatus::Success);
        std::string record = CommandFixture::HostRecord("P" + std::to_string(mark.recordsDone));
        EXPECT_EQ(trin.Insert(record), RmStatus::Success);
        mark.hostBatchHigh = static_cast<unsigned char>(record[0]);
        ++mark.recordsDone;
        journal.RecordDone(mark);
      }
      // Leaving before BatchFinished and RunFinished keeps the journal as a killed program would:
      // a started batch whose last RecordDone holds the progress the next command reads.
      if (dies) return true;
      journal.BatchFinished(file, true);
    }
    journal.RunFinished(false);
    return true;
  }
  bool created = true;
  bool dies = false;
  std::uint64_t post = 0;
  std::vector<ImportRequest> requests;
  std::vector<std::uint64_t> resumedAt;
  std::vector<bool> lockFreeDuringRun;

 private:
  CommandFixture& f_;
};

// The members are declared before `command`, so each service exists before the command is built
// with references to them; reordering them would hand the command unbuilt objects.
class ImportCommandTest : public CommandFixture {
 protected:
  // Only FakeAsker, when it chooses, sets a destination; until then nothing is to be printed.
  ImportCommandTest() { choices.PrintDest = kPrintNothing; }

  // Picks the files and presses "Process".
  void SelectAndProcess(const std::vector<std::string>& files) {
    ui.ExpectOpenFiles(files);
    command.ProcessSBClick();
    ASSERT_TRUE(view.boxVisible);
    command.ProcessSBClick();
  }
  // Counts the records stored in the host batch file Trin01.s.
  std::size_t HostRecords() { return Stored("MFW/DATA/Trin01.s").size(); }

  FakeDesktop desktop;
  RecordingPrinters printers{{"Office laser"}};
  PrinterList printerList;
  PrintChoices choices;
  FakeAsker asker;
  FakeUnMerged unMerged{*this};
  FakeWindow window{*this};
  FakeMainView view;
  ImportCommand command{
      ctx, dm, view,
      ImportServices{desktop, printers, printerList, choices, asker, unMerged, window, nullptr}};
};

TEST_F(ImportCommandTest, AConflictingProgramStopsTheCommandBeforeAnythingElse) {
  // Each window class gives its own message, and the command stops before building the printer
  // list or asking for files. The class with blanks around it still counts as running.
  for (const char* running : {"TBraskF", " tkelvof "}) {
    desktop.windows = {{running, 1}};
    ui.ExpectShow(MessageKind::Information,
                  std::string(running) == "TBraskF"
                      ? kBrask
                      : "Generic Import is running. You must close it before running Remote "
                        "batch import.");
    command.ProcessSBClick();
    EXPECT_FALSE(printerList.Built());
    EXPECT_TRUE(ui.fileRequests.empty());
  }
}

// The remote batch holds two records dated 250301 and 250315, which the request's list line shows
// as "2 recs  03/01/05 - 03/15/05". The host batch is created and UpfoldNumProcessed is reset to 0
// before the run. After the run the box is hidden, import is enabled again and the hourglass is
// off.
TEST_F(ImportCommandTest, BothPhasesPrepareTheHostBatchAndHandTheListToTheRun) {
  RemoteBatch("TRINAB.RME", {"250301", "250315"});
  SetHostValue("UpfoldDate", "250101");
  SelectAndProcess({"C:\\REMOTE\\TRINAB.RME"});

  ASSERT_EQ(window.requests.size(), 1u);
  const ImportRequest& r = window.requests[0];
  EXPECT_EQ(r.selectedRemoteFiles,
            (std::vector<std::string>{"C:\\REMOTE\\TRINAB.RME  2 recs  03/01/05 - 03/15/05"}));
  EXPECT_EQ(r.remoteFiles, (std::vector<std::string>{"C:\\REMOTE\\TRINAB.RME"}));
  EXPECT_EQ(r.selectedBatchRecordCount, 2u);
  EXPECT_EQ(asker.asked, (std::vector<int>{kImportReport}));
  EXPECT_TRUE(HostExists("MFW/DATA/Trin01.s"));
  EXPECT_EQ(HostValue("UpfoldDate"), "250320");  // the run's start was marked
  EXPECT_EQ(HostValue("UpfoldNumProcessed"), "0");
  EXPECT_FALSE(view.boxVisible);
  EXPECT_TRUE(view.importEnabled);
  EXPECT_FALSE(ui.hourglass);
  EXPECT_TRUE(printerList.Built());
}

TEST_F(ImportCommandTest, AnEmptiedListSkipsTheChecksButStillAsksForTheReportDestination) {
  view.boxVisible = true;
  view.lines.clear();
  std::filesystem::remove(dir / "c/MFW/PGM/RemTrin.clo");  // would stop a per-file check
  // With the box shown but empty, one press goes straight to processing. The report destination is
  // still asked for once, and the window gets an empty file list.
  command.ProcessSBClick();
  ASSERT_EQ(window.requests.size(), 1u);
  EXPECT_TRUE(window.requests[0].remoteFiles.empty());
  EXPECT_EQ(asker.asked.size(), 1u);
}

TEST_F(ImportCommandTest, AStopLeavesTheListShownForAnotherTry) {
  RemoteBatch("TRINAB.RME", {"250301"});
  struct Case {
    const char* what;
    bool choose;
    bool created;
  } cases[] = {{"no report destination", false, true}, {"window not created", true, false}};
  // Each case restores the choices and the view, so the second case starts from a hidden box like
  // the first.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    asker.choose = c.choose;
    window.created = c.created;
    choices = PrintChoices{};
    view = FakeMainView{};
    SelectAndProcess({"C:\\REMOTE\\TRINAB.RME"});
    EXPECT_TRUE(view.boxVisible);
    EXPECT_FALSE(view.importEnabled);
    EXPECT_FALSE(ui.hourglass);
  }
  EXPECT_EQ(window.requests.size(), 1u);  // only the window that could not be created
}

TEST_F(ImportCommandTest, AnotherImportOfTheOfficeTurnsTheCommandAwayWithoutAQuestion) {
  RemoteBatch("TRINAB.RME", {"250301", "250302"});
  // Progress values of a run that reads as interrupted: while the other import runs, that is
  // its own run, and nothing may ask about it.
  SetHostValue("UpfoldRemoteFile", "C:\\REMOTE\\TRINAB.RME");
  SetHostValue("UpfoldNumInFile", "2");
  SetHostValue("UpfoldNumProcessed", "0");
  SetHostValue("UpfoldDate", "250320");
  // A copy of the run values under workstation "23", with its own clock, so the lock names another
  // workstation and its own start time.
  RunValues otherValues = values;
  otherValues.WSID = "23";
  FakeClock otherClock;
  otherClock.SetNow(std::chrono::system_clock::from_time_t(1'765'618'500));
  AppContext otherCtx{registry, *fs, otherClock, ui, otherValues, {}};
  ImportLock other(otherCtx);
  ASSERT_TRUE(other.Take());
  // HistoryTime yields "YYYY-MM-DD HH:MM:SS"; characters 11 to 15 are the HH:MM shown after
  // "since".
  const std::string running =
      "An import is already running on this office (workstation 23, since " +
      HistoryTime(1'765'618'500).substr(11, 5) + ").";

  // Neither the listing nor "Process" goes ahead; the box stays for another try.
  ui.ExpectShow(MessageKind::Information, running);
  // While the other lock is held, even the listing press shows only the message and opens no file
  // dialog.
  command.ProcessSBClick();
  EXPECT_TRUE(ui.fileRequests.empty());
  EXPECT_FALSE(view.boxVisible);
  other.Release();
  ui.ExpectOpenFiles({"C:\\REMOTE\\TRINAB.RME"});
  command.ProcessSBClick();
  ASSERT_TRUE(view.boxVisible);
  ASSERT_TRUE(other.Take());
  // Saved so the refused press can be shown to leave the import button as it was.
  const bool enabled = view.importEnabled;
  ui.ExpectShow(MessageKind::Information, running);
  command.ProcessSBClick();
  EXPECT_TRUE(window.requests.empty());
  EXPECT_TRUE(view.boxVisible);
  EXPECT_EQ(view.importEnabled, enabled);
  EXPECT_FALSE(HostExists("MFW/DATA/Trin01.s"));
  // The refused press touched nothing: no host batch was made, and the interrupted run's progress
  // values are untouched.
  EXPECT_EQ(HostValue("UpfoldNumInFile"), "2");

  // Once it has ended, the question about the interrupted run is asked; the lock is held
  // for the run and let go with the command.
  other.Release();
  ui.ExpectAsk(MessageKind::Question,
               "The processing of your last remote file was interrupted!\r\rRemote file name: "
               "C:\\REMOTE\\TRINAB.RME\rProcessing date: 03/20/2005\r\r0 of 2 records were "
               "processed.\r\rDo you want to continue processing the interrupted file?\r(Cancel "
               "exits all remote processing.)\r\r",
               Answer::No);
  command.ProcessSBClick();
  ASSERT_EQ(window.requests.size(), 1u);
  // false: while the run worked, another OwnerLock found the file Busy. The Take below succeeding
  // shows the command let the lock go when it finished.
  EXPECT_EQ(window.lockFreeDuringRun, std::vector<bool>{false});
  EXPECT_TRUE(other.Take());
}

// The first run posts 3 of 4 records and dies. The next command reads the journal, asks with "3 of
// 4 records" and, on Yes, resumes TRINAB at record 3, posting only one more.
TEST_F(ImportCommandTest, AKilledRunIsAskedAboutAndContinuedAfterItsLastRecord) {
  RemoteBatch("TRINAB.RME", {"250301", "250302", "250303", "250304"});
  window.post = 3;
  window.dies = true;
  SelectAndProcess({"C:\\REMOTE\\TRINAB.RME"});
  EXPECT_EQ(HostRecords(), 3u);

  // The next import asks, with the figures of the batch, and goes on after record 3.
  window.dies = false;
  window.post = 4;
  view = FakeMainView{};
  ui.ExpectOpenFiles({"C:\\REMOTE\\TRINAB.RME"});
  command.ProcessSBClick();
  ui.ExpectAsk(MessageKind::Question,
               "The processing of your last remote file was interrupted!\r\rRemote file name: "
               "C:\\REMOTE\\TRINAB.RME\rProcessing date: 03/20/2005\r\r3 of 4 records were "
               "processed.\r\rDo you want to continue processing the interrupted file?\r(Cancel "
               "exits all remote processing.)\r\r",
               Answer::Yes);
  command.ProcessSBClick();
  EXPECT_EQ(unMerged.shown, 0);  // the host batch is reused as it stands
  ASSERT_EQ(window.resumedAt.size(), 2u);
  EXPECT_EQ(window.resumedAt[1], 3u);
  EXPECT_EQ(HostRecords(), 4u);
}

// The progress values are set by hand, and the host batch already holds an "OLD" record. After
// Yes, the unmerged dialog appears once while a later listed batch is prepared, and the run still
// gets its single request.
TEST_F(ImportCommandTest, AfterContinuingTheNextListedBatchMeetsTheUnmergedBatch) {
  RemoteBatch("TRINAB.RME", {"250301", "250302"});
  RemoteBatch("TRINCD.RME", {"250301"});
  Make("MFW/DATA/Trin01.s", "Batch", {HostRecord("OLD")});
  Make("MFW/DATA/Desc01.s", "TrDesc", {Header("Batch one", "250310")});
  SetHostValue("UpfoldRemoteFile", "C:\\REMOTE\\TRINAB.RME");
  SetHostValue("UpfoldNumInFile", "2");
  SetHostValue("UpfoldNumProcessed", "1");
  ui.ExpectOpenFiles({"C:\\REMOTE\\TRINAB.RME", "C:\\REMOTE\\TRINCD.RME"});
  command.ProcessSBClick();
  ui.ExpectAsk(MessageKind::Question,
               "The processing of your last remote file was interrupted!\r\rRemote file name: "
               "C:\\REMOTE\\TRINAB.RME\rProcessing date: 01/01/1981\r\r1 of 2 records were "
               "processed.\r\rDo you want to continue processing the interrupted file?\r(Cancel "
               "exits all remote processing.)\r\r",
               Answer::Yes);
  command.ProcessSBClick();
  EXPECT_EQ(unMerged.shown, 1);
  EXPECT_EQ(window.requests.size(), 1u);
}

// The first run posted 3 of TRINAB's 4 records and died. On continuing, outcome 3 makes the dialog
// erase the host batch, and post 0 adds nothing, so the host stays empty. resumedAt then holds
// three entries: the first run's and one per batch of this run.
TEST_F(ImportCommandTest, ErasingTheBatchAnInterruptedRunPostedIntoStartsItsBatchAfresh) {
  RemoteBatch("TRINAB.RME", {"250301", "250302", "250303", "250304"});
  RemoteBatch("TRINCD.RME", {"250301"});
  window.post = 3;
  window.dies = true;
  SelectAndProcess({"C:\\REMOTE\\TRINAB.RME"});

  // Continue, but erase the host batch at the second listed batch: the three transactions
  // posted before are gone with it, so nothing of TRINAB may be skipped.
  window.dies = false;
  window.post = 0;
  unMerged.outcome = {3, false};
  view = FakeMainView{};
  ui.ExpectOpenFiles({"C:\\REMOTE\\TRINAB.RME", "C:\\REMOTE\\TRINCD.RME"});
  command.ProcessSBClick();
  ui.ExpectAsk(MessageKind::Question,
               "The processing of your last remote file was interrupted!\r\rRemote file name: "
               "C:\\REMOTE\\TRINAB.RME\rProcessing date: 03/20/2005\r\r3 of 4 records were "
               "processed.\r\rDo you want to continue processing the interrupted file?\r(Cancel "
               "exits all remote processing.)\r\r",
               Answer::Yes);
  command.ProcessSBClick();
  EXPECT_EQ(unMerged.shown, 1);
  EXPECT_EQ(HostRecords(), 0u);
  ASSERT_EQ(window.resumedAt.size(), 3u);
  EXPECT_EQ(window.resumedAt[1], 0u);  // TRINAB from its first record
  EXPECT_EQ(window.resumedAt[2], 0u);
}

// Run by tests/e2e/import_conflict_xvfb_test.sh on a real X server where a window of class
// TBraskF with a child window is open.
TEST_F(ImportCommandTest, OnARealDesktopTheRunningEntryProgramStopsTheImport) {
  // Skipped unless the conflict script supplies a display. XDesktop sees the real window, so the
  // command must stop with kBrask before listing, creating the host batch or running.
  const char* display = std::getenv("UPFOLD_CONFLICT_DISPLAY");
  if (display == nullptr) GTEST_SKIP() << "needs the X server of the conflict test";
  XDesktop real(display);
  ImportCommand onDesktop(
      ctx, dm, view,
      ImportServices{real, printers, printerList, choices, asker, unMerged, window, nullptr});
  ui.ExpectShow(MessageKind::Information, kBrask);
  onDesktop.ProcessSBClick();
  EXPECT_FALSE(printerList.Built());
  EXPECT_TRUE(ui.fileRequests.empty());
  EXPECT_FALSE(HostExists("MFW/DATA/Trin01.s"));
  EXPECT_TRUE(window.requests.empty());
}

}  // namespace
}  // namespace upfold::test
