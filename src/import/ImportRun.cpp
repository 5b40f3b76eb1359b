/*
 * Imports a run's remote batch files into the workstation's host batch and description files,
 * rejecting what fails the checks into a reject pair, and keeps a run journal so that an
 * interrupted or failed batch can be continued or taken back. RunVantro opens the master files,
 * then ProcessBatch handles each file: ResumeBatch skips what the journal marks done,
 * ProcessRecords posts or rejects record after record, and UndoBatch removes what a failed batch
 * left. Writes gather into groups: tables join a transaction through JoinGroup, and CommitGroup
 * commits the host files, then the register, then the journal mark, in that order. CommittingUi
 * routes every prompt through BeforeWaiting, so no group stays open while the person is asked
 * something.
 */
#include "import/ImportRun.h"

#include <algorithm>

#include "app/AppContext.h"
#include "data/AbortError.h"
#include "data/BatchFileNames.h"
#include "data/DirectAccess.h"
#include "data/FixedText.h"
#include "data/Table.h"
#include "data/Ui.h"
#include "import/AppendedRecords.h"
#include "import/ImportRegister.h"
#include "import/ImportText.h"
#include "import/RunData.h"
#include "import/RunJournal.h"
#include "import/RunView.h"
#include "platform/Clock.h"
#include "platform/DosFs.h"
#include "platform/DosPath.h"
#include "recman/DataFile.h"

namespace upfold {

namespace {

// Points a table at a file; an open table on another file is closed first.
void Name(Table& table, const std::string& tableName) {
  // Keeps an already named table open, so a master file named again is not reopened.
  if (table.TableName() == tableName) return;
  table.Close();
  table.SetTableName(tableName);
}

}  // namespace

// Stands between the run and the real Ui. Each message first commits the open group, or lets held
// reads go when a record is half written. It also keeps the text for Fail's firstError_, which is
// why messages are shown before Fail is called.
class ImportRun::CommittingUi : public Ui {
 public:
  CommittingUi(ImportRun& run, Ui& ui) : run_(run), ui_(ui) {}

  void Show(MessageKind kind, const std::string& text) override {
    // A message can wait on the person indefinitely: the group's locks and held reads must not
    // last that long.
    run_.BeforeWaiting();
    run_.lastMessage_ = text;
    ui_.Show(kind, text);
  }
  Answer Ask(MessageKind kind, const std::string& text, Buttons buttons) override {
    run_.BeforeWaiting();
    run_.lastMessage_ = text;
    return ui_.Ask(kind, text, buttons);
  }
  void HourglassCursor() override { ui_.HourglassCursor(); }
  void ArrowCursor() override { ui_.ArrowCursor(); }
  std::vector<std::string> OpenFiles(const OpenFilesRequest& request) override {
    run_.BeforeWaiting();
    return ui_.OpenFiles(request);
  }
  void ProcessMessages() override {
    // A repaint's group stays open up to kGroupMs: committing at each would make every group
    // a repaint's worth of records, each commit writing its pages again. Anything that waits
    // on the person comes through Show, Ask or OpenFiles.
    if (!run_.repainting_) run_.BeforeWaiting();
    ui_.ProcessMessages();
  }

 private:
  ImportRun& run_;
  Ui& ui_;
};

void ImportRun::CloseAndForgetTable(Table& table) {
  table.Close();
  table.SetIndexName("");
  table.SetTableName("");
}

// ctx_ takes *ui_, so ui_ has to be built before it. Every ctx_.ui call below therefore goes
// through CommittingUi, not through the application's Ui.
ImportRun::ImportRun(AppContext& ctx, RunData& data, RunView& view, RunJournal& journal,
                     std::vector<std::string> remoteFiles, std::uint64_t selectedBatchRecordCount)
    : ui_(std::make_unique<CommittingUi>(*this, ctx.ui)),
      ctx_{ctx.registry, ctx.fs, ctx.clock, *ui_, ctx.values, ctx.formats},
      data_(data),
      view_(view),
      journal_(journal),
      remoteFiles_(std::move(remoteFiles)),
      selectedBatchRecordCount_(selectedBatchRecordCount),
      access_(std::make_unique<DirectAccess>(ctx.fs, ctx.clock, *ui_, ctx.formats)) {
  access_->SetDataPath(ctx.values.DataPath);
  // Budget warnings follow the office host batch; SetCheckOnly replaces them with warnings on the
  // check folder's copy.
  budgets_ = std::make_unique<BudgetWarnings>(*access_, *ui_, ctx.values.DataPath,
                                              HostBatchPath(ctx.values.DataPath, ctx.values.WSID));
}

// Also clears the reject pair's index names, so the next run starts from unnamed reject tables.
ImportRun::~ImportRun() {
  // As the results window closes: every table of the run is closed.
  RunTables& t = T();
  for (Table* table : {&t.RemoteTB, &t.RemoteDescTB, &t.TrinScratchTB, &t.DescScratchTB,
                       &t.RejectFileTB, &t.RejectDescFileTB, &t.SysopTB, &t.CaseTB, &t.EmpTB,
                       &t.EmpRateTB, &t.FeeSplitTB, &t.SimpleTB, &t.Tsc2TB, &t.GroupRateTB})
    table->Close();
  t.RejectFileTB.SetIndexName("");
  t.RejectDescFileTB.SetIndexName("");
  budgets_->Release();
  access_->ReleaseAllFiles();
}

RunTables& ImportRun::T() {
  return data_.Tables();
}

void ImportRun::SetCreateZeroReceptors(const std::string& value) {
  // Only "N" or "n", trimmed, gives "N"; anything else, including an empty value, gives "Y".
  createZeroReceptors_ = Trim(value) == "N" || Trim(value) == "n" ? "N" : "Y";
}

void ImportRun::SetGroupSwitches(std::string f, std::string c, std::string t, std::string p) {
  valFGrp_ = std::move(f);
  valCGrp_ = std::move(c);
  valTrGrp_ = std::move(t);
  valPGrp_ = std::move(p);
}

// A check writes into writeDir, and WriteDir reports that folder from then on.
void ImportRun::SetCheckOnly(const std::string& writeDir) {
  writeDir_ = writeDir;
  budgets_ = std::make_unique<BudgetWarnings>(*access_, *ui_, ctx_.values.DataPath,
                                              WriteDir() + "\\Trin" + ctx_.values.WSID + ".s");
}

const std::string& ImportRun::WriteDir() const {
  return writeDir_.empty() ? ctx_.values.DataPath : writeDir_;
}

// Seeds the check folder with the host batch pair the import would write to. A copy already in the
// folder is kept, so a repeated check keeps adding to it.
bool ImportRun::PrepareCheckFolder() {
  const RunValues& v = ctx_.values;
  const std::pair<std::string, std::string> pairs[] = {{"Trin" + v.WSID + ".s", "Trin.clo"},
                                                       {"Desc" + v.WSID + ".s", "Desc.clo"}};
  for (const auto& [file, tmpl] : pairs) {
    // The host batch as it stands (the check adds to it as the import would), else an empty
    // one as the import would make it.
    const std::string office = v.DataPath + "\\" + file;
    const std::string from = ctx_.fs.FileExists(office) ? office : v.PgmDir + "\\" + tmpl;
    const std::string to = writeDir_ + "\\" + file;
    if (ctx_.fs.FileExists(to)) continue;
    if (const FsResult copied = ctx_.fs.CopyFile(from, to, true); !copied) {
      ctx_.ui.Information("Unable to copy the file " + from + " for the check.\r\r" +
                          copied.message + kContactLine);
      Fail(Scope::Run);
      return false;
    }
  }
  return true;
}

// Only the first failure's text is kept as firstError_. Scope::Batch stops the batch, and
// Scope::Run also stops the loop over the remaining batches.
void ImportRun::Fail(Scope scope) {
  if (firstError_.empty()) firstError_ = lastMessage_;
  batch_.failed = true;
  errorsOccurred_ = true;
  batchFailed_ = true;
  if (scope == Scope::Run) runEnded_ = true;
  // A record is posted whole or not at all.
  if (recordOpen_) {
    recordOpen_ = false;
    DropGroup();
  }
}

// Runs at most once per object, even if it is activated again.
void ImportRun::Activate() {
  if (activated_) return;
  activated_ = true;
  RunVantro();
  PostRun();
}

bool ImportRun::OpenMasterFiles() {
  const RunValues& v = ctx_.values;
  const std::string& dir = v.DataPath;
  const std::string& writeDir = WriteDir();
  struct Master {
    Table& table;
    const std::string& dir;
    std::string file;
    const char* layout;
    const char* index;
  };
  // The host batch pair is opened in WriteDir (the check folder in a check), and the masters in
  // the data folder. Sysop is opened on index "0", all the others on "1".
  const Master masters[] = {
      {T().TrinScratchTB, writeDir, HostBatchName(v.WSID), "Batch", "1"},
      {T().DescScratchTB, writeDir, HostDescName(v.WSID), "TrDesc", "1"},
      {T().CaseTB, dir, "YCase.lf", "YCase", "1"},
      {T().EmpTB, dir, "yempl.lf", "EMP", "1"},
      {T().EmpRateTB, dir, "Yemrt.lf", "EMPRATES", "1"},
      {T().FeeSplitTB, dir, "Fsplit.lf", "FeeSplit", "1"},
      {T().GroupRateTB, dir, "YGrate.lf", "Grates", "1"},
      {T().Tsc2TB, dir, "Tsc.lc", "STCHAR2", "1"},
      {T().SimpleTB, dir, "Ytable.lf", "SIMPLECD", "1"},
      {T().SysopTB, dir, "sysop.lc", "Sysop1", "0"},
  };
  for (const Master& m : masters) {
    Name(m.table, m.dir + "\\" + m.file + ";RES:" + m.layout);
    if (!data_.OpenTable(m.table, m.dir, m.index, m.file)) {
      Fail(Scope::Run);
      return false;
    }
  }
  // The master files answer the same lookups for record after record: each is read once per
  // run, and again only when someone has written it meanwhile.
  for (Table* master : {&T().CaseTB, &T().EmpTB, &T().EmpRateTB, &T().FeeSplitTB, &T().GroupRateTB,
                        &T().Tsc2TB, &T().SimpleTB})
    master->CacheReads(true);
  // Only checks that the remote templates exist. The message shows the description template's name
  // as "Remdesc.clo" whatever case the lookup used.
  for (const char* tmpl : {"Remtrin.clo", "REMDESC.CLO"}) {
    if (!ctx_.fs.FileExists(v.PgmDir + "\\" + tmpl)) {
      const std::string shown = std::string(tmpl) == "Remtrin.clo" ? "Remtrin.clo" : "Remdesc.clo";
      ctx_.ui.Information("File " + v.PgmDir + "\\" + shown + " does not exist. " + kContactLine);
      Fail(Scope::Run);
      return false;
    }
  }
  return true;
}

// Resets the run's counters first, since a run can follow another on the same object. It returns
// false when the run was ended early.
bool ImportRun::RunVantro() {
  errorsOccurred_ = false;
  batchFailed_ = false;
  runEnded_ = false;
  recsProcessed_ = 0;
  fileRejects_ = 0;
  runRejects_ = 0;
  hostHigh_ = hostDescHigh_ = 0;
  budgets_->Release();
  access_->SetDataPath(ctx_.values.DataPath);
  std::string failure;
  if (!access_->RecordManagerLoaded() && !access_->LoadRecordManager(&failure)) {
    ctx_.ui.Information("Unable to start the record manager.\r\r" + failure + kContactLine);
    Fail(Scope::Run);
    return false;
  }
  data_.SetProcessName("Remote");
  data_.SetErrorsOccurred(false);
  outcomes_.clear();
  firstError_.clear();
  claimed_.clear();
  journal_.RunStarted(remoteFiles_);

  // Each step runs only if the one before it succeeded. A check-only run prepares its folder
  // before the host files are opened from it.
  if (JournalFollows() && (!CheckOnly() || PrepareCheckFolder()) && OpenMasterFiles()) {
    try {
      // Sequence numbers continue after the rows the host batch already holds.
      nextSeq_ = T().TrinScratchTB.RecordCount();
      Table& sysop = T().SysopTB;
      SetGroupSwitches(sysop.AsString("ValFGrp"), sysop.AsString("ValCGrp"),
                       sysop.AsString("ValTrGrp"), sysop.AsString("ValPGrp"));
      sysop.Close();
    } catch (const TableError& e) {
      ctx_.ui.Information("Unable to read file " + ctx_.values.DataPath + "\\Sysop.lc.\r\r" +
                          e.what() + kContactLine);
      Fail(Scope::Run);
    }
  }
  if (!runEnded_) {
    // Row 0 of the grid holds the headings, and each remote file gets the row after its index.
    view_.SetFileRowCount(static_cast<int>(remoteFiles_.size()) + 1);
    for (int col = 0; col < static_cast<int>(kFileSGHeadings.size()); ++col)
      view_.SetFileCell(col, 0, kFileSGHeadings[static_cast<std::size_t>(col)]);
    for (std::size_t i = 0; i < remoteFiles_.size(); ++i)
      view_.SetFileCell(0, static_cast<int>(i) + 1, remoteFiles_[i]);
    for (std::size_t i = 0; i < remoteFiles_.size() && !runEnded_; ++i) ProcessBatch(i);
  }
  // Commits whatever group the last batch left open. Any failure there still reaches
  // errorsOccurred_ before the journal hears the run's end.
  CommitGroup();
  if (errorsOccurred_) data_.SetErrorsOccurred(true);
  journal_.RunFinished(errorsOccurred_);
  return !runEnded_;
}

// Clears the previous batch's reject, rename and resume state, so nothing of it carries over.
void ImportRun::PrepareBatch(const std::string& remotePath) {
  remotePath_ = remotePath;
  FolderAndName split = SplitDosPath(remotePath);
  remoteDir_ = std::move(split.folder);
  remoteFileName_ = std::move(split.name);
  remoteDescName_ = BatchDescName(remoteFileName_);
  batchFailed_ = false;
  fileRejects_ = 0;
  recordsDone_ = 0;
  rejectFileName_.clear();
  rejectDescName_.clear();
  renamedFileName_.clear();
  renamedDescName_.clear();
  rejectFileMade_ = false;
  reuseMessageShown_ = false;
  rejectHigh_ = rejectDescHigh_ = 0;
  BlankIt();
}

bool ImportRun::ProcessBatch(std::size_t index) {
  const int row = static_cast<int>(index) + 1;
  // The previous batch's tables are closed and unnamed, so a failed open cannot find the old file.
  for (Table* t : {&T().RemoteTB, &T().RemoteDescTB, &T().RejectFileTB, &T().RejectDescFileTB})
    CloseAndForgetTable(*t);
  PrepareBatch(remoteFiles_[index]);
  batch_ = BatchOutcome{};
  batch_.remoteFile = remotePath_;
  batch_.firstSeq = nextSeq_ + 1;
  batchRow_ = 0;
  batchCount_ = 0;
  std::uint64_t count = 0;
  // Whatever way the batch is left, the history hears of it.
  struct Finish {
    ImportRun& run;
    std::uint64_t& count;
    ~Finish() { run.FinishOutcome(count); }
  } finish{*this, count};
  T().RemoteTB.SetTableName(remoteDir_ + "\\" + remoteFileName_ + ";RES:RemBatch");
  T().RemoteDescTB.SetTableName(remoteDir_ + "\\" + remoteDescName_ + ";RES:RemBatchD");
  if (!data_.OpenTable(T().RemoteTB, remoteDir_, "1", remoteFileName_)) {
    Fail(Scope::Run);
    return false;
  }
  count = T().RemoteTB.RecordCount();
  batchRow_ = row;
  batchCount_ = count;
  view_.SetFileCell(1, row, std::to_string(count));
  // skipped_ holds batch indexes that are not imported in this run. Their records still count as
  // processed.
  if (skipped_.count(index)) {
    // Dealt with: the progress values must not read as an interrupted import.
    recsProcessed_ += count;
    ListSkipped(row);
    return true;
  }
  // An empty batch is finished in the journal without being renamed.
  if (count == 0) {
    ctx_.ui.Information("There are no records in the remote file " + remoteFileName_);
    journal_.BatchFinished(remotePath_, false);
    RepaintSoon(true);
    return true;
  }
  if (!data_.OpenTable(T().RemoteDescTB, remoteDir_, "1", remoteDescName_)) {
    Fail(Scope::Run);
    return false;
  }

  try {
    T().RemoteTB.First();
  } catch (const TableError& e) {
    // Nothing of the batch was read: its row keeps only the count.
    ctx_.ui.Information("Unable to read Remote file " + remoteFileName_ + "\r\r" + e.what() +
                        kContactLine);
    Fail(Scope::Batch);
    journal_.BatchFinished(remotePath_, false);
    RepaintSoon(true);
    return false;
  }
  // On resume, nextSeq_ can move forward, so firstSeq is taken again after it.
  const bool atEnd = ResumeBatch(row);
  batch_.firstSeq = nextSeq_ + 1;
  // NoteBatchStart runs after the resume, so an undo takes back only what this run adds, not what
  // earlier runs committed.
  NoteBatchStart();
  // When the resumed batch was already read to the end, nothing is processed and the batch goes
  // straight to renaming.
  if (JournalFollows() && !batchFailed_ && !atEnd) ProcessRecords(index);
  if (!batchFailed_ && !runEnded_) RenameRemoteFiles();
  // A batch whose writes could not be taken back stays started in the journal, which then
  // says what continuing must remove.
  const bool undone = !batchFailed_ || UndoBatch();
  const bool renamed = !batchFailed_ && !renamedFileName_.empty();
  // A failed batch with no rejects keeps its earlier count in that cell.
  if (!batchFailed_ || fileRejects_ > 0) view_.SetFileCell(2, row, std::to_string(fileRejects_));
  view_.SetFileCell(4, row, renamedFileName_.empty() ? "Not renamed" : renamedFileName_);
  view_.SetFileCell(3, row, rejectFileName_.empty() ? "No Reject File" : rejectFileName_);
  if (undone) journal_.BatchFinished(remotePath_, renamed);
  RepaintSoon(true);
  return !batchFailed_;
}

// Restores the batch's counters from the journal's last mark and moves the remote table past the
// records done. It returns true when nothing is left to read. Without a mark the batch starts from
// the first record.
bool ImportRun::ResumeBatch(int row) {
  const std::optional<BatchResume> resume = journal_.BatchStarting(remotePath_);
  if (!resume) return false;
  bool atEnd = false;
  const RecordMark& m = resume->mark;
  recordsDone_ = m.recordsDone;
  fileRejects_ = m.fileRejects;
  batch_.skipped = m.recordsDone;
  // Run totals add up the marked batch, while the host-file highs and nextSeq_ take the larger
  // value, so the run never moves back below what is already written.
  recsProcessed_ += m.recordsDone;
  runRejects_ += m.fileRejects;
  nextSeq_ = std::max(nextSeq_, m.nextSeq);
  hostHigh_ = std::max(hostHigh_, m.hostBatchHigh);
  hostDescHigh_ = std::max(hostDescHigh_, m.hostDescHigh);
  rejectHigh_ = m.rejectHigh;
  rejectDescHigh_ = m.rejectDescHigh;
  if (!m.rejectFile.empty()) {
    rejectFileName_ = m.rejectFile;
    rejectDescName_ = m.rejectDescFile;
    rejectFileMade_ = true;
    batch_.rejectFileKind = "continued";
    const std::string& dir = ctx_.values.DataPath;
    // The reject pair named in the mark is reopened by its full path; nothing is created.
    T().RejectFileTB.SetTableName(rejectFileName_ + ";RES:RemBatch");
    T().RejectDescFileTB.SetTableName(rejectDescName_ + ";RES:RemBatchD");
    if (!data_.OpenTable(T().RejectFileTB, dir, "1", FileNameOf(rejectFileName_)) ||
        !data_.OpenTable(T().RejectDescFileTB, dir, "1", FileNameOf(rejectDescName_)))
      Fail(Scope::Batch);
  }
  if (m.recordsDone > 0 && !batchFailed_) {
    try {
      const int wanted = static_cast<int>(m.recordsDone);
      // For example, with 40 records done, the table moves 40 past the first record; a move that
      // falls short or ends at Eof means all of them were done.
      atEnd = T().RemoteTB.MoveBy(wanted) < wanted || T().RemoteTB.Eof();
    } catch (const TableError& e) {
      ctx_.ui.Information("Unable to read Remote file " + remoteFileName_ + "\r\r" + e.what() +
                          kContactLine);
      Fail(Scope::Batch);
    }
  }
  view_.SetFileCell(2, row, std::to_string(fileRejects_));
  return atEnd;
}

// Builds the history's entry for the batch. A resumed reject file is marked "continued" and a
// fresh one "new". Renamed names are reported only when the batch succeeded.
void ImportRun::FinishOutcome(std::uint64_t inFile) {
  batch_.inFile = inFile;
  batch_.lastSeq = nextSeq_;
  batch_.rejectFile = rejectFileName_;
  batch_.rejectDescFile = rejectFileName_.empty() ? std::string() : rejectDescName_;
  if (!rejectFileName_.empty() && batch_.rejectFileKind.empty()) batch_.rejectFileKind = "new";
  if (!batchFailed_ && !renamedFileName_.empty()) {
    batch_.renamedFile = renamedFileName_;
    batch_.renamedDescFile = renamedDescName_;
  }
  batch_.failed = batchFailed_;
  outcomes_.push_back(batch_);
}

std::vector<Table*> ImportRun::ReadTables() {
  RunTables& t = T();
  return {&t.RemoteTB,   &t.RemoteDescTB, &t.CaseTB, &t.EmpTB,   &t.EmpRateTB,
          &t.FeeSplitTB, &t.GroupRateTB,  &t.Tsc2TB, &t.SimpleTB};
}

// Turns held reads on or off for every open read table and for the budget files. Only active
// tables are touched.
void ImportRun::HoldReads(bool on) {
  for (Table* table : ReadTables())
    if (table->Active()) table->HoldReads(on);
  access_->HoldReads(on);   // the budget files noted for posted fees
  access_->CacheReads(on);  // read for case after case, while the batch is processed
}

// Posts or rejects the remote records from the current position. Each record runs with recordOpen_
// set, so that a failure drops the whole open group, and the group is committed every so many
// records by ReportRecordDone or over time by RepaintSoon.
void ImportRun::ProcessRecords(std::size_t index) {
  const int row = static_cast<int>(index) + 1;
  Table& remote = T().RemoteTB;
  // While grouping_ is set, JoinGroup starts a transaction on each table the group writes.
  grouping_ = true;
  HoldReads(true);
  // Whatever way the loop is left, no read stays held.
  struct ReadsLetGo {
    ImportRun& run;
    ~ReadsLetGo() { run.HoldReads(false); }
  } readsLetGo{*this};
  // The baseline that DropGroup restores when the first group fails.
  committed_ = CurrentCounts();
  while (!remote.Eof()) {
    recordOpen_ = true;
    try {
      if (!ReadRecord()) break;
      if (!CheckRecord()) break;
      // A record with no reject bits is posted, and its tallies count only once its host row and
      // register entry are written. A rejected record adds just the rejects it wrote.
      if (wv_.rejectMask == 0) {
        if (!CalcAmounts()) break;
        WriteTrin();
        if (!batchFailed_) RegisterPosted();
        if (!batchFailed_) {
          ++batch_.posted;
          if (wv_.type == "F") {
            batch_.hours += wv_.billableHours;
            batch_.fees += wv_.billableAmount;
          } else if (wv_.type == "C") {
            batch_.costs += wv_.billableAmount;
          }
        }
      } else {
        const std::uint64_t before = fileRejects_;
        WriteToRejectFile();
        batch_.rejected += fileRejects_ - before;
      }
    } catch (const AbortError& e) {
      // A budget file read while noting a posted fee (a record lock the person gave up on).
      ctx_.ui.Information(e.what() + TransactionNote() +
                          " The batch stops there and keeps its name: import it again once the "
                          "cause has been dealt with.");
      Fail(Scope::Batch);
    } catch (const ProgramEndRequested&) {
      // The program ends: nothing of the unfinished record may stay behind.
      Fail(Scope::Run);
      throw;
    } catch (const TableError& e) {
      // The record's writes go with the open group (Fail).
      ctx_.ui.Information("Unable to import a transaction of the remote file " + remoteFileName_ +
                          "\r\r" + e.what() + TransactionNote(&e) + kContactLine);
      Fail(Scope::Batch);
    }
    if (batchFailed_) break;
    // The record is finished before its mark is taken, so a commit triggered by ReportRecordDone
    // includes it.
    recordOpen_ = false;
    ++recsProcessed_;
    ++recordsDone_;
    ReportRecordDone();
    try {
      remote.Next();
    } catch (const TableError& e) {
      ctx_.ui.Information("Unable to read Remote file " + remoteFileName_ + "\r\r" + e.what() +
                          kContactLine);
      Fail(Scope::Batch);
    }
    view_.SetFileCell(2, row, std::to_string(fileRejects_));
    BlankIt();
    if (batchFailed_) break;
    RepaintSoon(false);
  }
  recordOpen_ = false;  // every way out of the loop has finished or dropped its record
  // The batch's last group, before the batch is renamed or reported finished.
  CommitGroup();
  grouping_ = false;
  BlankIt();
}

std::string ImportRun::TransactionNote(const TableError* failure) const {
  // TRIN<ws>.RME: the sending workstation is in the batch's name.
  const std::string ws = remoteFileName_.size() >= 6 ? remoteFileName_.substr(4, 2) : "";
  const WorkingValues& w = wv_;
  std::string note = "\r\rTransaction: workstation " + Trim(ws) + ", sequence number " +
                     Trim(w.sequenceNumber) + ", client " + Trim(w.client) + ", case " +
                     Trim(w.caseSuffix) + ".";
  // Status 0 here means the table failed on the record's own data rather than on the file.
  if (failure != nullptr && failure->Status() == 0)
    note += " Have it corrected on the remote workstation, then import the batch again.";
  return note;
}

// The mark replaces the previous one and describes the state after this record. It reaches the
// journal only when its group commits.
void ImportRun::ReportRecordDone() {
  RecordMark mark;
  mark.remoteFile = remotePath_;
  mark.recordsDone = recordsDone_;
  mark.fileRejects = fileRejects_;
  mark.hostBatchHigh = hostHigh_;
  mark.hostDescHigh = hostDescHigh_;
  mark.rejectFile = rejectFileName_;
  mark.rejectDescFile = rejectDescName_;
  mark.rejectHigh = rejectHigh_;
  mark.rejectDescHigh = rejectDescHigh_;
  mark.nextSeq = nextSeq_;
  pendingMark_ = std::move(mark);
  // Each kGroupRecords records, the group is committed with the register written behind. In
  // between, every kReadRecords records lets the held reads go, without a commit.
  if (++groupRecords_ >= kGroupRecords)
    CommitGroup(true);
  else if (groupRecords_ % kReadRecords == 0)
    DataFile::EndEveryReadStretch();  // as often as a group of its own would let them go
}

// Commits the open group: first the register entries written behind the previous group and that
// group's mark, then the host batch, description and reject files in that order, then the
// register, and last this group's mark. After a failure, everything that follows is rolled back
// and the batch fails. It returns whether the run may go on.
bool ImportRun::CommitGroup(bool writeBehind) {
  // The messages below pass through CommittingUi, which would call back in here; the flag stops
  // that recursion.
  if (committing_) return true;
  committing_ = true;
  RunTables& t = T();
  const std::pair<Table*, const std::string*> written[] = {
      {&t.TrinScratchTB, &remoteFileName_},
      {&t.DescScratchTB, &remoteDescName_},
      {&t.RejectFileTB, &rejectFileName_},
      {&t.RejectDescFileTB, &rejectDescName_},
  };
  std::string failure;
  const auto registerFailure = [this](const std::string& error) {
    return "Unable to post to " + register_->DosPath() + "\r\r" + error + kContactLine;
  };
  // The entries written behind the last group come first: its mark follows them, and nothing of
  // this group is committed before that mark.
  if (register_ != nullptr) {
    std::string error;
    if (!register_->Written(&error))
      failure = registerFailure(error);
    else if (behindMark_)
      journal_.RecordDone(*behindMark_);
    behindMark_.reset();
  }
  for (const auto& [table, name] : written) {
    if (!table->InTransaction()) continue;
    if (!failure.empty()) {
      table->Rollback();  // the group failed; its writes lie above the journal's last mark
      continue;
    }
    try {
      table->Commit();
    } catch (const TableError& e) {
      failure = "Unable to post to " + *name + "\r\r" + e.what() + kContactLine;
    }
  }
  // The register after the host batch: a kill in between leaves host rows above the journal's
  // mark, which recovery removes; never registered rows below it. Written behind, a group's
  // entries are waited for at the next commit, and its mark follows only then.
  if (register_ != nullptr) {
    std::string error;
    if (!failure.empty()) {
      register_->Rollback();
    } else if (writeBehind && pendingMark_ && register_->CommitBehind()) {
      behindMark_ = std::move(pendingMark_);
      pendingMark_.reset();
    } else if (!register_->Commit(&error)) {
      failure = registerFailure(error);
    }
  }
  groupRecords_ = 0;
  // The next group's age is measured from the last repaint, as RepaintSoon compares them.
  groupBegun_ = lastRepaint_;
  // Other programs may be waiting to write a master file: the held reads let go with the group.
  DataFile::EndEveryReadStretch();
  // A mark held as behindMark_ was moved out above, so nothing is recorded for it now; it waits
  // for the next commit.
  if (failure.empty() && pendingMark_) journal_.RecordDone(*pendingMark_);
  pendingMark_.reset();
  committing_ = false;
  if (failure.empty()) {
    committed_ = CurrentCounts();
    return JournalFollows();
  }
  DropGroup();  // the counts of the records that were not committed go
  // The message comes before Fail, so CommittingUi keeps its text as the failure.
  ctx_.ui.Information(failure);
  Fail(Scope::Batch);
  return false;
}

// A half-written record is never committed: only its held reads are let go.
void ImportRun::BeforeWaiting() {
  if (recordOpen_)
    DataFile::EndEveryReadStretch();
  else
    CommitGroup();
}

ImportRun::Counts ImportRun::CurrentCounts() const {
  return {recordsDone_, fileRejects_,  recsProcessed_, runRejects_,    nextSeq_,
          hostHigh_,    hostDescHigh_, rejectHigh_,    rejectDescHigh_};
}

// Takes back everything since the last commit. Rollback errors are ignored, because an uncommitted
// write cannot survive anyway. Both pending marks go too, so the journal stays at its last commit.
void ImportRun::DropGroup() {
  RunTables& t = T();
  for (Table* table : {&t.TrinScratchTB, &t.DescScratchTB, &t.RejectFileTB, &t.RejectDescFileTB}) {
    if (!table->InTransaction()) continue;
    try {
      table->Rollback();
    } catch (const TableError&) {
      // Not committed, it cannot become durable: closing the file drops it as well.
    }
  }
  if (register_ != nullptr) register_->Rollback();
  pendingMark_.reset();
  behindMark_.reset();
  groupRecords_ = 0;
  DataFile::EndEveryReadStretch();
  RestoreCounts(committed_);
}

void ImportRun::RestoreCounts(const Counts& c) {
  recordsDone_ = c.recordsDone;
  fileRejects_ = c.fileRejects;
  recsProcessed_ = c.recsProcessed;
  runRejects_ = c.runRejects;
  nextSeq_ = c.nextSeq;
  hostHigh_ = c.hostHigh;
  hostDescHigh_ = c.hostDescHigh;
  rejectHigh_ = c.rejectHigh;
  rejectDescHigh_ = c.rejectDescHigh;
}

// A broken journal could no longer say what to undo, so it ends the run.
bool ImportRun::JournalFollows() {
  if (!journal_.Broken()) return true;
  Fail(Scope::Run);
  return false;
}

std::string ImportRun::HostFilePath(bool description) const {
  const std::string& ws = ctx_.values.WSID;
  return WriteDir() + "\\" + (description ? HostDescName(ws) : HostBatchName(ws));
}

// Takes the host files' highest auto-increment values before the batch, which UndoBatch cuts back
// to. The reject pair counts only if it existed before this batch.
void ImportRun::NoteBatchStart() {
  BatchStart& s = batchStart_;
  s.counts = CurrentCounts();
  s.hostHigh = HighestAutoInc(ctx_.fs, HostFilePath(false));
  s.hostDescHigh = HighestAutoInc(ctx_.fs, HostFilePath(true));
  s.rejectFile = rejectFileMade_ ? rejectFileName_ : std::string();
  s.rejectDescFile = rejectFileMade_ ? rejectDescName_ : std::string();
  s.rejectHigh = s.rejectFile.empty() ? 0 : HighestAutoInc(ctx_.fs, s.rejectFile);
  s.rejectDescHigh = s.rejectFile.empty() ? 0 : HighestAutoInc(ctx_.fs, s.rejectDescFile);
}

// Takes back a failed batch: it marks the start in the journal, removes the rows above the start's
// highs and the register entries of those rows, and deletes a reject pair made for this batch. It
// returns false, with the run ended, when something could not be removed; the journal then keeps
// the batch started.
bool ImportRun::UndoBatch() {
  const BatchStart& s = batchStart_;
  // A batch renamed before its description file failed to move is done: it stays.
  if (!renamedFileName_.empty() && !ctx_.fs.FileExists(remoteDir_ + "\\" + remoteFileName_))
    return true;
  const bool pairMade = s.rejectFile.empty() && !rejectFileName_.empty();
  // Nothing to undo when no record was finished since the start and no reject pair was made.
  if (recordsDone_ == s.counts.recordsDone && !pairMade) return true;  // nothing of it stayed

  RecordMark start;
  start.remoteFile = remotePath_;
  start.recordsDone = s.counts.recordsDone;
  start.fileRejects = s.counts.fileRejects;
  start.hostBatchHigh = s.hostHigh;
  start.hostDescHigh = s.hostDescHigh;
  start.rejectFile = s.rejectFile;
  start.rejectDescFile = s.rejectDescFile;
  start.rejectHigh = s.rejectHigh;
  start.rejectDescHigh = s.rejectDescHigh;
  start.nextSeq = s.counts.nextSeq;
  // The journal notes the undo before any removal, so an interruption in the middle is finished by
  // continuing or starting afresh.
  if (!journal_.BatchUndoing(start)) {
    Fail(Scope::Run);  // the journal has said why
    return false;
  }
  const auto failed = [&](const std::string& path, const std::string& why) {
    ctx_.ui.Information("Unable to remove the transactions of the failed batch " + remoteFileName_ +
                        " from the file " + path + ".\r\r" + why +
                        "\r\rThey are removed when the import is continued or started afresh." +
                        kContactLine);
    Fail(Scope::Run);
    return false;
  };
  // For example, with the host batch at 120 when the batch started and rows 121 to 180 posted
  // before the failure, every row above 120 goes, and ForgetRunAbove(120) removes their register
  // entries.
  std::vector<std::pair<std::string, std::uint64_t>> above = {{HostFilePath(false), s.hostHigh},
                                                              {HostFilePath(true), s.hostDescHigh}};
  if (!s.rejectFile.empty()) {
    above.emplace_back(s.rejectFile, s.rejectHigh);
    above.emplace_back(s.rejectDescFile, s.rejectDescHigh);
  }
  for (const auto& [path, high] : above) {
    if (const RmStatus st = RemoveRecordsAbove(ctx_.fs, path, high); st != RmStatus::Success)
      return failed(path, StatusText(st));
  }
  // The register forgets the rows taken back: the next batch reuses their numbers.
  if (register_ != nullptr && !CheckOnly()) {
    std::string error;
    if (!register_->ForgetRunAbove(registerRun_, hostId_, s.hostHigh, &error))
      return failed(register_->DosPath(), error);
  }
  if (pairMade) {
    // The pair was made for this batch: it goes as a whole.
    CloseAndForgetTable(T().RejectFileTB);
    CloseAndForgetTable(T().RejectDescFileTB);
    for (const std::string& name : {rejectFileName_, rejectDescName_}) {
      // In a check the pair lives in the check folder under the same file names.
      const std::string path = CheckOnly() ? WriteDir() + "\\" + FileNameOf(name) : name;
      if (name.empty() || !ctx_.fs.FileExists(path)) continue;
      if (const FsResult removed = ctx_.fs.DeleteFile(path); !removed)
        return failed(path, removed.message);
    }
  }
  // The counts, reject names and tallies go back to the batch start, matching the files after the
  // removal.
  RestoreCounts(s.counts);
  committed_ = s.counts;
  rejectFileName_ = s.rejectFile;
  rejectDescName_ = s.rejectDescFile;
  rejectFileMade_ = !s.rejectFile.empty();
  batch_.posted = batch_.rejected = 0;
  batch_.hours = batch_.fees = batch_.costs = 0;
  if (pairMade) batch_.rejectFileKind.clear();
  return true;
}

// Starts the table's transaction once per group, and only while records are processed. Outside
// grouping_ it does nothing and reports success.
bool ImportRun::JoinGroup(Table& table, const std::string& name) {
  if (!grouping_ || table.InTransaction()) return true;
  try {
    table.BeginTransaction();
    return true;
  } catch (const TableError& e) {
    ctx_.ui.Information("Unable to post to " + name + "\r\r" + e.what() + kContactLine);
    Fail(Scope::Batch);
    return false;
  }
}

// Repaints at most once each kRepaintIntervalMs unless forced. A forced call commits
// synchronously, while an old group commits with write-behind; otherwise only the held reads are
// let go.
void ImportRun::RepaintSoon(bool force) {
  const std::uint64_t now = ctx_.clock.TickCount();
  if (!force && painted_ && now - lastRepaint_ < kRepaintIntervalMs) return;
  painted_ = true;
  lastRepaint_ = now;
  // Between commits the held reads still let go at each repaint.
  if (force || now - groupBegun_ >= kGroupMs)
    CommitGroup(!force);
  else
    DataFile::EndEveryReadStretch();
  if (batchRow_ > 0) view_.ShowProgress(batchRow_, recordsDone_, batchCount_);
  view_.Repaint();
  // Keeps CommittingUi::ProcessMessages from committing during the repaint's own message pump. The
  // guard clears the flag on every way out.
  repainting_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{repainting_};
  ctx_.ui.ProcessMessages();
}

// Runs once after RunVantro. A failed reject report is reported, but the run still ends normally.
void ImportRun::PostRun() {
  if (errorsOccurred_) ctx_.ui.Information("Warning!\r\rVantro is done - there have been errors.");
  // A check leaves the progress values of the last import as they are.
  if (!CheckOnly())
    data_.WriteToRegistry(remoteDir_ + "\\" + remoteFileName_, rejectFileName_,
                          std::to_string(selectedBatchRecordCount_), std::to_string(recsProcessed_),
                          std::to_string(runRejects_));
  view_.ShowOK();
  view_.Repaint();
  budgets_->Fill(view_);
  if (runRejects_ > 0 && rejectReport_ && !rejectReport_())
    ctx_.ui.Information("There has been an error while printing the reject report.");
  budgets_->Release();
  access_->ReleaseAllFiles();
}

}  // namespace upfold
