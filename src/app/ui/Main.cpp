// upfold DATE DIAG NAME WSID CONFLICTS AUTOSTART: the desktop program, started by the suite's
// main menu. Exit status 0 after the main window has closed, 1 when the program was refused
// at start (bad working date, no office, unreadable configuration, no display) or a file it
// cannot do without failed (the windows close in order first). --help and --version need no
// display.

#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <functional>
#include <string_view>

#include "admin/DelImpB.h"
#include "admin/DelOldB.h"
#include "admin/ui/DelOldBF.h"
#include "admin/ui/WorkstationAdminDesk.h"
#include "app/AppContext.h"
#include "app/CommandLine.h"
#include "app/UpfoldMain.h"
#include "app/ui/QtUi.h"
#include "app/ui/UpfoldF.h"
#include "import/HostBatch.h"
#include "import/VantroDM.h"
#include "import/ui/HistoryF.h"
#include "import/ui/ImportDesk.h"
#include "import/ui/QtImportWindow.h"
#include "import/ui/VantroF.h"
#include "merge/MergeCommand.h"
#include "merge/ui/UnMergedF.h"
#include "platform/Clock.h"
#include "platform/Desktop.h"
#include "platform/DosFs.h"
#include "platform/Process.h"
#include "platform/Registry.h"
#include "platform/printers/QtPrinters.h"
#include "print/PrintChoices.h"
#include "print/PrinterList.h"
#include "print/PrinterSetup.h"
#include "print/PrntDef.h"
#include "print/ui/QtPrintChoicesAsker.h"
#include "viewers/ui/ViewerDesk.h"

namespace {

constexpr const char* kUsage =
    "Usage: upfold DATE DIAG NAME WSID CONFLICTS AUTOSTART\n"
    "The desktop program of the remote import, started by Marrowfield's main menu from its\n"
    "program folder (the templates and helper programs sit beside it).\n"
    "\n"
    "  DATE       working date YYMMDD, YY counted from 1980 (11 December 2026 is 461211)\n"
    "  DIAG       G, X or R switches on diagnostic messages\n"
    "  NAME       the product name shown in About\n"
    "  WSID       this workstation's ID (its first two characters)\n"
    "  CONFLICTS  Y enables the conflict-check permissions\n"
    "  AUTOSTART  X starts an import at once\n"
    "  --help     this text\n"
    "  --version  the program's version\n"
    "\n"
    "The registry is the file named by MARROWFIELD_REGISTRY, else\n"
    "$XDG_CONFIG_HOME/marrowfield/registry.reg. The program needs a display; upfold-import\n"
    "imports remote batches without windows.\n"
    "\n"
    "Exit status: 0 when the window is closed, 1 when the start is refused.\n";

constexpr const char* kNoDisplay =
    "upfold: no display to show its windows on; upfold-import imports remote batches without "
    "windows.\n";

// Whether Qt will find a screen. Without one it would abort; a platform that needs no display
// (offscreen, say) may be asked for through QT_QPA_PLATFORM.
bool DisplayAvailable() {
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  const bool x = platform.isEmpty() || platform.startsWith("xcb");
  const bool wayland = platform.isEmpty() || platform.startsWith("wayland");
  if (!x && !wayland) return true;
  if (x && upfold::XDisplayReachable()) return true;
  return wayland && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

int terminateSignalPipe[2] = {-1, -1};
bool terminateRequested = false;

void OnTerminateSignal(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(terminateSignalPipe[1], &byte, 1);
}

// Closes the main window, or ends whatever dialog is open before it is shown; an import that
// is running (importRunning says so) finishes first, so that its tables are not closed under it.
void CloseForTerminate(upfold::UpfoldF& window, const std::function<bool()>& importRunning) {
  if (importRunning && importRunning()) {
    QTimer::singleShot(100, &window,
                       [&window, &importRunning] { CloseForTerminate(window, importRunning); });
    return;
  }
  if (window.isVisible())
    window.close();
  else
    QCoreApplication::exit(1);
}

// SIGTERM and SIGINT close the main window as its Exit command would, so that the closing
// steps run; before the window is shown they end whatever dialog is open.
void CloseOnTerminateSignal(QApplication& app, upfold::UpfoldF& window,
                            const std::function<bool()>& importRunning) {
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, terminateSignalPipe) != 0) return;
  auto* notifier = new QSocketNotifier(terminateSignalPipe[0], QSocketNotifier::Read, &app);
  QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window, &importRunning] {
    char byte = 0;
    [[maybe_unused]] const ssize_t got = ::read(terminateSignalPipe[0], &byte, 1);
    terminateRequested = true;
    CloseForTerminate(window, importRunning);
  });
  struct sigaction action {};
  action.sa_handler = OnTerminateSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGINT, &action, nullptr);
}

}  // namespace

int main(int argc, char* argv[]) {
  // The main menu's first parameter is a date, never one of these.
  if (argc >= 2) {
    const std::string_view first = argv[1];
    if (first == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (first == "--version") {
      std::printf("upfold %s\n", UPFOLD_VERSION);
      return 0;
    }
  }
  if (!DisplayAvailable()) {
    std::fputs(kNoDisplay, stderr);
    return 1;
  }
  // Taken before Qt removes the arguments it recognises as its own.
  const std::array<std::string, 6> parameters = upfold::StartParameters(argc, argv);
  QApplication app(argc, argv);
  // Qt took the host's locale; numbers are always written with "." and ",".
  std::setlocale(LC_NUMERIC, "C");
  QApplication::setQuitOnLastWindowClosed(false);

  upfold::Registry registry(upfold::Registry::DefaultPath());
  upfold::QtUi ui(&registry);
  upfold::UpfoldMain upfold(registry, ui, parameters);
  upfold::UpfoldF window(upfold);
  QObject::connect(&window, &upfold::UpfoldF::Closed, &app, &QCoreApplication::quit);
  // Told by the import window once it exists; the signal may come before.
  std::function<bool()> importRunning;
  CloseOnTerminateSignal(app, window, importRunning);

  if (!upfold.Create() || terminateRequested) return 1;

  // The table set comes after the main window, which has read the configuration by now.
  upfold::DosFs fs(&registry);
  upfold::SystemClock clock;
  upfold::AppContext context{registry, fs, clock, ui, upfold.Values(), upfold.Formats()};
  upfold::VantroDM vantro(context);
  const upfold::TableSetHooks tableHooks(upfold, vantro);

  // The reject-file deletion window, made once for the whole run.
  upfold::DelOldB delOld(context);
  upfold::DelOldBF delOldWindow(delOld, "DelOldBF", &window);

  // Printing: the system's printers with the virtual PDF printer, the run's printer list and
  // printing choices, and the printing-choices dialog, made once for the whole run.
  const std::unique_ptr<upfold::Printers> printers =
      upfold::MakeSystemPrinters(upfold::ReadVirtualPdfSettings(registry, fs));
  upfold::PrinterList printerList;
  upfold::PrintChoices printChoices;
  upfold::PrntDef printSetup(context, *printers, printerList);
  upfold::QtPrintChoicesAsker printAsker(printSetup, &window);

  // The backups deletion window, made once too; the main window hands it the remote folder
  // when it is shown.
  upfold::DelImpB delImp(context);
  upfold::DelOldBF delImpWindow(delImp, "DelImpBF", &window);
  // The creation steps ran before these windows existed, and a new flow starts marked for its
  // first showing; the hook keeps the marking with the windows for any later creation.
  upfold.hooks.markDeletionWindows = [&delOld, &delImp] {
    delOld.MarkForFirstShow();
    delImp.MarkForFirstShow();
  };
  upfold.hooks.deleteBackupsFolder = [&delImp](const std::string& folder) {
    delImp.SetFolder(folder);
  };
  upfold.SetHandler(upfold::MainCommand::DeleteRejects, [&] {
    delOld.SetFolder(upfold.Values().DataPath);
    delOldWindow.exec();
  });
  upfold.SetHandler(upfold::MainCommand::DeleteImportBackups,
                    [&delImpWindow] { delImpWindow.exec(); });

  // The merge: the host batch handed to the posting program.
  upfold::XDesktop desktop;
  upfold::SystemProcessLauncher launcher(fs);
  upfold::QtUnMergedDialog unMerged(context, &window);
  upfold::MergeCommand merge(
      upfold::MergeRunContext{upfold.Values(), upfold.GetUi(), upfold.Formats(),
                              [&] { return upfold.KvxInterrupt(); },
                              [&](bool checked) { upfold.SetKvxInterrupt(checked); }},
      upfold::MergeServices{fs, clock, desktop, launcher, vantro, printChoices, printAsker,
                            printerList, *printers, &window},
      [&](std::string& batchName, std::string& batchDate) {
        upfold::HostBatch host(context, vantro, unMerged);
        if (!host.GetDescTB()) return false;
        batchName = host.BatchName();
        batchDate = host.BatchDate();
        return true;
      });
  merge.terminating = [] { return terminateRequested; };
  upfold.SetHandler(upfold::MainCommand::Merge, [&merge] { merge.MergeSBClick(); });

  // The import: file dialog, the import box, the printing choices and the results window.
  upfold::QtImportWindow importWindow(
      context, vantro, upfold::ReportDevices{printChoices, printAsker, printerList, *printers},
      &window);
  // A file the program cannot do without failed during an import: once the results window
  // has closed its tables, the main window closes as Exit would, and the program ends with 1.
  bool programEnds = false;
  importRunning = [&importWindow] { return importWindow.ImportRunning(); };
  importWindow.onProgramEnd = [&window, &programEnds, &importRunning] {
    programEnds = true;
    QTimer::singleShot(0, &window,
                       [&window, &importRunning] { CloseForTerminate(window, importRunning); });
  };
  upfold::ImportDesk importDesk(
      upfold, context, vantro, window,
      upfold::ImportServices{desktop, *printers, printerList, printChoices, printAsker, unMerged,
                             importWindow, [&merge] { merge.RunTrim(); }});

  // The batch viewers.
  upfold::ViewerDesk viewers(upfold, context, vantro, &window);

  // Workstation administration: the WSID lists and the validation package.
  upfold::WorkstationAdminDesk admin(upfold, context, vantro, launcher, &window,
                                     [] { return terminateRequested; });

  upfold.SetHandler(upfold::MainCommand::ImportHistory, [&context, &window] {
    upfold::HistoryF history(context, &window);
    history.exec();
  });

  window.show();
  // Also without a window manager (a bare X server): the first activation may start the import.
  window.activateWindow();
  const int status = QApplication::exec();
  // The commands and the table set go before the window and its logic.
  upfold.SetHandler(upfold::MainCommand::Merge, nullptr);
  upfold.SetHandler(upfold::MainCommand::DeleteRejects, nullptr);
  upfold.SetHandler(upfold::MainCommand::DeleteImportBackups, nullptr);
  upfold.hooks.markDeletionWindows = nullptr;
  upfold.hooks.deleteBackupsFolder = nullptr;
  upfold.SetHandler(upfold::MainCommand::ImportHistory, nullptr);
  importRunning = nullptr;
  return programEnds ? 1 : status;
}
