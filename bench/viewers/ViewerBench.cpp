// The remote batch viewer's window (offscreen) on a generated remote batch with a description
// line for every transaction. A plain program, not a test:
//
//   viewer_bench [RECORDS [FOLDER]]     (defaults 1000000, a fresh folder under $TMPDIR or /tmp)
//   viewer_bench --database URI [RECORDS]   (the batch on a database drive)
//
// The files are made in a child process (so that their making does not count in the peak
// memory) and kept in FOLDER when one is given, to be used again by the next run. On a
// database drive the batch is made in one transaction, as \BENCH\<RECORDS>\TRIN01.RME and
// DESC01.RME, and stays in the database for the next run. Times, each
// up to the window painted: the batch chosen and its first screen shown, the navigator's
// "last" button, and a click on the "A Emp" title (the employee key). Prints one line:
//   viewer N records: first screen S.SSS s, last record S.SSS s, sort S.SSS s, peak memory N MB

#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <QToolButton>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/AppContext.h"
#include "data/FixedText.h"
#include "data/KeyCatalogue.h"
#include "data/Layout.h"
#include "data/RecordField.h"
#include "data/Ui.h"
#include "import/VantroDM.h"
#include "platform/Clock.h"
#include "platform/DataLocator.h"
#include "platform/DosFs.h"
#include "platform/Registry.h"
#include "recman/DataFile.h"
#include "viewers/ui/BatchViewF.h"

namespace {

using namespace upfold;
namespace fs = std::filesystem;

void Check(bool ok, const std::string& what) {
  if (!ok) {
    std::fprintf(stderr, "failed: %s\n", what.c_str());
    std::exit(1);
  }
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Peak resident memory of this process (VmHWM), in MB.
long PeakMb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10) / 1024;
  return -1;
}

void Put(std::string& record, const Layout& layout, const char* field, const std::string& text) {
  Check(WriteFieldText(record, *layout.Field(field), text), field);
}

// Where the batch's two files are: host paths in a folder, or database locators.
struct BatchFiles {
  std::string trin, desc;
  bool database = false;
};

// The batch and its descriptions: clients, employees, dates and types spread so that each key
// orders the batch differently. On a database, in one transaction.
void MakeBatch(const BatchFiles& files, long records) {
  const Layout& rem = *FindLayout("RemBatch");
  const Layout& desc = *FindLayout("RemBatchD");
  const std::string& trinPath = files.trin;
  const std::string& descPath = files.desc;
  const long perTransaction = files.database ? records : 20000;
  if (!files.database) {
    fs::remove(trinPath);
    fs::remove(descPath);
  }
  Check(DataFile::Create(trinPath, FileSpecFor(rem)) == RmStatus::Success, "create batch");
  Check(DataFile::Create(descPath, FileSpecFor(desc)) == RmStatus::Success, "create desc");
  DataFile trin;
  DataFile lines;
  Check(trin.Open(trinPath) == RmStatus::Success && lines.Open(descPath) == RmStatus::Success,
        "open");
  const char* types = "FCTP";
  for (long i = 0; i < records; ++i) {
    if (i % perTransaction == 0) {
      if (i > 0) Check(trin.EndTransaction() == RmStatus::Success, "commit");
      if (i > 0) Check(lines.EndTransaction() == RmStatus::Success, "commit");
      Check(trin.BeginTransaction() == RmStatus::Success, "begin");
      Check(lines.BeginTransaction() == RmStatus::Success, "begin");
    }
    const long n = i + 1;
    const std::string seq = RightJust(std::to_string(n), 8);
    std::string r = EmptyRecord(rem);
    // Numbered here: no look-up of the highest number per record.
    Check(WriteFieldNumber(r, *rem.Field("AutoInc"), static_cast<double>(n)), "AutoInc");
    Put(r, rem, "ClientCode", "C" + std::to_string((n * 7919) % 5000));
    Put(r, rem, "CaseSuffix", RightJust(std::to_string(n % 9 + 1), 7));
    Put(r, rem, "Type", std::string(1, types[n % 4]));
    Put(r, rem, "SubType", n % 8 == 1 ? "D" : " ");
    Put(r, rem, "EmployeeCode", "E" + std::to_string((n * 31) % 97));
    Put(r, rem, "GroupingCode", "CT");
    Put(r, rem, "BillableEmpCode", "E" + std::to_string((n * 31) % 97));
    Check(WriteFieldNumber(r, *rem.Field("ActualHours"), (n % 40) / 4.0), "hours");
    Check(WriteFieldNumber(r, *rem.Field("BillableHours"), (n % 40) / 4.0), "hours");
    Check(WriteFieldNumber(r, *rem.Field("ActualAmount"), (n % 1000) * 1.25), "amount");
    Check(WriteFieldDate(r, *rem.Field("TransactionDate"),
                         CivilDate{2025 + static_cast<int>(n % 2), static_cast<int>(n % 12) + 1,
                                   static_cast<int>(n % 28) + 1}),
          "date");
    Put(r, rem, "SequenceNumber", seq);
    Put(r, rem, "Unassigned2", "+++");
    Check(trin.Insert(r) == RmStatus::Success, "insert");
    std::string d = EmptyRecord(desc);
    Check(WriteFieldNumber(d, *desc.Field("AutoIncr"), static_cast<double>(n)), "AutoIncr");
    Put(d, desc, "SequenceNumber", seq);
    Put(d, desc, "SequenceSuffix", "0");
    Put(d, desc, "Description", "Work item " + std::to_string(n) + ": drafting and review");
    Check(lines.Insert(d) == RmStatus::Success, "insert desc");
  }
  Check(trin.EndTransaction() == RmStatus::Success, "commit");
  Check(lines.EndTransaction() == RmStatus::Success, "commit");
}

bool HasBatch(const BatchFiles& files, long records) {
  DataFile trin, desc;
  std::uint64_t count = 0;
  return desc.Open(files.desc) == RmStatus::Success && trin.Open(files.trin) == RmStatus::Success &&
         trin.RecordCount(count) == RmStatus::Success &&
         count == static_cast<std::uint64_t>(records);
}

// Chooses the batch in the file dialog; any message ends the bench.
class BenchUi final : public Ui {
 public:
  BenchUi(std::string batch, bool database) : batch_(std::move(batch)), database_(database) {}
  void Show(MessageKind, const std::string& text) override {
    // The file operations of a database drive cannot see its data files yet: the viewer says
    // they are missing and opens them all the same.
    if (database_ && text.find(" is missing.") != std::string::npos) return;
    Check(false, "message: " + text);
  }
  Answer Ask(MessageKind, const std::string& text, Buttons) override {
    Check(false, "question: " + text);
    return Answer::No;
  }
  void HourglassCursor() override {}
  void ArrowCursor() override {}
  std::vector<std::string> OpenFiles(const OpenFilesRequest&) override { return {batch_}; }
  void ProcessMessages() override {}

 private:
  std::string batch_;
  bool database_;
};

// The window as a person sees it: events handled and the whole window painted.
void Paint(QWidget& window) {
  QCoreApplication::processEvents();
  window.grab();
}

}  // namespace

int main(int argc, char** argv) {
  std::string uri;
  if (argc > 2 && std::string(argv[1]) == "--database") {
    uri = argv[2];
    argc -= 2;
    argv += 2;
    Check(IsConnectionUri(uri), "URI must be a libpq connection URI");
  }
  const long records = argc > 1 ? std::atol(argv[1]) : 1000000;
  Check(records > 0, "RECORDS must be a positive number");
  const bool keep = argc > 2 && uri.empty();
  const char* tmp = std::getenv("TMPDIR");
  const fs::path root =
      keep ? fs::path(argv[2])
           : fs::path(tmp && *tmp ? tmp : "/tmp") / ("viewer-bench-" + std::to_string(::getpid()));
  const fs::path folder = root / "BENCH";
  fs::create_directories(folder);
  // The batch's folder as the program names it, and its files.
  const std::string dosFolder =
      uri.empty() ? std::string("C:\\BENCH") : "D:\\BENCH\\" + std::to_string(records);
  BatchFiles files;
  if (uri.empty()) {
    files = {(folder / "TRIN01.RME").string(), (folder / "DESC01.RME").string(), false};
  } else {
    const std::string path = dosFolder.substr(2);
    files = {FormatLocator({uri, path + "\\TRIN01.RME"}),
             FormatLocator({uri, path + "\\DESC01.RME"}), true};
  }

  if (!HasBatch(files, records)) {
    std::fprintf(stderr, "making a batch of %ld records in %s ...\n", records, dosFolder.c_str());
    const pid_t child = ::fork();
    Check(child >= 0, "fork");
    if (child == 0) {
      MakeBatch(files, records);
      std::_Exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    Check(WIFEXITED(status) && WEXITSTATUS(status) == 0, "making the batch");
  }

  if (std::getenv("QT_QPA_PLATFORM") == nullptr) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  Registry registry((root / "registry.reg").string());
  const char* devices = "\\System\\CurrentControlSet\\Control\\Session Manager\\DOS Devices";
  registry.WriteString(Hive::LocalMachine, devices, "C:", root.string());
  if (!uri.empty()) registry.WriteString(Hive::LocalMachine, devices, "D:", uri);
  DosFs dosFs(&registry);
  SystemClock clock;
  BenchUi ui(dosFolder + "\\TRIN01.RME", !uri.empty());
  RunValues values;
  values.DataPath = dosFolder;
  AppContext ctx{registry, dosFs, clock, ui, values, {}};
  VantroDM dm(ctx);

  double firstScreen = 0, lastRecord = 0, sort = 0;
  {
    auto start = std::chrono::steady_clock::now();
    ViewRemF window(ctx, dm, dosFolder);
    window.show();
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&window, &activate);
    auto* grid = window.findChild<QTableView*>("ViewRemDBG");
    while (!grid->isVisible()) QCoreApplication::processEvents();
    Paint(window);
    firstScreen = Seconds(start);
    Check(grid->model()->rowCount() == records, "the batch's record count");

    start = std::chrono::steady_clock::now();
    window.findChild<QToolButton*>("ViewRemDBNLast")->click();
    Paint(window);
    lastRecord = Seconds(start);
    Check(window.CurrentRow() == records - 1, "on the last record");

    start = std::chrono::steady_clock::now();
    emit grid->horizontalHeader()->sectionClicked(6);  // "A Emp": key 2
    Paint(window);
    sort = Seconds(start);
    Check(window.Viewer().SortKey() == 2, "sorted by employee");
  }
  std::printf(
      "viewer %ld records: first screen %.3f s, last record %.3f s, sort %.3f s, "
      "peak memory %ld MB\n",
      records, firstScreen, lastRecord, sort, PeakMb());
  if (!keep) fs::remove_all(root);
  return 0;
}
