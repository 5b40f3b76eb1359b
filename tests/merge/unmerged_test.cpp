/*
 * Tests the dialog that reports a batch which was never merged, with the data path "C:\MFW\DATA"
 * and workstation "01" behind two host files, Trin01.s and Desc01.s. Each test builds on the
 * fixture's shared context and one dialog, then drives it through Choose, Ok, CanClose or Cancel.
 * It reads back the status text each call returns and the outcome's choice and stop flag. The fake
 * UI's ExpectShow and ExpectAsk calls are set before the dialog call that must raise that message,
 * with the answer that call will receive. Erase tests also check which host files remain.
 */
#include "merge/UnMerged.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/AppContext.h"
#include "platform/Clock.h"
#include "platform/FileHold.h"
#include "print/HostFixture.h"

namespace upfold::test {
namespace {

// Each erase expectation compares against this exact question, so any change to the dialog's
// wording must be made here too.
const std::string kEraseQuestion = "Are you sure you want to erase the transaction batch?";

class UnMergedTest : public HostFixture {
 protected:
  UnMergedTest() {
    // The host files the erase tests expect to vanish are named from this workstation id, Trin01.s
    // and Desc01.s under the data path.
    values.DataPath = "C:\\MFW\\DATA";
    values.WSID = "01";
    dir.Write("c/MFW/DATA/Trin01.s", "batch");
    dir.Write("c/MFW/DATA/Desc01.s", "descriptions");
  }
  // True while either file remains, so false proves that both were deleted.
  bool HostFiles() { return HostExists("MFW/DATA/Trin01.s") || HostExists("MFW/DATA/Desc01.s"); }

  FakeClock clock;
  RunValues values;
  AppContext ctx{registry, *fs, clock, ui, values, {}};
  // The padded name shows that the memo trims it: the memo line reads "Batch Name: Batch one".
  UnMerged dialog{ctx, "  Batch one   ", "03/10/2005"};
};

TEST_F(UnMergedTest, ShowsTheBatchAndTheDataPath) {
  EXPECT_EQ(dialog.DataPathText(), "Data path: C:\\MFW\\DATA");
  EXPECT_EQ(dialog.MemoLines(),
            (std::vector<std::string>{"Your last batch has not been merged.", " ",
                                      "Batch Name: Batch one", "Dated 03/10/2005"}));
  // Print-only is the option that cannot be chosen, and -1 means no option is selected yet.
  EXPECT_EQ(UnMerged::DisabledOption(), kPrintOnly);
  EXPECT_EQ(dialog.Selected(), -1);
}

TEST_F(UnMergedTest, EachOptionGivesItsStatusTextAndOutcome) {
  struct Case {
    int position;
    const char* status;
    bool stop;
  } cases[] = {{kPrintAndMerge, "Print and Merge", false},
               {kAppend, "Append", false},
               {kExitUnchanged, "Exit", true}};
  for (const Case& c : cases) {
    // Each case gets a fresh dialog so that no earlier choice carries over.
    UnMerged d(ctx, "B", "D");
    EXPECT_EQ(d.Choose(c.position), c.status);
    EXPECT_EQ(d.Outcome().choice, c.position);
    EXPECT_EQ(d.Outcome().stop, c.stop);
    EXPECT_TRUE(d.Ok());
  }
  // The disabled option cannot be chosen.
  EXPECT_EQ(dialog.Choose(kPrintOnly), "");
  EXPECT_EQ(dialog.Selected(), -1);
  // No choice here erased anything, so the host files are still there.
  EXPECT_TRUE(HostFiles());
}

TEST_F(UnMergedTest, OkAndClosingWithoutAChoiceAreRefused) {
  // Each refused call shows the prompt once, so the expectation is set again before the second
  // call.
  ui.ExpectShow(MessageKind::Plain, kChooseAnOption);
  EXPECT_FALSE(dialog.Ok());
  ui.ExpectShow(MessageKind::Plain, kChooseAnOption);
  EXPECT_FALSE(dialog.CanClose());
}

TEST_F(UnMergedTest, CancelIsTheExitOptionWithTheStopFlag) {
  dialog.Choose(kAppend);
  // Cancel overrides the earlier Append choice: it reports Exit and sets stop.
  EXPECT_EQ(dialog.Cancel(), "Exit");
  EXPECT_EQ(dialog.Outcome().choice, kExitUnchanged);
  EXPECT_TRUE(dialog.Outcome().stop);
}

TEST_F(UnMergedTest, EraseDeletesBothHostFilesOnlyWhenConfirmed) {
  // Answering No, the default button, keeps the files and leaves the stop flag set.
  ui.ExpectAsk(MessageKind::Question, kEraseQuestion, Answer::No, Buttons::YesNoDefaultNo);
  EXPECT_EQ(dialog.Choose(kErase), "Erase the current batch");
  EXPECT_TRUE(dialog.Outcome().stop);
  EXPECT_TRUE(HostExists("MFW/DATA/Trin01.s"));

  // Answering Yes deletes both files and clears stop, so the run goes on.
  ui.ExpectAsk(MessageKind::Question, kEraseQuestion, Answer::Yes);
  dialog.Choose(kErase);
  EXPECT_FALSE(dialog.Outcome().stop);
  EXPECT_FALSE(HostFiles());
  // Erased files stay erased whatever is chosen next; erasing again finds nothing to stop on.
  dialog.Choose(kExitUnchanged);
  EXPECT_TRUE(dialog.Outcome().stop);
  // Erasing again with nothing left to delete still clears stop.
  ui.ExpectAsk(MessageKind::Question, kEraseQuestion, Answer::Yes);
  dialog.Choose(kErase);
  EXPECT_FALSE(dialog.Outcome().stop);
}

TEST_F(UnMergedTest, AFileThatCannotBeDeletedKeepsTheStopFlag) {
  // Holding Desc01.s the way another workstation would makes its deletion fail, while Trin01.s is
  // still removed.
  FileHold otherWorkstation(dir / "c/MFW/DATA/Desc01.s");
  ASSERT_TRUE(otherWorkstation.Held());
  ui.ExpectAsk(MessageKind::Question, kEraseQuestion, Answer::Yes);
  ui.ExpectShow(MessageKind::Plain, "Unable to delete file C:\\MFW\\DATA\\Desc01.S at this time.");
  dialog.Choose(kErase);
  EXPECT_TRUE(dialog.Outcome().stop);
  EXPECT_FALSE(HostExists("MFW/DATA/Trin01.s"));
}

TEST_F(UnMergedTest, AnAnsweredDialogActsAsThePersonWould) {
  // The answered dialog plays the given option as if a person chose it, and for Erase it still
  // asks the question.
  AnsweredUnMergedDialog append(ctx, kAppend);
  std::optional<UnMergedOutcome> outcome = append.Show("Batch", "03/10/2005");
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->choice, kAppend);
  EXPECT_FALSE(outcome->stop);

  AnsweredUnMergedDialog exit(ctx, kExitUnchanged);
  outcome = exit.Show("Batch", "03/10/2005");
  EXPECT_TRUE(outcome->stop);

  AnsweredUnMergedDialog erase(ctx, kErase);
  ui.ExpectAsk(MessageKind::Question, kEraseQuestion, Answer::Yes);
  outcome = erase.Show("Batch", "03/10/2005");
  EXPECT_FALSE(outcome->stop);
  EXPECT_FALSE(HostFiles());
}

}  // namespace
}  // namespace upfold::test
