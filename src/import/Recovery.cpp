#include "import/Recovery.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <optional>

#include "app/AppContext.h"
#include "app/DateConversions.h"
#include "app/HostRegistry.h"
#include "data/FixedText.h"
#include "data/Ui.h"
#include "import/ImportHistory.h"
#include "import/RunJournalFile.h"
#include "import/VantroDM.h"
#include "platform/Clock.h"
#include "platform/SystemIdentity.h"

namespace upfold {

long long ProgressCount(const std::string& text) {
  const std::string trimmed = Trim(text);
  const char* first = trimmed.data();
  const char* last = first + trimmed.size();
  if (first != last && *first == '+') ++first;
  long long value = 0;
  const auto [end, error] = std::from_chars(first, last, value);
  return error == std::errc() && end == last && first != last ? value : 0;
}

Recovery::Recovery(AppContext& ctx, VantroDM& dm, RunJournalFile& journal)
    : ctx_(ctx), dm_(dm), journal_(journal) {}

bool Recovery::ClearProgress() {
  return dm_.WriteToRegistry("", "", "");
}

bool Recovery::ClearOrSay() {
  if (ClearProgress()) return true;
  ctx_.ui.Plain("Unable to delete data from registry at this time.");
  return false;
}

void Recovery::NoteInterrupted(const std::string& remoteFile, const std::string& processed,
                               const std::string& inFile, const std::string& date) {
  // The interrupted run could not say so itself: its entry is made once the person has
  // decided about it (a Cancel leaves it to be found again).
  HistoryEntry e;
  e.kind = "import";
  e.login = LoginName();
  e.machine = MachineName();
  e.workstation = ctx_.values.WSID;
  e.workingDate = Trim(date);
  e.version = ProgramVersion();
  e.hostBatch = ctx_.values.DataPath + "\\Trin" + ctx_.values.WSID + ".s";
  e.hostDescFile = ctx_.values.DataPath + "\\Desc" + ctx_.values.WSID + ".s";
  // When it started is not known; it ended no later than now.
  e.ended = HistoryTime(
      static_cast<std::int64_t>(std::chrono::system_clock::to_time_t(ctx_.clock.Now())));
  e.outcome = "interrupted";
  e.message = processed + " of " + inFile + " records were processed.";
  HistoryBatch batch;
  batch.outcome.remoteFile = Trim(remoteFile);
  batch.outcome.inFile = static_cast<std::uint64_t>(std::max(0LL, ProgressCount(inFile)));
  batch.outcome.failed = true;
  e.batches.push_back(batch);
  std::string error;
  ImportHistory history(ctx_.fs, ctx_.values.DataPath);
  if (!history.Append(e, &error))
    ctx_.ui.Warning("Unable to add the interrupted run to the import history " + history.DosPath() +
                    ".\r\r" + error);
}

bool Recovery::ReadFromRegistry() {
  continueInterrupted_ = false;
  const auto read = [this](const char* name, const char* blank) {
    std::string value = ReadHostValue(ctx_.registry, ctx_.ui, name);
    return Trim(value).empty() ? std::string(blank) : value;
  };
  std::string remoteFile = ReadHostValue(ctx_.registry, ctx_.ui, "UpfoldRemoteFile");
  std::string date = read("UpfoldDate", "010101");
  std::string processed = read("UpfoldNumProcessed", "0");
  std::string inFile = read("UpfoldNumInFile", "0");
  read("UpfoldNumReject", "0");  // read like the others, though nothing depends on it
  // Counts that are no integers are shown, and count, as 0.
  for (std::string* count : {&processed, &inFile})
    if (ProgressCount(*count) == 0 && Trim(*count) != "0") *count = "0";

  bool interrupted =
      !Trim(remoteFile).empty() && ProgressCount(inFile) - ProgressCount(processed) > 0;
  // The journal also knows of a run whose program ended during its work, and how far each
  // batch really got; it speaks once per import command. When it holds the last run, its word
  // stands: the progress values cannot tell a batch that failed and left nothing, or a run
  // stopped between batches, from an interrupted one.
  if (!journal_.Resuming()) {
    if (const std::optional<InterruptedBatch> batch = journal_.FindInterrupted()) {
      interrupted = true;
      remoteFile = batch->remoteFile;
      if (!batch->fileDate.empty()) date = batch->fileDate;
      processed = std::to_string(batch->recordsDone);
      inFile = std::to_string(batch->recordCount);
    } else if (journal_.Broken()) {
      return false;  // it has said why; a run could not be continued exactly without it
    } else if (journal_.KnowsLastRun()) {
      interrupted = false;
    }
  }
  if (!interrupted) return ClearOrSay();

  const std::string shownDate = FileDateToDisplayDate(date, false, ctx_.formats, ctx_.ui);
  const Answer answer = ctx_.ui.Ask(
      MessageKind::Question,
      "The processing of your last remote file was interrupted!\r\rRemote file name: " +
          Trim(remoteFile) + "\rProcessing date: " + shownDate + "\r\r" + processed + " of " +
          inFile +
          " records were processed.\r\rDo you want to continue processing the interrupted "
          "file?\r(Cancel exits all remote processing.)\r\r",
      Buttons::YesNoCancel);
  if (answer == Answer::Yes || answer == Answer::No)
    NoteInterrupted(remoteFile, processed, inFile, date);
  switch (answer) {
    case Answer::Yes:
      if (!journal_.PrepareResume()) return false;
      continueInterrupted_ = true;
      return true;
    case Answer::No:
      if (!journal_.StartAfresh()) return false;
      return ClearOrSay();
    case Answer::Cancel:
    default:
      return false;
  }
}

}  // namespace upfold
