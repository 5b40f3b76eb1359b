#pragma once
// The merge command: hands the workstation's host batch to the suite's posting program, which
// prints and merges it, and waits for that program while the windows stay alive. Upfold merges
// nothing itself. The same hand-off (RunTrim) serves the unmerged-batch dialog.

#include <functional>
#include <string>

#include "app/RunValues.h"
#include "platform/Locale.h"

namespace upfold {

class Clock;
class Desktop;
class DosFs;
class MainView;
class PrintChoicesAsker;
class PrinterList;
class Printers;
class ProcessLauncher;
class Ui;
class VantroDM;
struct PrintChoices;

// What the hand-off uses of the main window's logic. All must outlive the command.
struct MergeRunContext {
  RunValues& values;
  Ui& ui;
  const DateFormats& formats;
  // "KVX Interrupt": read for every hand-off; a bridge hand-off unchecks it.
  std::function<bool()> kvxInterrupt;
  std::function<void(bool checked)> setKvxInterrupt;
};

// What the hand-off works with besides the main window's logic. All must outlive the command.
struct MergeServices {
  DosFs& fs;
  Clock& clock;
  Desktop& desktop;           // for the conflicting-program check
  ProcessLauncher& launcher;  // starts the posting program
  VantroDM& tables;           // the host batch table and CloseAllTables' tables
  PrintChoices& choices;      // the run's printing choices
  PrintChoicesAsker& asker;   // the printing-choices dialog
  PrinterList& printerList;
  Printers& printers;
  MainView* view = nullptr;  // the progress line; null shows nothing
};

inline constexpr const char* kMergeOperation = "Merge";
inline constexpr const char* kMergingLine = " Merging - please do not interrupt.";
inline constexpr const char* kNothingToMerge = "There are no transactions to merge.";
inline constexpr const char* kCannotStartPosting =
    "We are unable to print/merge the remote transaction batch at this time.";
inline constexpr const char* kStartUpInfoError = "StartUpInfo error - merge Remote Import batch";
// RunningOperation while the posting program runs.
inline constexpr int kMergeRunning = 2;

class MergeCommand {
 public:
  // Reads the batch header of the host description file into name and date (the date for
  // display); false after its own message when the header cannot be read or written.
  using HeaderReader = std::function<bool(std::string& batchName, std::string& batchDate)>;

  // getDescTB is the host batch preparation's GetDescTB, which MergeSBClick needs (a command
  // without one serves only RunTrim). The context's and the services'
  // references must outlive the command.
  MergeCommand(const MergeRunContext& context, const MergeServices& services,
               HeaderReader getDescTB);

  // True once the application is closing: the wait for the posting program then ends.
  std::function<bool()> terminating;

  // The "Merge" button and the "Merge a processed batch" menu item: the checks, the
  // confirmation and the hand-off.
  void MergeSBClick();

  // The hand-off: printing choices for report 38, the posting program started minimized and
  // waited for. False when nothing was started because a hand-off is already running (after
  // IsRunningZero's message), there is no printer (first use) or no destination was chosen;
  // true otherwise, also when the program could not be started (that has been shown). Ends
  // with the arrow cursor when true.
  bool RunTrim();

  // False, after telling the person, while a hand-off is running; true otherwise.
  bool IsRunningZero(const std::string& operation);

 private:
  // Starts the line minimized and waits for the program's end.
  void StartAndWait(const std::string& commandLine);
  void HideProgressLine();

  MergeRunContext context_;
  MergeServices services_;
  HeaderReader getDescTB_;
};

}  // namespace upfold
