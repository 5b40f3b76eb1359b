#pragma once
// The import run: every selected remote batch, record by record, is checked against the
// host's master files, given its rate and amounts, and either posted to the host batch
// Trin<ws>.s (with its description lines and any fee-split receptors) or written with its
// reject mask to the batch's reject file; a batch processed without error is renamed so it
// cannot be imported twice. The results go to a RunView; progress goes to a RunJournal.
//
// Durability. Within a batch's records the writes to the host batch, its description file, the
// reject pair and the register are committed in groups (every kGroupRecords records, at the
// first repaint kGroupMs after the last commit, at the end of the batch, before a new reject
// file, before any message or question and at the end of the run); the journal hears of a record
// only once the group holding it has been committed, so its last mark never names anything that a
// kill could still undo. The register's entries of a group ended by its size or its time are
// written while the records go on, and the group's mark waits for them, at the next commit. A group
// holds whole records only: while a record is being written nothing is committed (a message
// meanwhile only lets the held reads go), and a failure before the record is complete drops the
// whole open group, the record's writes with it, and takes the counts back to the last commit, so
// the journal's last mark and the files agree again. The reads of the remote batch and the master
// files are held in stretches that end with each group, every kReadRecords records and at every
// repaint, so a record costs no locking of its own and no other program waits on the run for long.
//
// Errors. Every failure is shown where it happens. A failure of a batch (a posting, reject or
// description file, a record lock, the first record, the renaming) ends that batch's records
// and keeps it from being renamed; the run goes on with the next batch. A failure of what
// every batch needs (a master file, the host batch, a template, a remote file that cannot be
// opened, an unreadable case or employee file, the journal) ends the run. ErrorsOccurred is
// cleared when a run starts.
//
// A failed batch leaves nothing of itself: once its records are left, the journal goes back to
// where the batch stood when the run started it, and what the batch wrote since (host batch
// and description records, its reject pair or the reject records it added) is removed, so
// that importing it again, or continuing, posts every transaction once. When the journal
// cannot record that, nothing is removed; when the removal fails, the journal says what a
// continuation must remove. Either way the run ends there.
//
// The operations are split by idea over several files: RecordChecks.cpp (GetCaseInfo, CkType,
// CkGroup, FindGrpInTB, CkEmp, EmpErr, CkDate), Rates.cpp (CalcTheRate, RoundToTenth and the
// amounts), Posting.cpp (WriteTrin, SplitFee), RejectFiles.cpp (WriteToRejectFile, GetNewFileName,
// FindOldestRejectFileAndReuse), Renaming.cpp (RenameRemoteFiles), ImportRun.cpp (the run).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/AppContext.h"
#include "import/BatchOutcome.h"
#include "import/BudgetWarnings.h"
#include "import/ImportRegister.h"
#include "import/RunJournal.h"
#include "import/WorkingValues.h"

namespace upfold {

class DirectAccess;
class RunData;
class RunView;
class Table;
class TableError;
struct RunTables;

class ImportRun {
 public:
  // Repaints are coalesced to one per this many milliseconds (and one per batch).
  static constexpr std::uint64_t kRepaintIntervalMs = 100;
  // The writes of at most this many records are committed together, and a group goes on
  // through the repaints of this many milliseconds: each commit writes every page the group
  // touched in every file, twice, and the register's lie all over its look-up key. A group's
  // host batch pages (about a megabyte) stay within the page cache, which would otherwise
  // spill them into the file before the commit and keep other readers out until it.
  static constexpr std::uint64_t kGroupRecords = 5000;
  static constexpr std::uint64_t kGroupMs = 1000;
  // The held reads let go after this many records, and at every repaint, within a group too.
  static constexpr std::uint64_t kReadRecords = 200;
  // A transaction's description lines carry the suffixes of this alphabet, one line each.
  static constexpr const char* kSuffixes = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

  // remoteFiles: whole DOS paths of the remote batches, in order (blanks are part of a path).
  // selectedBatchRecordCount: the record count the selection found last, for the progress
  // values. Everything given must outlive the run.
  ImportRun(AppContext& ctx, RunData& data, RunView& view, RunJournal& journal,
            std::vector<std::string> remoteFiles, std::uint64_t selectedBatchRecordCount);
  ~ImportRun();
  ImportRun(const ImportRun&) = delete;
  ImportRun& operator=(const ImportRun&) = delete;

  // "Y" or "N" (host value CreateZeroReceptors); anything else counts as "Y".
  void SetCreateZeroReceptors(const std::string& value);
  // A check: the whole run, with every write of the host batch and of the reject pairs made
  // in copies in writeDir (a DOS folder outside the office) and nothing else written: no
  // renaming, no deleted reject pair, no progress values. Names shown are the office's.
  void SetCheckOnly(const std::string& writeDir);
  bool CheckOnly() const { return !writeDir_.empty(); }
  // Every posted transaction is noted in the register as run `run`, its rows in the host
  // batch file hostId (HostFileId); reg must outlive the run. Without it nothing is noted.
  void SetRegister(ImportRegister* reg, std::uint64_t run, std::string hostId);
  // Batches (by index) the person chose not to import again: listed as skipped, not read.
  void SetSkippedBatches(std::set<std::size_t> skipped) { skipped_ = std::move(skipped); }
  bool SkippedAny() const { return !skipped_.empty(); }
  // The reject report, printed after the run when it wrote rejects; false when it failed.
  void SetRejectReport(std::function<bool()> report) { rejectReport_ = std::move(report); }

  // The whole import once: RunVantro, then the post-run steps. Later calls do nothing, so a
  // window may call it on every activation.
  void Activate();
  // The run over every batch; false when it ended early.
  bool RunVantro();
  // After the run: the errors warning, the progress values, OK, the budget warnings and the
  // reject report.
  void PostRun();

  // Run state, for the results and the tests.
  bool ErrorsOccurred() const { return errorsOccurred_; }
  std::uint64_t RecsProcessed() const { return recsProcessed_; }
  std::uint64_t RunRejects() const { return runRejects_; }
  const std::string& RejectFileName() const { return rejectFileName_; }
  const std::string& RejectDescName() const { return rejectDescName_; }
  const std::string& RenamedFileName() const { return renamedFileName_; }
  const std::string& RenamedDescName() const { return renamedDescName_; }
  // One entry per batch the run started, in order.
  const std::vector<BatchOutcome>& Outcomes() const { return outcomes_; }
  // The first message shown with a failure of the run; empty when none.
  const std::string& FirstError() const { return firstError_; }

 private:
  // Tests drive single steps of the run through it (tests/import/ImportRunTestAccess.h).
  friend class ImportRunTestAccess;

  // The current record, and its values cleared for the next.
  WorkingValues& Working() { return wv_; }
  void BlankIt() { wv_ = WorkingValues{}; }
  // "\r\rTransaction: workstation 23, sequence number 5, client ORCHARD, case 1.", for the
  // messages about the current record; a failure that is not the record manager's (a value out
  // of range) can only be mended by the sender, and the note then says so.
  std::string TransactionNote(const TableError* failure = nullptr) const;
  // Sets up a run's state without reading any batch: the master tables must be open.
  void PrepareBatch(const std::string& remotePath);
  // Opens the host batch, its description file and the master files, and checks the reject
  // templates; false after a message.
  bool OpenMasterFiles();
  void SetGroupSwitches(std::string f, std::string c, std::string t, std::string p);

  // Reads the current remote record (RemoteTB) and its description lines into the working
  // values; false after a message when the description file cannot be positioned.
  bool ReadRecord();
  // The checks, in the order the run makes them; false when a master file cannot be read.
  bool CheckRecord();

  // Checks. Each adds its bits to the working values' reject mask.
  bool GetCaseInfo(const std::string& clientCase);
  void CkType();
  void CkGroup(const std::string& group);
  int FindGrpInTB(const std::string& group, const std::string& grpCheckCode);
  bool CkEmp(const std::string& employeeCode);
  void EmpErr();
  std::string CkDate(const std::string& fileDate);

  // Rates and amounts. CalcTheRate is false when the receptor's case could not be read.
  bool CalcTheRate(const std::string& employee, const std::string& group, const std::string& dept,
                   const std::string& empClass, const std::string& receptorClient,
                   const std::string& receptorCase);
  bool RoundToTenth();
  // The amounts of a record that passed every check; false when the run must leave the
  // batch's record loop before writing the record.
  bool CalcAmounts();

  // Writing: the accepted transaction with its description lines, then SplitFee's receptors
  // when its case is a dummy case.
  void WriteTrin();
  // The fields of one host batch record that differ between a transaction and its receptors.
  struct HostAmounts {
    std::string client, caseSuffix, hndr, otherCode, billableEmployee;
    double actualHours = 0, actualAmount = 0, billableHours = 0, billableAmount = 0;
  };
  // Fills a host batch record of the current transaction with `amounts`.
  std::function<void(Table&)> FillHost(const HostAmounts& amounts, const std::string& seq);
  // One receptor transaction per fee-split record of the current (dummy) case; stops at the
  // first that cannot be rated or written.
  void SplitFee(const std::string& seq);
  // Notes the transaction just posted in the register, to be written with its write group
  // (RunRegister.cpp).
  void RegisterPosted();
  // A batch skipped as already imported: its row says so (RunRegister.cpp).
  void ListSkipped(int row);
  void WriteToRejectFile();
  std::string GetNewFileName(const std::string& kind, const std::string& source);
  std::string FindOldestRejectFileAndReuse(const std::string& stem);
  void RenameRemoteFiles();

  // Where the current batch stood when this run started it, which a failure takes it back to.
  void NoteBatchStart();
  // False when the batch's writes could not be taken back (the run has ended).
  bool UndoBatch();
  // A run whose journal could not be written writes nothing more; false (run failed) then.
  bool JournalFollows();
  std::string HostFilePath(bool description) const;

  class CommittingUi;
  enum class Scope { Batch, Run };
  void Fail(Scope scope);
  bool ProcessBatch(std::size_t index);
  // An interrupted run already did part of the batch: its counts, sequence numbers and reject
  // file are taken up and the remote batch is moved past its last record. True when no record
  // of the batch is left.
  bool ResumeBatch(int row);
  void ProcessRecords(std::size_t index);
  void RepaintSoon(bool force);
  void ReportRecordDone();
  // Commits the open write group and then hands the journal its last mark; false (after a
  // message, with the batch failed and the group's writes dropped) when a commit failed.
  // writeBehind: the run goes on with records, and the register's entries may be written
  // meanwhile (ImportRegister::CommitBehind); the group's mark then waits for the next commit.
  bool CommitGroup(bool writeBehind = false);
  // The tables the records are read from, whose reads are held while a batch is processed.
  std::vector<Table*> ReadTables();
  void HoldReads(bool on);
  // Before the person is shown or asked anything: the open group is committed, or, while a
  // record is being written, only the held reads are let go.
  void BeforeWaiting();
  // Drops the open group's writes and takes the counts back to its last commit.
  void DropGroup();
  struct Counts;
  void RestoreCounts(const Counts& counts);
  // Makes a table's writes part of the open group; false after a message.
  bool JoinGroup(Table& table, const std::string& name);
  // Appends, fills and posts one record; false after the message naming `name`.
  bool AppendRecord(Table& table, const std::string& name, const std::function<void(Table&)>& fill,
                    std::uint64_t* high);
  bool WriteDescriptionLines(Table& table, const std::string& name, const std::string& seq,
                             bool rejectSuffixes, std::uint64_t* high);
  // Where the host batch and the reject pairs are written: the data folder, or a check's.
  const std::string& WriteDir() const;
  // A check: copies the host batch pair (or its templates) into the check's folder.
  bool PrepareCheckFolder();
  void FinishOutcome(std::uint64_t inFile);
  RunTables& T();
  static void CloseAndForgetTable(Table& table);

  // The person as the run sees them: every message, question and repaint first commits the
  // open write group, so nothing stays locked while the run waits.
  std::unique_ptr<CommittingUi> ui_;
  AppContext ctx_;  // the caller's, speaking through ui_
  RunData& data_;
  RunView& view_;
  RunJournal& journal_;
  std::vector<std::string> remoteFiles_;
  std::uint64_t selectedBatchRecordCount_;
  std::function<bool()> rejectReport_;
  std::unique_ptr<DirectAccess> access_;
  std::unique_ptr<BudgetWarnings> budgets_;

  bool activated_ = false;
  bool errorsOccurred_ = false;
  bool batchFailed_ = false;
  bool runEnded_ = false;
  std::string createZeroReceptors_ = "Y";
  std::string valFGrp_, valCGrp_, valTrGrp_, valPGrp_;
  std::uint64_t recsProcessed_ = 0;
  std::uint64_t fileRejects_ = 0;
  std::uint64_t runRejects_ = 0;
  std::uint64_t nextSeq_ = 0;
  std::uint64_t lastRepaint_ = 0;
  std::uint64_t groupBegun_ = 0;  // the repaint's time when the last group was committed
  bool painted_ = false;
  bool repainting_ = false;  // RepaintSoon lets messages through; it saw to the group itself
  int batchRow_ = 0;         // the current batch's row, for the progress
  std::uint64_t batchCount_ = 0;

  // Current batch.
  std::string remotePath_, remoteDir_, remoteFileName_, remoteDescName_;
  std::string rejectFileName_, rejectDescName_, renamedFileName_, renamedDescName_;
  bool rejectFileMade_ = false;
  bool reuseMessageShown_ = false;
  std::uint64_t recordsDone_ = 0;
  // Highest auto-increment values written, for the journal.
  std::uint64_t hostHigh_ = 0, hostDescHigh_ = 0, rejectHigh_ = 0, rejectDescHigh_ = 0;
  std::uint64_t postedAuto_ = 0;  // the host row of the transaction posted last

  ImportRegister* register_ = nullptr;
  TransactionReader registerReader_;
  std::uint64_t registerRun_ = 0;
  std::string hostId_;
  std::set<std::size_t> skipped_;

  // Write group: on while the batch's records are processed; the mark of its last finished
  // record waits for the group's commit.
  bool grouping_ = false;
  bool committing_ = false;
  std::uint64_t groupRecords_ = 0;
  std::optional<RecordMark> pendingMark_;
  std::optional<RecordMark> behindMark_;  // of the group whose register entries are being written
  // A record is being read, checked and written: its writes may not be committed yet.
  bool recordOpen_ = false;
  // The counts as the last commit left them.
  struct Counts {
    std::uint64_t recordsDone = 0, fileRejects = 0, recsProcessed = 0, runRejects = 0, nextSeq = 0,
                  hostHigh = 0, hostDescHigh = 0, rejectHigh = 0, rejectDescHigh = 0;
  };
  Counts CurrentCounts() const;
  Counts committed_;
  struct BatchStart {
    Counts counts;
    std::uint64_t hostHigh = 0, hostDescHigh = 0;  // the host files' highest records
    std::string rejectFile, rejectDescFile;        // the pair a continued batch goes on with
    std::uint64_t rejectHigh = 0, rejectDescHigh = 0;
  };
  BatchStart batchStart_;

  // A check's folder and the names it took in place of files it did not make or rename.
  std::string writeDir_;
  std::set<std::string> claimed_;
  std::vector<BatchOutcome> outcomes_;
  BatchOutcome batch_;  // the current batch's, before it is added to outcomes_
  std::string lastMessage_, firstError_;

  WorkingValues wv_;
};

}  // namespace upfold
