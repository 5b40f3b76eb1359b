#include "import/ImportCommand.h"

#include "app/AppContext.h"
#include "app/CkPgm.h"
#include "app/DateConversions.h"
#include "app/MainView.h"
#include "data/FixedText.h"
#include "data/Ui.h"
#include "import/DuplicateCheck.h"
#include "import/HostBatch.h"
#include "import/ImportRegister.h"
#include "import/Recovery.h"
#include "import/RunJournalFile.h"
#include "import/UndoImport.h"
#include "import/VantroDM.h"
#include "platform/DosPath.h"
#include "platform/TextEncoding.h"
#include "print/PrintChoices.h"
#include "print/PrintChoicesAsker.h"
#include "print/PrinterList.h"

namespace upfold {

ImportCommand::ImportCommand(AppContext& ctx, VantroDM& dm, MainView& view, ImportServices services)
    : ctx_(ctx),
      dm_(dm),
      view_(view),
      services_(std::move(services)),
      selection_(ctx, dm, view, remote_) {}

void ImportCommand::ProcessSBClick() {
  if (IsConflictingProgramRunning(kImportAction, ctx_.ui, services_.desktop,
                                  ctx_.values.DiagnosticSwitch))
    return;
  services_.printerList.Build(services_.printers, ctx_.ui);
  if (!view_.ProcessBoxVisible()) {
    selection_.FindRemBatch();
    return;
  }
  if (!ProcessListedBatches(false)) {
    ctx_.ui.ArrowCursor();
    view_.SetImportEnabled(false);
  }
}

void ImportCommand::CheckSBClick() {
  if (IsConflictingProgramRunning(kImportAction, ctx_.ui, services_.desktop,
                                  ctx_.values.DiagnosticSwitch))
    return;
  if (!view_.ProcessBoxVisible()) return;
  services_.printerList.Build(services_.printers, ctx_.ui);
  if (!ProcessListedBatches(true)) ctx_.ui.ArrowCursor();
}

bool ImportCommand::ReconcileRegister(bool rowsTakenBack) {
  const RunValues& v = ctx_.values;
  ImportRegister reg(ctx_.fs, v.DataPath);
  std::string error, hostId;
  if (reg.Open(false, &error) &&
      (!reg.Exists() ||
       ReconcileWithHostBatch(reg, ctx_.fs, v.DataPath, v.WSID, rowsTakenBack, &hostId, &error)))
    return true;
  ctx_.ui.Error("Unable to open the register of imported transactions " + reg.DosPath() + ".\r\r" +
                error + kContactLine);
  return false;
}

bool ImportCommand::ProcessListedBatches(bool checkOnly) {
  Ui& ui = ctx_.ui;
  RunValues& v = ctx_.values;
  const std::vector<std::string> lines = view_.ProcessListLines();
  if (Trim(v.WSID).empty()) v.WSID = v.Param(4).substr(0, 2);
  // An undo that was stopped part way is finished before anything is imported.
  if (!checkOnly && !FinishPendingUndo(ctx_)) return false;

  RunJournalFile journal(ctx_);
  Recovery recovery(ctx_, dm_, journal);
  HostBatch host(ctx_, dm_, services_.unMerged);
  host.runTrim = services_.runTrim;
  // The erased batch took what the interrupted run had posted: its batches start afresh.
  host.onErased = [&journal] { journal.Discard(); };

  // A check asks nothing of an interrupted run and prepares no host batch: the run works on
  // copies, and the next import finds the office as the last one left it.
  bool continuing = false;
  std::set<std::size_t> skipped;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string path = PathOfListLine(lines[i]);
    if (checkOnly) {
      v.SystemFileDate = DateToFileDate(v.SystemDate, false, ctx_.formats, ui);
      if (!host.CheckForRemTrinClo()) return false;
      if (!ImportDespiteDuplicates(ctx_, path)) skipped.insert(i);
      continue;
    }
    v.SystemFileDate = DateToFileDate(v.SystemDate, false, ctx_.formats, ui);
    if (!host.CheckForRemTrinClo()) return false;
    if (!recovery.ReadFromRegistry()) return false;
    if (Trim(v.WSID).empty()) v.WSID = v.Param(4).substr(0, 2);
    continuing = continuing || recovery.ContinueInterrupted();
    if (!host.CheckForTrin(recovery.ContinueInterrupted())) return false;
    if (!recovery.ClearProgress()) return false;
    dm_.CloseAllTables();
    // A batch being continued is in the register as far as the interrupted run got.
    const std::optional<InterruptedBatch> resumed =
        journal.Resuming() ? journal.FindInterrupted() : std::nullopt;
    const bool resuming = resumed && UpperAscii(resumed->remoteFile) == UpperAscii(path);
    // Rows the recovery took back are not imported: the register must not say they were.
    if (i == 0 && !ReconcileRegister(journal.HostRowsTakenBack())) return false;
    if (!resuming && !ImportDespiteDuplicates(ctx_, path)) skipped.insert(i);
  }

  PrintChoices& choices = services_.printChoices;
  if (choices.PrintDest == kPrintNothing || choices.PrintReportNum != kImportReport) {
    choices.RememberPrintFolder = !checkOnly;
    const bool chosen = services_.printAsker.Ask(kImportReport, choices);
    choices.RememberPrintFolder = true;
    if (!chosen || choices.PrintDest == kPrintNothing) return false;
  }

  ImportRequest request;
  request.selectedRemoteFiles = lines;
  for (const std::string& line : lines) request.remoteFiles.push_back(PathOfListLine(line));
  request.selectedBatchRecordCount = remote_.SelectedBatchRecordCount;
  request.journal = checkOnly ? nullptr : &journal;
  request.checkOnly = checkOnly;
  request.continuing = continuing;
  request.skippedBatches = skipped;
  // Marked before the first record, so that a run that never ends reads as interrupted.
  journal.SetStartMarker([this](const std::vector<std::string>& files) {
    if (files.empty()) return;
    const std::string& first = files.front();
    const FolderAndName split = SplitDosPath(first);
    ProgressFiles named;
    named.remoteDir = split.folder;
    named.remoteFileName = split.name;
    dm_.WriteToRegistry(std::to_string(remote_.SelectedBatchRecordCount), "0", "0", named);
  });

  if (!services_.importWindow.Run(request)) {
    ui.ArrowCursor();
    return true;  // the box stays as it is
  }
  ui.ArrowCursor();
  // After a check the listed batches are still there to be imported.
  if (checkOnly) return true;
  view_.SetProcessBoxVisible(false);
  view_.SetImportEnabled(true);
  return true;
}

}  // namespace upfold
