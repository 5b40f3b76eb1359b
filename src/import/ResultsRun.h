#pragma once
// The results window's work without its widgets: the import run over the table set, the
// zero-receptor switch read when the window is shown, and the reject report printed from the
// results grid after the run. The desktop's results window and upfold-import both run an
// import through it, each with its own RunView.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "import/ImportHistory.h"

namespace upfold {

struct AppContext;
struct ImportRequest;
struct PrintChoices;
class ImportRegister;
class ImportRun;
class PrintChoicesAsker;
class PrinterList;
class Printers;
class RunJournal;
class RunView;
class ScratchFolder;
class VantroDM;
class VantroRunData;

// What the reject report prints with. All must outlive the run.
struct ReportDevices {
  PrintChoices& choices;  // the run's printing choices (report 44), changed by a retry (41)
  PrintChoicesAsker& asker;
  const PrinterList& printerList;
  Printers& printers;
};

class ResultsRun {
 public:
  // Everything given must outlive this object; request is copied. Without request.journal the
  // run keeps no journal.
  ResultsRun(AppContext& ctx, VantroDM& dm, RunView& view, const ImportRequest& request,
             ReportDevices devices);
  ~ResultsRun();
  ResultsRun(const ResultsRun&) = delete;
  ResultsRun& operator=(const ResultsRun&) = delete;

  // The window is shown: CreateZeroReceptors is read from the host key.
  void Show();
  // The window is active: the run and its post-run steps, the first time only; then the
  // run's entry is added to the import history.
  void Activate();
  // The window closes: every table of the run is closed.
  void Close();

  bool Ran() const { return ran_; }
  // The run met an error, or the reject report could not be printed.
  bool Failed() const;
  bool ReportFailed() const { return reportFailed_; }
  // The results grid as the run left it: the heading row first, then one row per batch.
  const std::vector<std::array<std::string, 5>>& Grid() const;
  ImportRun& Run() { return *run_; }
  bool CheckOnly() const { return checkOnly_; }
  // The history entry the run added; run 0 when none was added.
  const HistoryEntry& Entry() const { return entry_; }

 private:
  class GridView;
  // Makes the check's folder and points the run at it; false after a message.
  bool PrepareCheck();
  // Opens the register of imported transactions for the run and numbers the run; false after
  // a message.
  bool PrepareRegister();
  void AddHistoryEntry(std::int64_t started, std::vector<HistoryBatch> batches);

  AppContext& ctx_;
  VantroDM& dm_;
  ReportDevices devices_;
  bool checkOnly_ = false;
  bool continuing_ = false;
  std::function<void()> runDone_;
  // A check's folder, mapped to a drive of its own for the run's life; it outlives the run.
  std::unique_ptr<ScratchFolder> scratch_;
  char scratchDrive_ = 0;
  HistoryEntry entry_;
  std::vector<std::string> remoteFiles_;
  std::unique_ptr<RunJournal> noJournal_;
  RunJournal* journal_ = nullptr;  // the request's, or noJournal_
  std::unique_ptr<GridView> grid_;
  std::unique_ptr<VantroRunData> data_;
  std::unique_ptr<ImportRegister> register_;
  std::uint64_t registerRun_ = 0;
  std::unique_ptr<ImportRun> run_;
  bool ran_ = false;
  bool reportFailed_ = false;
};

}  // namespace upfold
