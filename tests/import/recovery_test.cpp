/*
 * Tests how Recovery decides, from the six progress values under the host registry key and from
 * the run journal, whether to ask the person to continue an interrupted remote batch, and what it
 * leaves behind. Each test writes progress values through the fixture, builds a Recovery over the
 * fixture's context, data module and a RunJournalFile, then calls ReadFromRegistry, which may ask
 * a question through the fake UI. ContinueInterrupted and ClearProgress are called after it, and
 * Cleared checks the state the values must be left in. ProgressCount is tested on its own for how
 * it turns a progress text into a number.
 */
#include "import/Recovery.h"

#include <gtest/gtest.h>

#include "ImportCommandFixture.h"
#include "import/RunJournalFile.h"

namespace upfold::test {
namespace {
using namespace command;

// The registry value names that hold a run's progress; Cleared walks all six.
const char* const kProgressNames[] = {"UpfoldRemoteFile", "UpfoldRejectFile",   "UpfoldDate",
                                      "UpfoldNumInFile",  "UpfoldNumProcessed", "UpfoldNumReject"};

// The exact continue question. The date arrives already formatted by the caller, and done and
// inFile are the counts as shown, for example "25" of "40".
std::string Question(const std::string& file, const std::string& date, const std::string& done,
                     const std::string& inFile) {
  return "The processing of your last remote file was interrupted!\r\rRemote file name: " + file +
         "\rProcessing date: " + date + "\r\r" + done + " of " + inFile +
         " records were processed.\r\rDo you want to continue processing the interrupted "
         "file?\r(Cancel exits all remote processing.)\r\r";
}

class RecoveryTest : public CommandFixture {
 protected:
  // Writes a full set of progress values. Only the file and the two counts vary between cases; the
  // reject file, date and reject count are always the same.
  void SetProgress(const std::string& file, const std::string& inFile,
                   const std::string& processed) {
    SetHostValue("UpfoldRemoteFile", file);
    SetHostValue("UpfoldRejectFile", "C:\\MFW\\DATA\\TRINAB.R01");
    SetHostValue("UpfoldDate", "250315");
    SetHostValue("UpfoldNumInFile", inFile);
    SetHostValue("UpfoldNumProcessed", processed);
    SetHostValue("UpfoldNumReject", "3");
  }
  // True only when every progress value is back to its cleared state: empty, except the date
  // value, which must hold its own fixed reset text.
  bool Cleared() {
    for (const char* name : kProgressNames)
      if (HostValue(name) != (std::string(name) == "UpfoldDate" ? "010101" : "")) return false;
    return true;
  }

  // Declared before recovery because members are built in declaration order and Recovery is given
  // this journal.
  RunJournalFile journal{ctx};
  Recovery recovery{ctx, dm, journal};
};

TEST_F(RecoveryTest, OnlyARunThatFellShortOfItsBatchAsks) {
  struct Case {
    const char* what;
    const char* file;
    const char* inFile;
    const char* processed;
    // Whether the continue question is expected for this case.
    bool asks;
  } cases[] = {
      {"no values", nullptr, "", "", false},
      {"no file", "  ", "40", "25", false},
      {"all done", "C:\\R\\TRINAB.RME", "40", "40", false},
      {"several batches in one run", "C:\\R\\TRINAB.RME", "10", "25", false},
      {"in-file count not a number", "C:\\R\\TRINAB.RME", "abc", "0", false},
      {"fell short", "C:\\R\\TRINAB.RME", "40", "25", true},
      {"processed count not a number", "C:\\R\\TRINAB.RME", "40", "x1", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A null file leaves the registry as the fixture made it; every later case overwrites all six
    // values, so no case sees another's counts.
    if (c.file != nullptr) SetProgress(c.file, c.inFile, c.processed);
    // The question shows the processed count as ProgressCount reads it: "x1" counts as 0, and 0 of
    // 40 still falls short, so it asks. In-file "abc" reads as 0, so 0 done is not short and
    // nothing is asked; 25 done of 10 is not short either.
    if (c.asks)
      ui.ExpectAsk(MessageKind::Question,
                   Question(c.file, "03/15/2005",
                            std::string(c.processed) == "x1" ? "0" : c.processed, c.inFile),
                   Answer::No);
    // Nothing is answered but No, so the command goes on, nothing is continued, and the values end
    // cleared.
    EXPECT_TRUE(recovery.ReadFromRegistry());
    EXPECT_FALSE(recovery.ContinueInterrupted());
    EXPECT_TRUE(Cleared());
  }
}

TEST_F(RecoveryTest, TheJournalOfTheLastRunSpeaksOverTheProgressValues) {
  const std::string a = "C:\\REMOTE\\TRINAA.RME", b = "C:\\REMOTE\\TRINBB.RME";
  RemoteBatch("TRINAA.RME", std::vector<std::string>(4, "250301"));
  RemoteBatch("TRINBB.RME", std::vector<std::string>(6, "250301"));
  // How far the run got: batches finished (and renamed), and the records of the batch after.
  struct Case {
    const char* what;
    int renamed;         // of a, b in order
    int bRecords;        // done of b when the run stopped; -1: b never started
    bool bFailedUndone;  // b failed and was taken back to its start
    bool asks;
  } cases[] = {
      {"failed before its first record", 0, -1, false, false},
      {"stopped between batches", 1, -1, false, false},
      {"failed part way and taken back", 1, 3, true, false},
      {"stopped part way", 1, 3, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      // The run writes the journal in its own scope, so this RunJournalFile is gone before the
      // next one reads it, as when the program ends.
      RunJournalFile run(ctx);
      run.RunStarted({a, b});
      if (c.renamed > 0) {
        // The second argument true makes a count as renamed, which is what the table's renamed
        // column stands for.
        run.BatchStarting(a);
        run.BatchFinished(a, true);
      }
      if (c.bRecords >= 0) {
        run.BatchStarting(b);
        RecordMark mark;
        mark.remoteFile = b;
        mark.recordsDone = static_cast<std::uint64_t>(c.bRecords);
        run.RecordDone(mark);
        // A mark naming only b takes it back to no records done. Finishing it unrenamed leaves the
        // journal with no part-done batch.
        if (c.bFailedUndone) {
          run.BatchUndoing(RecordMark{b});
          run.BatchFinished(b, false);
        }
      }
    }
    // The progress values as the start of the run left them: the first batch named, with
    // the count the selection found last.
    SetProgress(a, "6", "0");
    RunJournalFile journal(ctx);
    Recovery recovery(ctx, dm, journal);
    if (c.asks)
      ui.ExpectAsk(MessageKind::Question, Question(b, "03/20/2005", "3", "6"), Answer::No);
    EXPECT_TRUE(recovery.ReadFromRegistry());
    EXPECT_TRUE(Cleared());
  }
}

// Cancel makes ReadFromRegistry return false and keeps the values, so the same question can be
// asked again. Yes then continues the batch through the journal.
TEST_F(RecoveryTest, YesContinuesIntoTheHostBatchAndCancelStopsWithTheValuesKept) {
  SetProgress("C:\\R\\TRINAB.RME", "40", "25");
  const std::string question = Question("C:\\R\\TRINAB.RME", "03/15/2005", "25", "40");

  ui.ExpectAsk(MessageKind::Question, question, Answer::Cancel);
  EXPECT_FALSE(recovery.ReadFromRegistry());
  EXPECT_EQ(HostValue("UpfoldNumProcessed"), "25");

  ui.ExpectAsk(MessageKind::Question, question, Answer::Yes);
  EXPECT_TRUE(recovery.ReadFromRegistry());
  EXPECT_TRUE(recovery.ContinueInterrupted());
  EXPECT_TRUE(journal.Resuming());
  EXPECT_EQ(HostValue("UpfoldNumInFile"), "40");  // cleared later, after the host batch check

  // ClearProgress does the clearing that the Yes answer left for later.
  EXPECT_TRUE(recovery.ClearProgress());
  EXPECT_TRUE(Cleared());
}

// With the host key deleted, every read fails. Each of the five listed values is reported once,
// resetting fails at the remote file value, a plain delete message follows, and ReadFromRegistry
// returns false.
TEST_F(RecoveryTest, ValuesThatCannotBeClearedStopTheCommand) {
  registry.DeleteKey(Hive::LocalMachine, kHostKey);
  for (const char* name : {"UpfoldRemoteFile", "UpfoldDate", "UpfoldNumProcessed",
                           "UpfoldNumInFile", "UpfoldNumReject"})
    ui.ExpectShow(MessageKind::Information, std::string("Unable to read the '") + name +
                                                "' value from the registry at this time." +
                                                kContact);
  ui.ExpectShow(MessageKind::Information,
                "Unable to reset the 'UpfoldRemoteFile' value at this time." + kContact);
  ui.ExpectShow(MessageKind::Plain, "Unable to delete data from registry at this time.");
  EXPECT_FALSE(recovery.ReadFromRegistry());
}

// Blanks around the number and a leading sign are accepted. Any other character, including a
// decimal point or trailing letters, and an empty text all give 0.
TEST(ProgressCount, ReadsIntegersAndCountsAnythingElseAsZero) {
  struct Case {
    const char* text;
    long long value;
  } cases[] = {{"40", 40}, {" 25 ", 25}, {"-3", -3}, {"+7", 7}, {"abc", 0},
               {"12x", 0}, {"", 0},      {"1.5", 0}, {"0", 0}};
  for (const Case& c : cases) EXPECT_EQ(ProgressCount(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace upfold::test
