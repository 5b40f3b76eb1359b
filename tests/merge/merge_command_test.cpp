/*
 * Tests MergeCommand over MergeFixture's host installation. MergeSBClick stops when a conflicting
 * program's window is open or the host batch has no transactions. Otherwise it reads the batch
 * header, asks for confirmation and goes on to the hand-off. RunTrim, the hand-off, asks for the
 * printing choices, shows a progress line and starts the posting program minimized. It then
 * processes messages until that program exits, with RunningOperation set meanwhile so a nested
 * merge or hand-off is refused.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "merge/MergeCommand.h"
#include "merge/MergeFixture.h"

namespace upfold {
namespace {

using test::ToPrinter;

// Built from the fixture's header name and date.
const std::string kQuestion =
    "Batch Name: DECEMBER FEES  Dated 12/11/2026\r\rAre you sure you want to merge this batch?";
const std::string kNormalLine = test::OfficePrinterLine();
// Shown when a merge is asked for while one is running; its wording matches IsRunningZero's
// refusal with "Merge" in both places.
const std::string kRefused =
    "The Merge may not be run at this time.\rPlease wait until the previous Merge is done.\r\r"
    "and then try again.";
const std::vector<std::string> kProgressShownAndHidden = {std::string("show") + kMergingLine,
                                                          "hide"};

class MergeCommandTest : public test::MergeFixture {
 protected:
  // Nothing was handed on and the command ended with the arrow cursor.
  void ExpectNothingStarted() {
    EXPECT_TRUE(fakeLauncher.calls.empty());
    EXPECT_TRUE(view.log.empty());
    EXPECT_FALSE(ui.hourglass);
    // The command's check of the host batch must not leave its table open.
    EXPECT_FALSE(tables->TrinScratchTB.Active());
  }
};

TEST_F(MergeCommandTest, MergesAfterConfirmationAndWaitsForThePostingProgram) {
  MakeHostBatch(2);
  main.Values().SystemFileDate = "010101";  // refreshed from the working date
  // A table left open elsewhere would keep the posting program from its files.
  MakeDescriptions();
  // Opened here so the onStart check can show the command closes it before the posting program
  // starts.
  tables->DescScratchTB.SetTableName("C:\\MFW\\DATA\\Desc01.s;RES:TrDesc");
  tables->DescScratchTB.Open();
  fakeLauncher.onStart = [&](const std::string&) {
    EXPECT_FALSE(tables->DescScratchTB.Active());
    EXPECT_FALSE(tables->TrinScratchTB.Active());
  };
  // Three polls that still see the program running, plus the one that sees it exit, each follow
  // one message pump, giving the four entries checked below.
  fakeLauncher.pollsBeforeExit = 3;
  std::vector<int> runningDuringWait;
  ui.onProcessMessages = [&] { runningDuringWait.push_back(main.Values().RunningOperation); };
  ui.ExpectAsk(MessageKind::Question, kQuestion, Answer::Yes);

  Command().MergeSBClick();

  EXPECT_EQ(headerReads, 1);
  EXPECT_EQ(asker.reports, std::vector<int>{kMergeReport});
  ASSERT_EQ(fakeLauncher.calls.size(), 1u);
  EXPECT_EQ(fakeLauncher.calls[0].commandLine, kNormalLine);
  EXPECT_EQ(fakeLauncher.calls[0].show, WindowShow::Minimized);
  // Refreshed from the working date 11 December 2026.
  EXPECT_EQ(main.Values().SystemFileDate, "461211");
  // The windows were kept alive before every poll of the running program.
  EXPECT_EQ(runningDuringWait, (std::vector<int>{2, 2, 2, 2}));
  EXPECT_EQ(main.Values().RunningOperation, 0);
  // After a completed hand-off the destination is reset; a failed start keeps it, as a later test
  // shows.
  EXPECT_EQ(choices.PrintDest, kPrintNothing);
  EXPECT_EQ(view.log, kProgressShownAndHidden);
  EXPECT_FALSE(ui.hourglass);
  EXPECT_FALSE(tables->TrinScratchTB.Active());
  EXPECT_TRUE(printerList.Built());
}

TEST_F(MergeCommandTest, NothingToMergeWithoutTransactions) {
  for (bool fileExists : {false, true}) {
    SCOPED_TRACE(fileExists ? "empty host batch" : "no host batch");
    // The second pass has a host batch file with no records.
    if (fileExists) MakeHostBatch(0);
    ui.ExpectShow(MessageKind::Plain, kNothingToMerge);
    Command().MergeSBClick();
    ExpectNothingStarted();
    EXPECT_EQ(headerReads, 0);
    EXPECT_TRUE(asker.reports.empty());
  }
}

TEST_F(MergeCommandTest, StopsQuietlyWhenTheHeaderFailsOrTheMergeIsNotConfirmed) {
  MakeHostBatch(1);
  // An unreadable header stops the merge without any message.
  headerReadable = false;
  Command().MergeSBClick();
  ExpectNothingStarted();

  headerReadable = true;
  ui.ExpectAsk(MessageKind::Question, kQuestion, Answer::No);
  Command().MergeSBClick();
  ExpectNothingStarted();
  EXPECT_TRUE(asker.reports.empty());
  EXPECT_EQ(headerReads, 2);
}

TEST_F(MergeCommandTest, RefusedWhileAConflictingProgramRuns) {
  MakeHostBatch(1);
  struct Case {
    const char* windowClass;
    const char* label;
  } cases[] = {{"TBraskF", "Transaction entry/alter"}, {"TKelvoF", "Generic Import"}};
  for (const Case& c : cases) {
    // One open window of the conflicting class is enough to refuse.
    desktop.windows = {{c.windowClass, 1}};
    ui.ExpectShow(
        MessageKind::Information,
        std::string(c.label) + " is running. You must close it before running Merge remote batch.");
    Command().MergeSBClick();
    ExpectNothingStarted();
    EXPECT_EQ(headerReads, 0);
  }
}

TEST_F(MergeCommandTest, CancelledPrintingChoicesStartNothing) {
  // The asker now cancels, so RunTrim returns false before anything starts.
  asker.answer.reset();
  EXPECT_FALSE(Command().RunTrim());
  EXPECT_EQ(asker.reports, std::vector<int>{kMergeReport});
  EXPECT_TRUE(fakeLauncher.calls.empty());
  EXPECT_TRUE(view.log.empty());
}

// Only a list built by the hand-off itself stops it; later a file destination is still possible.
TEST_F(MergeCommandTest, NoPrinterStopsTheFirstHandOff) {
  // No printers, and a list this command builds itself on the first hand-off.
  RecordingPrinters none{std::vector<std::string>{}};
  PrinterList list;
  MergeCommand command(
      RunContext(), {*fs, clock, desktop, fakeLauncher, *tables, choices, asker, list, none, &view},
      {});
  ui.ExpectShow(MessageKind::Information,
                "You have no windows printers!\r\rYou must have at least one windows printer in "
                "order to print MARROWFIELD reports.");
  EXPECT_FALSE(command.RunTrim());
  EXPECT_TRUE(asker.reports.empty());

  // The second call asks for the choices and starts the program even though there is still no
  // printer.
  EXPECT_TRUE(command.RunTrim());
  EXPECT_EQ(asker.reports, std::vector<int>{kMergeReport});
  EXPECT_EQ(fakeLauncher.calls.size(), 1u);
}

TEST_F(MergeCommandTest, AProgramThatCannotStartIsReportedAndKeepsTheDestination) {
  fakeLauncher.failWith = "The system cannot find the file specified.";
  ui.ExpectShow(MessageKind::Plain, kCannotStartPosting);
  EXPECT_TRUE(Command().RunTrim());
  EXPECT_EQ(choices.PrintDest, kPrintToPrinter);
  EXPECT_EQ(main.Values().RunningOperation, 0);
  EXPECT_EQ(view.log,
            (std::vector<std::string>{std::string("show") + kMergingLine, "hide", "hide"}));
  EXPECT_FALSE(ui.hourglass);
}

// A failure while starting or waiting is reported once, and the next merge is not refused.
TEST_F(MergeCommandTest, AnErrorDuringTheWaitLeavesNoMergeRunning) {
  struct Case {
    const char* what;
    std::function<void()> failStart;
    std::function<void()> failPump;
  } cases[] = {
      {"start", [] { throw std::runtime_error("no process slots"); }, nullptr},
      {"wait", nullptr, [] { throw std::runtime_error("window gone"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Captures the loop's case by reference, so only the start case throws here; the wait case
    // fails in the pump instead.
    fakeLauncher.onStart = [&](const std::string&) {
      if (c.failStart) c.failStart();
    };
    ui.onProcessMessages = c.failPump;
    ui.ExpectShow(MessageKind::Plain, kStartUpInfoError);
    EXPECT_TRUE(Command().RunTrim());
    EXPECT_EQ(main.Values().RunningOperation, 0);
    // RunningOperation was cleared, so the next merge is not refused.
    EXPECT_TRUE(Command().IsRunningZero(kMergeOperation));
    EXPECT_FALSE(ui.hourglass);
  }
}

TEST_F(MergeCommandTest, ASecondMergeDuringTheWaitIsRefused) {
  MakeHostBatch(1);
  fakeLauncher.pollsBeforeExit = 5;
  int clicks = 0;
  ui.onProcessMessages = [&] {
    // The first pump clicks Merge again. That click is refused before the header is read, so one
    // confirmation, one header read and one start are all that happen.
    if (clicks++ == 0) Command().MergeSBClick();
  };
  ui.ExpectAsk(MessageKind::Question, kQuestion, Answer::Yes);
  ui.ExpectShow(MessageKind::Plain, kRefused);

  Command().MergeSBClick();

  EXPECT_EQ(fakeLauncher.calls.size(), 1u);
  EXPECT_EQ(asker.reports.size(), 1u);
  EXPECT_EQ(headerReads, 1);
  EXPECT_EQ(main.Values().RunningOperation, 0);
}

// The unmerged-batch dialog's "Print and merge" comes straight to the hand-off.
TEST_F(MergeCommandTest, HandOffRefusedWhileAnotherRuns) {
  int nested = 0;
  ui.onProcessMessages = [&] {
    if (nested++ == 0) {
      // The nested hand-off is refused and neither asks for choices nor starts anything.
      EXPECT_FALSE(Command().RunTrim());
    }
  };
  fakeLauncher.pollsBeforeExit = 2;
  ui.ExpectShow(MessageKind::Plain, kRefused);
  EXPECT_TRUE(Command().RunTrim());
  EXPECT_EQ(fakeLauncher.calls.size(), 1u);
  EXPECT_EQ(asker.reports.size(), 1u);
  EXPECT_EQ(view.log, kProgressShownAndHidden);
}

TEST_F(MergeCommandTest, IsRunningZeroNamesTheAskingAndTheRunningOperation) {
  EXPECT_TRUE(Command().IsRunningZero("Merge"));
  main.Values().RunningOperation = kMergeRunning;
  // The message names the asking operation first and the running one second.
  ui.ExpectShow(MessageKind::Plain,
                "The Import may not be run at this time.\rPlease wait until the previous Merge "
                "is done.\r\rand then try again.");
  EXPECT_FALSE(Command().IsRunningZero("Import"));
  EXPECT_EQ(clock.TotalSlept(), 0u);  // refused at once, without freezing the windows
}

TEST_F(MergeCommandTest, BridgeModeLastsForOneHandOff) {
  // Bridge mode changes the command line for this hand-off only.
  main.SetKvxInterrupt(true);
  PrintChoices toFile = test::ToFile();
  toFile.TimeName = "Z9";
  asker.answer = toFile;

  EXPECT_TRUE(Command().RunTrim());
  ASSERT_EQ(fakeLauncher.calls.size(), 1u);
  const std::string& line = fakeLauncher.calls[0].commandLine;
  const std::string prefix = "C:\\MFW\\KVX  Mfvrn.ini -d BRIDGE/MFW/C ";
  ASSERT_EQ(line.substr(0, prefix.size()), prefix);
  const std::string argument = line.substr(prefix.size());
  // The argument after the prefix is a single token.
  EXPECT_EQ(argument.find(' '), std::string::npos);
  // It begins with the file date 461211 and the time name Z9; the rest is compared as written.
  EXPECT_EQ(argument.substr(0, 20),
            "461211TIZ9\x84\x84"
            "01R10010");
  // The time name is padded to four characters, and the padded value stays in the choices.
  EXPECT_EQ(choices.TimeName, "Z9  ");  // padded and kept
  EXPECT_FALSE(main.KvxInterrupt());
  EXPECT_FALSE(view.kvxChecked);
  EXPECT_EQ(main.Values().BridgeDebugSwitch, "");

  asker.answer = ToPrinter();
  EXPECT_TRUE(Command().RunTrim());
  ASSERT_EQ(fakeLauncher.calls.size(), 2u);
  EXPECT_EQ(fakeLauncher.calls[1].commandLine, kNormalLine);
}

TEST_F(MergeCommandTest, TheWaitEndsWhenTheApplicationCloses) {
  fakeLauncher.pollsBeforeExit = 1000;
  // Once termination is reported, the wait stops after one pump even though the program would run
  // for 1000 polls.
  Command().terminating = [] { return true; };
  EXPECT_TRUE(Command().RunTrim());
  EXPECT_EQ(ui.processed, 1);
  EXPECT_EQ(main.Values().RunningOperation, 0);
}

}  // namespace
}  // namespace upfold
