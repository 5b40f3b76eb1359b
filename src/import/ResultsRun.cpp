/*
 * Runs one import or check from the results window and records it. The constructor builds an
 * ImportRun over a VantroRunData wrapping the dm and over a GridView that copies every results
 * cell it passes on to the window's view. It also gives the run a reject-report callback that
 * reads that grid back. Show reads the dm's registry values, and the run's CreateZeroReceptors
 * comes from them. Activate then acts once: it notes each batch as it was, prepares a mapped check
 * folder or the import register, runs the import, appends a history entry, aligns the register's
 * run number with the history's and calls runDone_.
 */
#include "import/ResultsRun.h"

#include <algorithm>
#include <chrono>

#include "app/AppContext.h"
#include "app/RunValues.h"
#include "data/BatchFileNames.h"
#include "data/Table.h"
#include "data/Ui.h"
#include "import/ImportCommand.h"
#include "import/ImportRegister.h"
#include "import/ImportRun.h"
#include "import/ImportText.h"
#include "import/RunJournal.h"
#include "import/RunView.h"
#include "import/VantroDM.h"
#include "import/VantroRunData.h"
#include "platform/Clock.h"
#include "platform/DosFs.h"
#include "platform/DosPath.h"
#include "platform/ScratchFolder.h"
#include "platform/SystemIdentity.h"
#include "platform/TextEncoding.h"
#include "print/RejectReport.h"

namespace upfold {

// Passes everything on to the window's view and keeps the results grid, which the reject
// report reads back after the run.
class ResultsRun::GridView final : public RunView {
 public:
  explicit GridView(RunView& view) : view_(view) {}

  void SetFileRowCount(int rows) override {
    // A negative count empties the store; a smaller count drops the rows past it.
    cells_.resize(rows < 0 ? 0 : static_cast<std::size_t>(rows));
    view_.SetFileRowCount(rows);
  }
  void SetFileCell(int col, int row, const std::string& text) override {
    // Only columns 0 to 4 are kept, and the store grows to reach the row: a cell for row 3 in a
    // two-row store makes it four rows. Cells outside that range still reach the window's view.
    if (row >= 0 && col >= 0 && col < 5) {
      if (static_cast<std::size_t>(row) >= cells_.size()) cells_.resize(row + 1);
      cells_[row][col] = text;
    }
    view_.SetFileCell(col, row, text);
  }
  void Repaint() override { view_.Repaint(); }
  void ShowProgress(int row, std::uint64_t done, std::uint64_t total) override {
    view_.ShowProgress(row, done, total);
  }
  void ShowOK() override { view_.ShowOK(); }
  void AddPhaseWarning(const std::array<std::string, 5>& row) override {
    view_.AddPhaseWarning(row);
  }
  void AddCaseWarning(const std::array<std::string, 4>& row) override { view_.AddCaseWarning(row); }

  const std::vector<std::array<std::string, 5>>& Cells() const { return cells_; }
  std::vector<RejectReportRow> BatchRows() const {
    if (cells_.empty()) return {};
    // Row 0 is left out: the report gets rows 1 onward, each made into a RejectReportRow.
    return {cells_.begin() + 1, cells_.end()};
  }

 private:
  RunView& view_;
  std::vector<std::array<std::string, 5>> cells_;
};

namespace {

// A file as the disk spells its name; empty when it is not there.
std::string NameOnDisk(const DosFs& fs, const std::string& folder, const std::string& name) {
  // The name is compared in ASCII upper case, so the first file entry matching it gives back the
  // spelling the directory listing holds.
  for (const DirEntry& e : fs.List(folder + "\\" + name))
    if (!e.isDirectory && UpperAscii(e.name) == UpperAscii(name)) return folder + "\\" + e.name;
  return {};
}

}  // namespace

ResultsRun::ResultsRun(AppContext& ctx, VantroDM& dm, RunView& view, const ImportRequest& request,
                       ReportDevices devices)
    : ctx_(ctx),
      dm_(dm),
      devices_(devices),
      checkOnly_(request.checkOnly),
      continuing_(request.continuing),
      runDone_(request.runDone),
      grid_(std::make_unique<GridView>(view)),
      data_(std::make_unique<VantroRunData>(dm)) {
  RunJournal* journal = request.journal;
  // With no journal in the request, an empty one owned here stands in, so ImportRun always has a
  // journal; noJournal_ keeps it alive.
  if (journal == nullptr) {
    noJournal_ = std::make_unique<RunJournal>();
    journal = noJournal_.get();
  }
  journal_ = journal;
  remoteFiles_ = request.remoteFiles;
  run_ = std::make_unique<ImportRun>(ctx, *data_, *grid_, *journal, request.remoteFiles,
                                     request.selectedBatchRecordCount);
  run_->SetSkippedBatches(request.skippedBatches);
  run_->SetRejectReport([this] {
    RejectReportTables tables{
        dm_.RejectFileTB, dm_.RejectDescFileTB,
        [this](Table& table, const std::string& dir, const std::string& index,
               const std::string& file) {
          // A check's reject pairs carry the office's names but lie in the check's folder.
          if (run_->CheckOnly() && UpperAscii(dir) == UpperAscii(ctx_.values.DataPath)) {
            // The check folder is the root of the mapped drive: DataPath's TRIN01.R07 with suffix
            // ";RES:RemBatch" is opened as "Q:\TRIN01.R07;RES:RemBatch" when the drive is Q. The
            // ";RES:" part of the old table name is kept.
            const std::string checkDir = std::string(1, scratchDrive_) + ":";
            const std::string name = table.TableName();
            const std::size_t res = name.find(";RES:");
            table.SetTableName(checkDir + "\\" + file +
                               (res == std::string::npos ? std::string() : name.substr(res)));
            return dm_.OpenTable(table, checkDir, index, file);
          }
          return dm_.OpenTable(table, dir, index, file);
        }};
    RejectReport report(ctx_, tables, devices_.choices, devices_.asker, devices_.printerList,
                        devices_.printers);
    report.SetCheckOnly(run_->CheckOnly());
    const bool printed = report.PrintRejectReport(grid_->BatchRows());
    // A report cut short by a printing failure counts as printed (its message has been
    // shown), yet the run did not do all it should: a script must learn of it.
    reportFailed_ = !printed || !report.Completed();
    return printed;
  });
}

ResultsRun::~ResultsRun() {
  run_.reset();  // its tables are closed before the check's folder goes
  // 0 means no drive was mapped, as when PrepareCheck failed before or at mapping.
  if (scratchDrive_ != 0) ctx_.fs.UnmapDrive(scratchDrive_);
}

bool ResultsRun::PrepareCheck() {
  // The folder's constructor reports failure by throwing; its message is shown to the person.
  try {
    scratch_ = std::make_unique<ScratchFolder>("upfold-check-");
  } catch (const std::exception& e) {
    ctx_.ui.Information(std::string("Unable to make a folder for the check.\r\r") + e.what() +
                        kContactLine);
    return false;
  }
  scratchDrive_ = ctx_.fs.MapFreeDrive(scratch_->HostPath());
  if (scratchDrive_ == 0) {
    ctx_.ui.Information("Unable to make a folder for the check: every drive letter is in use." +
                        std::string(kContactLine));
    return false;
  }
  // The run writes its files under this drive letter, such as "Q:", instead of the data folder.
  run_->SetCheckOnly(std::string(1, scratchDrive_) + ":");
  return true;
}

void ResultsRun::Show() {
  dm_.ReadFromRegistry();
  run_->SetCreateZeroReceptors(dm_.CreateZeroReceptors);
}

void ResultsRun::Activate() {
  // Activation may come more than once; the run and its history entry happen only the first time.
  if (ran_) return;
  ran_ = true;
  const auto seconds = [this] {
    return static_cast<std::int64_t>(std::chrono::system_clock::to_time_t(ctx_.clock.Now()));
  };
  const std::int64_t started = seconds();
  // The batches as they were before the run renamed them.
  ImportHistory history(ctx_.fs, ctx_.values.DataPath);
  std::vector<HistoryBatch> batches;
  // Digest and the disk spellings are taken now because the run renames finished batches.
  for (const std::string& file : remoteFiles_) {
    HistoryBatch batch;
    batch.outcome.remoteFile = file;
    history.Digest(file, batch);
    const FolderAndName split = SplitDosPath(file);
    batch.diskPath = NameOnDisk(ctx_.fs, split.folder, split.name);
    batch.diskDescPath = NameOnDisk(ctx_.fs, split.folder, BatchDescName(split.name));
    batches.push_back(std::move(batch));
  }
  // A failed preparation still leaves a "failed" history entry, through reportFailed_, and still
  // calls runDone_, so the caller learns the run ended.
  if (checkOnly_ && !PrepareCheck()) {
    reportFailed_ = true;
    AddHistoryEntry(started, std::move(batches));
    if (runDone_) runDone_();
    return;
  }
  if (!checkOnly_ && !PrepareRegister()) {
    reportFailed_ = true;
    AddHistoryEntry(started, std::move(batches));
    if (runDone_) runDone_();
    return;
  }
  run_->Activate();
  AddHistoryEntry(started, std::move(batches));
  // The history numbers the run when it is added; another entry may have come first.
  std::string error;
  // register_ exists only for an import whose register opened. Run 0 means the history append
  // failed. With registerRun_ 5 and the history giving 6, the register's rows are moved from 5 to
  // 6.
  if (register_ && entry_.run != 0 && entry_.run != registerRun_ &&
      !register_->Renumber(registerRun_, entry_.run, &error))
    ctx_.ui.Warning("Unable to number run " + std::to_string(entry_.run) +
                    " in the register of imported transactions " + register_->DosPath() + ".\r\r" +
                    error);
  if (runDone_) runDone_();
}

bool ResultsRun::PrepareRegister() {
  const RunValues& v = ctx_.values;
  register_ = std::make_unique<ImportRegister>(ctx_.fs, v.DataPath);
  std::string error;
  const auto fail = [&] {
    ctx_.ui.Error(register_->OpenFailure(error));
    // The register is released, so no later step writes or renumbers it; this failure path also
    // serves the reconciliation below.
    register_.reset();
    return false;
  };
  if (!register_->Open(true, &error)) return fail();
  // The number the history will give the run, unless another entry comes first.
  std::vector<HistoryEntry> entries;
  ImportHistory(ctx_.fs, v.DataPath).ReadLast(0, entries, nullptr);
  // One more than the highest run among the entries read: runs 3 and 4 give 5, no entries give 1.
  registerRun_ = 1;
  for (const HistoryEntry& e : entries) registerRun_ = std::max(registerRun_, e.run + 1);
  // Entries whose host rows an interrupted run's recovery took away again go first (the
  // import command did so before its duplicate checks; this run may come without it).
  std::string hostId;
  if (!ReconcileWithHostBatch(*register_, ctx_.fs, v.DataPath, v.WSID,
                              journal_->HostRowsTakenBack(), &hostId, &error))
    return fail();
  run_->SetRegister(register_.get(), registerRun_, hostId);
  return true;
}

void ResultsRun::AddHistoryEntry(std::int64_t started, std::vector<HistoryBatch> batches) {
  const RunValues& v = ctx_.values;
  HistoryEntry e;
  // Only an import names the host batch pair; a check writes none.
  e.kind = checkOnly_ ? "check" : "import";
  e.started = HistoryTime(started);
  e.ended = HistoryTime(
      static_cast<std::int64_t>(std::chrono::system_clock::to_time_t(ctx_.clock.Now())));
  e.login = LoginName();
  e.machine = MachineName();
  e.workstation = v.WSID;
  e.workingDate = v.SystemFileDate;
  e.version = ProgramVersion();
  if (!checkOnly_) {
    e.hostBatch = v.DataPath + "\\Trin" + v.WSID + ".s";
    e.hostDescFile = v.DataPath + "\\Desc" + v.WSID + ".s";
  }
  const bool failed = run_->ErrorsOccurred() || reportFailed_;
  // A failure outranks "continued", so a continued run that failed is recorded as "failed".
  e.outcome = failed ? "failed" : continuing_ ? "continued" : "done";
  if (failed) e.message = run_->FirstError();
  if (failed && e.message.empty() && reportFailed_)
    e.message = "The reject report could not be completed.";
  // The run's outcomes, in the order of its batches; a batch it never reached keeps only
  // what it was.
  const std::vector<BatchOutcome>& outcomes = run_->Outcomes();
  // Outcomes pair with batches by index; a batch past the last outcome keeps the digest taken
  // before the run, and extra outcomes are dropped.
  for (std::size_t i = 0; i < batches.size(); ++i) {
    if (i < outcomes.size()) batches[i].outcome = outcomes[i];
  }
  e.batches = std::move(batches);
  std::string error;
  ImportHistory history(ctx_.fs, v.DataPath);
  if (!history.Append(e, &error)) {
    ctx_.ui.Warning("Unable to add this run to the import history " + history.DosPath() + ".\r\r" +
                    error);
    // Run 0 marks the entry as unnumbered, which makes Activate skip renumbering the register.
    e.run = 0;
  }
  entry_ = std::move(e);
}

void ResultsRun::Close() {
  dm_.CloseAllTables();
}

bool ResultsRun::Failed() const {
  // Unlike the history's outcome, skipped batches also make the run count as failed here.
  return run_->ErrorsOccurred() || reportFailed_ || run_->SkippedAny();
}

const std::vector<std::array<std::string, 5>>& ResultsRun::Grid() const {
  return grid_->Cells();
}

}  // namespace upfold
