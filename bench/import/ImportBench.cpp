// The import run over a generated office (20,000 cases, 1,000 employees with rates, 200 dummy
// cases with splits, budgets) and a generated remote batch (about 10 percent rejects,
// descriptions on half of the transactions), through the real engine; then the bare
// record-manager work of the same run (the same keyed reads and inserts on the same files).
// A plain program, not a test:
//
//   import_bench [--check] [--register [--rounds N]] [TRANSACTIONS [FOLDER]]
//   (defaults 100000, $TMPDIR or /tmp)
//   import_bench --database URI [TRANSACTIONS [FOLDER]]
//
// With --register the big batch is imported again and again on a fresh host batch, N times
// (default 3) without and N times with the register of imported transactions (its duplicate
// check before the run included, over a register that holds the small batch only), and the
// register's share of the run printed from the medians, in time and in processor time.
//
// With --check the big batch is first checked (the whole run on copies of the host batch and
// the reject pair, nothing of the office written) and then imported, and the two compared.
//
// With --database the import command itself (upfold-import, a process of its own, with its
// listing of the batch, duplicate check, lock, journal, history, register, host batch, reject
// pair and report) imports the batch twice into the same generated office: once with the
// office's data folder in a folder (C:), once with it on the PostgreSQL database URI (M:,
// copied there by mfrec copy; the remote batch and the program folder stay in folders). Both
// figures are printed in the same form, with the processor time of the import process and,
// when the server runs on this machine with its socket in a folder, of the server's processes;
// the two runs' results (grid and budget warnings) are compared.
//
// The bare work is measured twice: every master read from the file, and with the master
// files' reads kept (DataFile::CacheReads), as the run keeps them.
//
// Prints records per second, the peak memory of the run at a fifth of the batch and at the
// whole batch (each run in a child process of its own), and the ratio run / bare work. The
// run's own pauses before renaming a batch (1.5 s per batch, for other workstations to let go
// of it) are counted, not waited: the figures are given without them and with them.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/AppContext.h"
#include "app/HostRegistry.h"
#include "data/KeyCatalogue.h"
#include "data/Layout.h"
#include "data/PackedDecimal.h"
#include "data/Ui.h"
#include "import/DuplicateCheck.h"
#include "import/ImportRegister.h"
#include "import/ImportRun.h"
#include "import/RunJournal.h"
#include "import/RunView.h"
#include "import/VantroDM.h"
#include "import/VantroRunData.h"
#include "platform/Clock.h"
#include "platform/DataLocator.h"
#include "platform/DosFs.h"
#include "platform/Registry.h"
#include "platform/ScratchFolder.h"
#include "recman/DataFile.h"

namespace {

using namespace upfold;

constexpr int kCases = 20000, kEmployees = 1000, kDummies = 200;

// The office's data folder as the run names it.
const std::string kDataPath = "C:\\MFW\\DATA";

// A data file of the office's data folder.
std::string At(const std::string& data, const std::string& name) {
  return data + "/" + name;
}

void Check(bool ok, const std::string& what) {
  if (!ok) {
    std::fprintf(stderr, "failed: %s\n", what.c_str());
    std::exit(1);
  }
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

long PeakKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// A record of a layout, filled field by field.
class Rec {
 public:
  explicit Rec(const char* layout)
      : layout_(*FindLayout(layout)), bytes_(layout_.recordLength, ' ') {
    for (const FieldDef& f : layout_.fields)
      if (f.type != FieldType::Text) bytes_.replace(f.offset, f.length, f.length, '\0');
    for (const FieldDef& f : layout_.fields)
      if (f.type == FieldType::Packed) Num(f.name, 0);
  }
  Rec& Text(std::string_view field, const std::string& text) {
    const FieldDef& f = *layout_.Field(field);
    std::string t = text;
    t.resize(f.length, ' ');
    bytes_.replace(f.offset, f.length, t);
    return *this;
  }
  Rec& Num(std::string_view field, double value) {
    const FieldDef& f = *layout_.Field(field);
    bytes_.replace(f.offset, f.length, *EncodePacked(value, f.length, f.decimals));
    return *this;
  }
  std::string& Bytes() { return bytes_; }

 private:
  const Layout& layout_;
  std::string bytes_;
};

// A new data file, filled as mfrec load fills one: every record in one transaction.
class Writer {
 public:
  Writer(const std::string& host, const char* layout) {
    std::filesystem::remove(host);
    Check(DataFile::Create(host, *FileSpecFor(layout)) == RmStatus::Success, "create " + host);
    Check(file_.Open(host) == RmStatus::Success, "open " + host);
    Check(file_.BeginTransaction() == RmStatus::Success, "begin " + host);
  }
  ~Writer() { Check(file_.EndTransaction() == RmStatus::Success, "commit " + file_.Path()); }
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;
  void Put(Rec& r) { Check(file_.Insert(r.Bytes()) == RmStatus::Success, "insert"); }

 private:
  DataFile file_;
};

std::string Num(int n, int width) {
  char b[32];
  std::snprintf(b, sizeof b, "%0*d", width, n);
  return b;
}
std::string Right(const std::string& s, std::size_t w) {
  return s.size() >= w ? s : std::string(w - s.size(), ' ') + s;
}
std::string Client(int c) {
  return "C" + Num(c / 4, 5);
}
std::string CaseSfx(int c) {
  return Right(std::to_string(c % 4 + 1), 7);
}
std::string Emp(int e) {
  return "E" + Num(e, 3);
}

void MakeOffice(const std::string& data, const std::string& pgm) {
  const char* groups[] = {"CT", "DR", "CF", "RS"};
  {
    Writer cases(At(data, "YCase.lf"), "YCase");
    for (int c = 0; c < kCases; ++c) {
      Rec r("YCase");
      r.Text("Client Code", Client(c))
          .Text("Case Suffix", CaseSfx(c))
          .Text("Billing Rate Code", "0" + std::to_string(1 + c % 3));
      if (c < kDummies)
        r.Text("Case Status 2", "D").Text("Alt Billing Format", c % 2 ? "INS" : "STD");
      if (c % 10 == 5) r.Num("Fee Budget $", 5000);
      cases.Put(r);
    }
  }
  {
    Writer emps(At(data, "YEmpl.lf"), "EMP");
    Writer rates(At(data, "YEmrt.lf"), "EMPRATES");
    Writer grates(At(data, "YGrate.lf"), "Grates");
    for (int e = 0; e < kEmployees; ++e) {
      Rec r("EMP");
      r.Text("Employee Code", Emp(e))
          .Text("Employee Dept", "D" + std::to_string(e % 5))
          .Text("Employee Class", "K" + std::to_string(e % 3));
      emps.Put(r);
      for (int code = 1; code <= 2; ++code) {
        Rec rate("EMPRATES");
        rate.Text("EmpCode", Emp(e))
            .Text("RateCode", "0" + std::to_string(code))
            .Num("Rate", 100 + e % 300);
        rates.Put(rate);
      }
      if (e % 4 == 0) {
        Rec g("Grates");
        g.Text("TypeOfRate", "E")
            .Text("Code", Emp(e))
            .Text("RG Rate/Group code", "G")
            .Text("Rate/Group code", "CT")
            .Num("RateOrAmount", 250);
        grates.Put(g);
      }
    }
    for (int d = 0; d < 5; ++d) {
      Rec g("Grates");
      g.Text("TypeOfRate", "D")
          .Text("Code", "D" + std::to_string(d))
          .Text("RG Rate/Group code", "G")
          .Text("Rate/Group code", "DR")
          .Num("RateOrAmount", 200);
      grates.Put(g);
    }
    Rec cr("Grates");
    cr.Text("TypeOfRate", "R")
        .Text("Code", "X")
        .Text("RG Rate/Group code", "G")
        .Text("Rate/Group code", "CR")
        .Text("FixedFeeSwitch", "M")
        .Num("RateOrAmount", 1.15);
    grates.Put(cr);
  }
  {
    Writer simple(At(data, "YTable.lf"), "SIMPLECD");
    for (const char* g : groups) {
      Rec r("SIMPLECD");
      r.Text("type code", "G").Text("transaction type", "F").Text("code", g);
      simple.Put(r);
    }
    Rec cost("SIMPLECD");
    cost.Text("type code", "G").Text("transaction type", "D").Text("code", "CR");
    simple.Put(cost);
  }
  {
    Writer splits(At(data, "FSplit.lf"), "FeeSplit");
    for (int d = 0; d < kDummies; ++d)
      for (int k = 0; k < 2; ++k) {
        const int receptor = kDummies + d * 2 + k;
        Rec r("FeeSplit");
        r.Text("DummyClient", Client(d))
            .Text("DummyCase", CaseSfx(d))
            .Text("ReceptorClient", Client(receptor))
            .Text("ReceptorCase", CaseSfx(receptor))
            .Num("FeePerCent", k ? 40 : 60)
            .Num("CostPerCent", 50);
        splits.Put(r);
      }
  }
  {
    Writer tsc(At(data, "TSC.lc"), "STCHAR2");
    Rec r("STCHAR2");
    r.Text("TableName", "INS").Text("TableNameSuffix", "2").Text("RoundRecepToTenth", "Y");
    tsc.Put(r);
    Writer sysop(At(data, "Sysop.lc"), "Sysop1");
    Rec s("Sysop1");
    s.Text("ValFGrp", "R").Text("ValCGrp", "Y").Text("ValTrGrp", "N").Text("ValPGrp", "N");
    sysop.Put(s);
  }
  {
    Writer phases(At(data, "BPhases.lf"), "BPhases");
    Writer fees(At(data, "Fee.lf"), "Fees");
    Writer hfees(At(data, "HFee.lf"), "Fees");
    for (int c = kDummies; c < kCases; c += 10) {
      Rec p("BPhases");
      p.Text("ClientCode", Client(c))
          .Text("CaseSuffix", CaseSfx(c))
          .Text("PhaseCode", "CT")
          .Text("HoursBudget", "   20")
          .Text("AmountBudget", "");
      phases.Put(p);
      Rec f("Fees");
      f.Text("ClientCode", Client(c))
          .Text("CaseSuffix", CaseSfx(c))
          .Text("TrType", "F")
          .Text("GroupCode", "CT")
          .Num("BilHrs", 15)
          .Num("BilAmt", 3000);
      fees.Put(f);
      hfees.Put(f);
    }
  }
  Writer(At(data, "Trin01.s"), "Batch");
  Writer(At(data, "Desc01.s"), "TrDesc");
  Writer(pgm + "/Trin.clo", "Batch");
  Writer(pgm + "/Desc.clo", "TrDesc");
  Writer(pgm + "/Remtrin.clo", "RemBatch");
  Writer(pgm + "/Remdesc.clo", "RemBatchD");
  Writer(pgm + "/Print.clo", "Print");
}

void MakeBatch(const std::string& remote, const std::string& ws, int count) {
  Writer trin(remote + "/TRIN" + ws + ".RME", "RemBatch");
  Writer desc(remote + "/DESC" + ws + ".RME", "RemBatchD");
  const char* groups[] = {"CT", "DR", "CF", "RS"};
  for (int n = 0; n < count; ++n) {
    const int c = (n * 7919) % kCases;
    const std::string seq = Right(std::to_string(n + 1), 8);
    Rec r("RemBatch");
    const bool cost = n % 5 == 4;
    r.Text("ClientCode", n % 10 == 3 ? "NOSUCH" : Client(c)).Text("CaseSuffix", CaseSfx(c));
    r.Text("Type", cost ? "C" : "F")
        .Text("SubType", cost ? "D" : " ")
        .Text("StringTransDate", "461201");
    r.Text("GroupingCode", cost ? "CR" : groups[n % 4]);
    r.Text("EmployeeCode", Emp(n % kEmployees)).Text("BillableEmpCode", Emp(n % kEmployees));
    r.Num("ActualHours", 0.25 * (1 + n % 12)).Num("BillableHours", 0.25 * (1 + n % 12));
    if (cost) r.Num("ActualAmount", 40);
    r.Text("SequenceNumber", seq).Text("Unassigned2", "+++");
    trin.Put(r);
    if (n % 2 == 0)
      for (int line = 0; line < 1 + n % 3; ++line) {
        Rec d("RemBatchD");
        d.Text("SequenceNumber", seq)
            .Text("SequenceSuffix", std::to_string(line))
            .Text("Description", "Work on the matter, line " + std::to_string(line));
        desc.Put(d);
      }
  }
}

// The system's time, except that the run's pauses (before a batch is renamed, so that other
// workstations let go of it) are counted rather than waited: they are a fixed cost per batch,
// reported apart from the work.
class PauseCountingClock : public Clock {
 public:
  std::uint64_t TickCount() override { return system_.TickCount() + paused_; }
  void Sleep(std::uint32_t milliseconds) override { paused_ += milliseconds; }
  std::chrono::system_clock::time_point Now() override { return system_.Now(); }
  int RandomDigit(int maxDigit) override { return system_.RandomDigit(maxDigit); }
  double PausedSeconds() const { return static_cast<double>(paused_) / 1000; }

 private:
  SystemClock system_;
  std::uint64_t paused_ = 0;
};

class QuietUi : public Ui {
 public:
  void Show(MessageKind, const std::string& text) override {
    std::fprintf(stderr, "[message] %s\n", text.c_str());
  }
  Answer Ask(MessageKind, const std::string&, Buttons) override { return Answer::Yes; }
  void HourglassCursor() override {}
  void ArrowCursor() override {}
  std::vector<std::string> OpenFiles(const OpenFilesRequest&) override { return {}; }
  void ProcessMessages() override {}
};

class NullView : public RunView {
 public:
  void SetFileRowCount(int) override {}
  void SetFileCell(int, int, const std::string&) override {}
  void Repaint() override {}
  void ShowOK() override {}
  void AddPhaseWarning(const std::array<std::string, 5>&) override { ++warnings; }
  void AddCaseWarning(const std::array<std::string, 4>&) override { ++warnings; }
  int warnings = 0;
};

// The processor seconds of the last engine run of this process.
double lastProcessorSeconds = 0;

// The engine over one batch, in this process; prints its figures and returns its seconds.
double RunEngine(const std::string& registryPath, const std::string& batch, int count,
                 bool check = false, bool withRegister = false) {
  Registry registry(registryPath);
  DosFs fs(&registry);
  PauseCountingClock clock;
  QuietUi ui;
  RunValues values;
  values.DataPath = kDataPath;
  values.PgmDir = "C:\\MFW";
  values.WSID = "01";
  values.SystemFileDate = "461211";
  AppContext ctx{registry, fs, clock, ui, values, DateFormats{}};
  VantroDM dm(ctx);
  VantroRunData data(dm);
  NullView view;
  RunJournal journal;
  const long before = PeakKb();
  ImportRun run(ctx, data, view, journal, {"C:\\REMOTE\\" + batch},
                static_cast<std::uint64_t>(count));
  run.SetCreateZeroReceptors("N");
  // A check works on copies in a folder of its own, mapped as the results window maps it;
  // the copying of the host batch is part of the run and of its time.
  std::unique_ptr<ScratchFolder> scratch;
  if (check) {
    scratch = std::make_unique<ScratchFolder>("upfold-check-");
    const char drive = fs.MapFreeDrive(scratch->HostPath());
    Check(drive != 0, "a drive for the check");
    run.SetCheckOnly(std::string(1, drive) + ":");
  }
  const auto start = std::chrono::steady_clock::now();
  timespec cpuStart{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpuStart);
  ImportRegister reg(fs, values.DataPath);
  double duplicateCheck = 0;
  if (withRegister) {
    // What the register adds to an import: the question's look-up of every transaction, the
    // reconciling and the noting of each posted one.
    DuplicateFinding finding;
    Check(FindDuplicates(ctx, "C:\\REMOTE\\" + batch, finding), "duplicate check");
    duplicateCheck = Seconds(start);
    std::string error;
    Check(reg.Open(true, &error), "register " + error);
    const std::string hostId = HostFileId(fs, kDataPath + "\\Trin01.s");
    Check(reg.Reconcile(values.WSID, hostId, 0, false, &error), "reconcile " + error);
    run.SetRegister(&reg, 1, hostId);
  }
  run.RunVantro();  // what Activate does, timed in its two parts
  const double records = Seconds(start);
  run.PostRun();
  const double seconds = Seconds(start);
  const double paused = clock.PausedSeconds();
  timespec cpuEnd{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpuEnd);
  const double cpu = static_cast<double>(cpuEnd.tv_sec - cpuStart.tv_sec) +
                     static_cast<double>(cpuEnd.tv_nsec - cpuStart.tv_nsec) / 1e9;
  char dupText[64] = "";
  if (withRegister)
    std::snprintf(dupText, sizeof dupText, "  duplicate check %.2f s", duplicateCheck);
  std::printf(
      "%s %-11s %7d records  %6.2f s  %8.0f records/s  (records %.2f s, budget "
      "warnings %.2f s; with the run's pauses of %.1f s: %.0f records/s)  rejects %llu  "
      "warnings %d  peak memory %ld KB (before the run %ld KB)  processor %.2f s%s%s\n",
      check          ? "check "
      : withRegister ? "register"
                     : "engine",
      batch.c_str(), count, seconds, count / seconds, records, seconds - records, paused,
      count / (seconds + paused), static_cast<unsigned long long>(run.RunRejects()), view.warnings,
      PeakKb(), before, cpu, dupText, run.ErrorsOccurred() ? "  ERRORS" : "");
  std::fflush(stdout);
  lastProcessorSeconds = cpu;
  return seconds;
}

// The record-manager work of the run without the engine: per transaction the remote read, the
// description reads, the case, group, employee and rate lookups, the budget reads of a posted
// fee, and the inserts of the posted or rejected record and its description lines, committed
// in groups of the run's size with the reads held in between.
double RunBare(const std::string& data, const std::string& remote, bool keepMasterReads) {
  auto open = [](DataFile& f, const std::string& p) {
    Check(f.Open(p) == RmStatus::Success, "open " + p);
  };
  DataFile trin, desc, cases, budgetCases, phases, emps, simple, grates, emprates, host, hostDesc,
      rej, rejDesc;
  open(trin, remote + "/TRIN12.RME");
  open(desc, remote + "/DESC12.RME");
  open(cases, At(data, "YCase.lf"));
  open(budgetCases, At(data, "YCase.lf"));
  open(phases, At(data, "BPhases.lf"));
  open(emps, At(data, "YEmpl.lf"));
  open(simple, At(data, "YTable.lf"));
  open(grates, At(data, "YGrate.lf"));
  open(emprates, At(data, "YEmrt.lf"));
  // A name of the files written, so that the two measures never meet on a database.
  const std::string tag = keepMasterReads ? "K" : "";
  if (keepMasterReads)
    for (DataFile* f : {&cases, &budgetCases, &phases, &emps, &simple, &grates, &emprates})
      f->CacheReads(true);
  Writer(At(data, "BareTrin" + tag + ".s"), "Batch");
  Writer(At(data, "BareDesc" + tag + ".s"), "TrDesc");
  Writer(At(data, "BareRej" + tag + ".R01"), "RemBatch");
  Writer(At(data, "BareRejD" + tag + ".R01"), "RemBatchD");
  open(host, At(data, "BareTrin" + tag + ".s"));
  open(hostDesc, At(data, "BareDesc" + tag + ".s"));
  open(rej, At(data, "BareRej" + tag + ".R01"));
  open(rejDesc, At(data, "BareRejD" + tag + ".R01"));
  std::string key, record, other;
  DataFile* const written[] = {&host, &hostDesc, &rej, &rejDesc};
  // The reads held in stretches that end with each group, as the run holds them.
  for (DataFile* f :
       {&trin, &desc, &cases, &budgetCases, &phases, &emps, &simple, &grates, &emprates})
    f->HoldReads(true);
  const auto group = [&](bool begin) {
    DataFile::EndEveryReadStretch();
    for (DataFile* f : written) {
      if (f->InTransaction()) Check(f->EndTransaction() == RmStatus::Success, "commit");
      if (begin) Check(f->BeginTransaction() == RmStatus::Success, "begin");
    }
  };
  const auto start = std::chrono::steady_clock::now();
  RmStatus st = trin.GetFirst(1, key, record);
  int done = 0;
  group(true);
  while (st == RmStatus::Success) {
    const std::string seq = record.substr(103, 8);
    std::vector<std::string> lines;
    key = seq;
    for (RmStatus d = desc.Get(GetOp::GreaterOrEqual, 1, key, other);
         d == RmStatus::Success && other.substr(4, 8) == seq; d = desc.GetNext(1, key, other))
      lines.push_back(other);
    key = record.substr(4, 14);
    const bool found = cases.GetEqual(1, key, other) == RmStatus::Success;
    key = "G" + std::string(record[18] == 'C' ? "D" : "F") + record.substr(33, 4);
    static_cast<void>(simple.GetEqual(1, key, other));  // a miss is measured work too
    key = record.substr(39, 4);
    static_cast<void>(emps.GetEqual(1, key, other));  // a miss is measured work too
    key = record.substr(53, 4);
    static_cast<void>(emps.GetEqual(1, key, other));  // a miss is measured work too
    if (found) {
      key = "E" + record.substr(39, 4) + "G" + record.substr(33, 4);
      if (grates.GetEqual(1, key, other) != RmStatus::Success) {
        key = "D" + std::string("D0  ") + "G" + record.substr(33, 4);
        static_cast<void>(grates.GetEqual(1, key, other));  // a miss is measured work too
        key = record.substr(39, 4) + "01";
        static_cast<void>(emprates.GetEqual(1, key, other));  // a miss is measured work too
      }
      std::string out(127, ' ');
      out.replace(0, 4, 4, '\0');
      Check(host.Insert(out) == RmStatus::Success, "insert");
      if (record[18] == 'F') {
        key = record.substr(4, 14) + record.substr(33, 2);
        static_cast<void>(phases.GetEqual(1, key, other));  // a miss is measured work too
        key = record.substr(4, 14);
        static_cast<void>(budgetCases.GetEqual(1, key, other));  // a miss is measured work too
      }
      for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string d(91, ' ');
        d.replace(0, 4, 4, '\0');
        Check(hostDesc.Insert(d) == RmStatus::Success, "insert");
      }
    } else {
      std::string out = record;
      out.replace(0, 4, 4, '\0');
      Check(rej.Insert(out) == RmStatus::Success, "insert");
      for (std::string& d : lines) {
        d.replace(0, 4, 4, '\0');
        Check(rejDesc.Insert(d) == RmStatus::Success, "insert");
      }
    }
    ++done;
    if (done % static_cast<int>(ImportRun::kGroupRecords) == 0) group(true);
    st = trin.GetNext(1, key, record);
  }
  group(false);
  const double seconds = Seconds(start);
  std::printf("bare record-manager work%s  %7d records  %6.2f s  %8.0f records/s\n",
              keepMasterReads ? ", master reads kept" : "", done, seconds, done / seconds);
  return seconds;
}

// The engine's seconds, pauses excluded, as the child reports them through a pipe.
double RunInChild(const std::string& registryPath, const std::string& batch, int count,
                  bool check = false, bool withRegister = false) {
  std::fflush(stdout);
  int pipeFds[2];
  Check(pipe(pipeFds) == 0, "pipe");
  const pid_t pid = fork();
  if (pid == 0) {
    close(pipeFds[0]);
    const double seconds[2] = {RunEngine(registryPath, batch, count, check, withRegister),
                               lastProcessorSeconds};
    Check(write(pipeFds[1], seconds, sizeof seconds) == sizeof seconds, "report");
    std::_Exit(0);
  }
  close(pipeFds[1]);
  double seconds[2] = {0, 0};
  const bool reported = read(pipeFds[0], seconds, sizeof seconds) == sizeof seconds;
  lastProcessorSeconds = seconds[1];
  close(pipeFds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  Check(reported && WIFEXITED(status) && WEXITSTATUS(status) == 0, "engine run");
  return seconds[0];
}

// The import command on either kind of drive (--database): upfold-import as a process of its own.

// The processor seconds of a process from /proc: its own, and those of the children it has
// waited for. False when the process is gone.
bool ReadProcessorSeconds(const std::string& pid, pid_t* parent, double* own, double* waited) {
  std::ifstream in("/proc/" + pid + "/stat");
  std::string text;
  if (!std::getline(in, text)) return false;
  const std::size_t name = text.rfind(')');
  if (name == std::string::npos || name + 2 > text.size()) return false;
  std::istringstream fields(text.substr(name + 2));
  std::vector<std::string> f;
  for (std::string w; fields >> w;) f.push_back(w);
  if (f.size() < 15)
    return false;  // from the state on: ppid 1, utime 11, stime 12, cutime 13, cstime 14
  const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
  *parent = static_cast<pid_t>(std::atol(f[1].c_str()));
  *own = (std::atof(f[11].c_str()) + std::atof(f[12].c_str())) / tick;
  *waited = (std::atof(f[13].c_str()) + std::atof(f[14].c_str())) / tick;
  return true;
}

// The server of a libpq URI when it runs on this machine with its socket in a folder: its
// postmaster, named by the lock file beside the socket. 0 otherwise.
pid_t PostmasterOf(const std::string& uri) {
  const auto parameter = [&uri](const std::string& name) {
    const std::size_t query = uri.find('?');
    if (query == std::string::npos) return std::string();
    std::istringstream pairs(uri.substr(query + 1));
    for (std::string pair; std::getline(pairs, pair, '&');)
      if (pair.rfind(name + "=", 0) == 0) return pair.substr(name.size() + 1);
    return std::string();
  };
  const std::string host = parameter("host"), port = parameter("port");
  if (host.empty() || host[0] != '/') return 0;
  std::ifstream lock(host + "/.s.PGSQL." + (port.empty() ? "5432" : port) + ".lock");
  long pid = 0;
  return lock >> pid ? static_cast<pid_t>(pid) : 0;
}

// The server's processor seconds so far: the postmaster's own, its ended backends' (it waits
// for them) and those of its live processes.
double ServerSeconds(pid_t postmaster) {
  double total = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string pid = entry.path().filename().string();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    pid_t parent = 0;
    double own = 0, waited = 0;
    if (!ReadProcessorSeconds(pid, &parent, &own, &waited)) continue;
    if (std::atol(pid.c_str()) == postmaster)
      total += own + waited;
    else if (parent == postmaster)
      total += own;
  }
  return total;
}

struct CommandRun {
  double seconds = 0, processor = 0, server = 0;
  long peakKb = 0;
};

// upfold-import over one batch with the office of a registry file, its standard output and
// error kept in files; exits the bench when the import fails.
CommandRun RunCommand(const std::string& registryPath, const std::string& batch,
                      const std::string& report, const std::string& outputs, pid_t postmaster) {
  std::fflush(stdout);
  const double serverBefore = postmaster ? ServerSeconds(postmaster) : 0;
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  Check(pid >= 0, "fork");
  if (pid == 0) {
    setenv("MARROWFIELD_REGISTRY", registryPath.c_str(), 1);
    const int out = open((outputs + ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open((outputs + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) std::_Exit(127);
    std::vector<std::string> args = {
        UPFOLD_IMPORT_PROGRAM, "--date", "461211", "--wsid", "01", "--pgmdir", "C:\\MFW", "--yes",
        "--report-file",       report,   batch};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    std::_Exit(127);
  }
  int status = 0;
  rusage usage{};
  Check(wait4(pid, &status, 0, &usage) == pid, "wait for upfold-import");
  CommandRun run;
  run.seconds = Seconds(start);
  const auto tv = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  run.processor = tv(usage.ru_utime) + tv(usage.ru_stime);
  run.peakKb = usage.ru_maxrss;
  if (postmaster) {
    // The backend ends once the program has gone; then the postmaster has counted it.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    run.server = ServerSeconds(postmaster) - serverBefore;
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::ifstream err(outputs + ".err");
    std::fprintf(stderr, "%s", std::string(std::istreambuf_iterator<char>(err), {}).c_str());
    Check(false, "upfold-import, see " + outputs + ".err");
  }
  return run;
}

// A file's text with the names that differ between the two runs made alike.
std::string FileText(const std::string& path,
                     const std::vector<std::pair<std::string, std::string>>& alike) {
  std::ifstream in(path, std::ios::binary);
  std::string text(std::istreambuf_iterator<char>(in), {});
  for (const auto& [from, to] : alike)
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at))
      text.replace(at, from.size(), to);
  return text;
}

// The registry of an office whose data folder is dataPath; database: the URI of drive M:.
void WriteOfficeRegistry(const std::string& path, const std::string& driveC,
                         const std::string& dataPath, const std::string& database) {
  Registry registry(path);
  const std::string devices = "\\System\\CurrentControlSet\\Control\\Session Manager\\DOS Devices";
  registry.WriteString(Hive::LocalMachine, devices, "C:", driveC);
  if (!database.empty()) registry.WriteString(Hive::LocalMachine, devices, "M:", database);
  const std::string host = kHostKey;
  for (const auto& [name, value] :
       std::vector<std::pair<std::string, std::string>>{{"WSID", "01"},
                                                        {"HD", "C:\\MFW"},
                                                        {"DefaultRemotePath", "C:\\REMOTE"},
                                                        {"CreateZeroReceptors", "N"},
                                                        {"DefPrintToFilePath", "C:\\MFW\\PRINT"}})
    registry.WriteString(Hive::LocalMachine, host, name, value);
  registry.WriteString(Hive::LocalMachine, host + "\\H_Data", "H_0", dataPath);
  registry.WriteString(Hive::LocalMachine, "\\Software\\Titan\\Btrieve\\Aliases\\MFWIN",
                       "PhysicalName", dataPath);
  registry.WriteString(Hive::CurrentUser, "\\Control Panel\\International", "sShortDate",
                       "M/d/yyyy");
  registry.WriteString(Hive::CurrentUser, "\\Control Panel\\International", "sDate", "/");
}

// The run's own pauses before it renames a batch (Renaming: 0.5 s and 1 s), which the command
// waits for real: the figures are given with them and without them.
constexpr double kRenamePauseSeconds = 1.5;

// --database: the batch imported by the command into the office in a folder and into the same
// office on the database; both figures, and whether both runs gave the same results.
int CompareDrives(const std::string& uri, int count, const std::string& folder) {
  Check(IsConnectionUri(uri), "URI must be a libpq connection URI");
  const std::string c = folder + "/c";
  for (const char* sub : {"/MFW/DATA", "/MFW/PRINT", "/REMOTE/FOLDER", "/REMOTE/DATABASE"})
    std::filesystem::create_directories(c + sub);
  // A folder of the database of its own, so that runs never meet each other's files.
  const std::string databaseData =
      "M:\\BENCH" + std::to_string(getpid()) + "_" +
      std::to_string(std::chrono::system_clock::now().time_since_epoch().count()) + "\\MFW\\DATA";
  const std::string folderRegistry = folder + "/folder.reg",
                    databaseRegistry = folder + "/database.reg";
  WriteOfficeRegistry(folderRegistry, c, kDataPath, "");
  WriteOfficeRegistry(databaseRegistry, c, databaseData, uri);

  auto start = std::chrono::steady_clock::now();
  MakeOffice(c + "/MFW/DATA", c + "/MFW");
  // No host batch yet: the run makes it from the templates, as on a first import.
  std::filesystem::remove(c + "/MFW/DATA/Trin01.s");
  std::filesystem::remove(c + "/MFW/DATA/Desc01.s");
  MakeBatch(c + "/REMOTE/FOLDER", "12", count);
  MakeBatch(c + "/REMOTE/DATABASE", "12", count);
  std::printf("generated the office and %d transactions in %.1f s\n", count, Seconds(start));
  start = std::chrono::steady_clock::now();
  {
    std::fflush(stdout);
    const pid_t pid = fork();
    Check(pid >= 0, "fork");
    if (pid == 0) {
      setenv("MARROWFIELD_REGISTRY", databaseRegistry.c_str(), 1);
      const int null = open("/dev/null", O_WRONLY);
      if (null >= 0) dup2(null, 1);
      execl(MFREC_PROGRAM, MFREC_PROGRAM, "copy", kDataPath.c_str(), databaseData.c_str(),
            static_cast<char*>(nullptr));
      std::_Exit(127);
    }
    int status = 0;
    Check(waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0,
          "mfrec copy to " + databaseData);
  }
  std::printf("copied the office's data folder to %s in %.1f s\n", databaseData.c_str(),
              Seconds(start));

  const pid_t postmaster = PostmasterOf(uri);
  const auto print = [count](const char* drive, const CommandRun& run) {
    char server[64] = "server: not on this machine";
    if (run.server > 0) std::snprintf(server, sizeof server, "server %.2f s", run.server);
    const double work = run.seconds - kRenamePauseSeconds;
    std::printf(
        "import %-8s TRIN12.RME  %7d records  %6.2f s  %8.0f records/s  (the whole command, "
        "without the run's pauses of %.1f s; with them: %.0f records/s)  peak memory %ld KB  "
        "processor: import %.2f s, %s\n",
        drive, count, work, count / work, kRenamePauseSeconds, count / run.seconds, run.peakKb,
        run.processor, server);
    std::fflush(stdout);
  };
  const CommandRun onFolder = RunCommand(folderRegistry, c + "/REMOTE/FOLDER/TRIN12.RME",
                                         c + "/MFW/PRINT/FOLDER.TXT", folder + "/folder", 0);
  print("folder", onFolder);
  const CommandRun onDatabase =
      RunCommand(databaseRegistry, c + "/REMOTE/DATABASE/TRIN12.RME", c + "/MFW/PRINT/DATABASE.TXT",
                 folder + "/database", postmaster);
  print("database", onDatabase);
  const std::vector<std::pair<std::string, std::string>> alike = {
      {databaseData, kDataPath}, {"\\REMOTE\\DATABASE\\", "\\REMOTE\\FOLDER\\"}};
  // The results grids and budget warnings; the reports (headed with the data folder and the
  // time) must both be there.
  const bool same =
      !FileText(c + "/MFW/PRINT/FOLDER.TXT", {}).empty() &&
      !FileText(c + "/MFW/PRINT/DATABASE.TXT", {}).empty() &&
      FileText(folder + "/folder.out", {}) == FileText(folder + "/database.out", alike);
  std::printf("database / folder: %.2f in time, %.2f in the import's processor time; results %s\n",
              (onDatabase.seconds - kRenamePauseSeconds) / (onFolder.seconds - kRenamePauseSeconds),
              onDatabase.processor / onFolder.processor,
              same ? "identical" : "DIFFER (see the .out files)");
  if (same) std::filesystem::remove_all(folder);
  return same ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // --check: the big batch is also checked, before it is imported.
  std::vector<std::string> args;
  bool check = false, withRegister = false;
  int rounds = 3;
  std::string uri;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--database" && i + 1 < argc)
      uri = argv[++i];
    else if (std::string(argv[i]) == "--check")
      check = true;
    else if (std::string(argv[i]) == "--register")
      withRegister = true;
    else if (std::string(argv[i]) == "--rounds" && i + 1 < argc)
      rounds = std::max(1, std::atoi(argv[++i]));
    else
      args.push_back(argv[i]);
  }
  const int count = args.size() > 0 ? std::atoi(args[0].c_str()) : 100000;
  const char* tmp = std::getenv("TMPDIR");
  const std::string base = args.size() > 1 ? args[1] : std::string(tmp ? tmp : "/tmp");
  const std::string folder = base + "/import_bench_" + std::to_string(getpid());
  if (!uri.empty()) return CompareDrives(uri, count, folder);
  const std::string c = folder + "/c";
  std::filesystem::create_directories(c + "/MFW/DATA");
  std::filesystem::create_directories(c + "/REMOTE");
  const std::string registryPath = folder + "/registry.reg";
  {
    Registry registry(registryPath);
    registry.WriteString(Hive::LocalMachine,
                         "\\System\\CurrentControlSet\\Control\\Session Manager\\DOS Devices",
                         "C:", c);
    registry.WriteString(Hive::LocalMachine, kHostKey, "CreateZeroReceptors", "N");
  }
  auto start = std::chrono::steady_clock::now();
  MakeOffice(c + "/MFW/DATA", c + "/MFW");
  MakeBatch(c + "/REMOTE", "12", count);
  MakeBatch(c + "/REMOTE", "23", count / 5);
  std::printf("generated the office and %d + %d transactions in %.1f s\n", count, count / 5,
              Seconds(start));

  const double plainBare = RunBare(c + "/MFW/DATA", c + "/REMOTE", false);
  const double bare = RunBare(c + "/MFW/DATA", c + "/REMOTE", true);
  RunInChild(registryPath, "TRIN23.RME", count / 5, false, withRegister);
  // A fresh host batch for the whole batch, so both runs start alike.
  Writer(c + "/MFW/DATA/Trin01.s", "Batch");
  Writer(c + "/MFW/DATA/Desc01.s", "TrDesc");
  const double checked = check ? RunInChild(registryPath, "TRIN12.RME", count, true) : 0;
  const double engine = RunInChild(registryPath, "TRIN12.RME", count);
  const double engineProcessor = lastProcessorSeconds;
  if (check) std::printf("check / import: %.2f\n", checked / engine);
  if (withRegister) {
    // The same batch under its name into a fresh host batch, alternately without and with the
    // register (as the small batch left it), several times: the medians are compared.
    const auto afresh = [&] {
      for (const auto& entry : std::filesystem::directory_iterator(c + "/REMOTE")) {
        const std::string name = entry.path().filename().string();
        if (name == "TRIN12.001") std::filesystem::rename(entry.path(), c + "/REMOTE/TRIN12.RME");
        if (name == "Desc12.001") std::filesystem::rename(entry.path(), c + "/REMOTE/DESC12.RME");
      }
      Writer(c + "/MFW/DATA/Trin01.s", "Batch");
      Writer(c + "/MFW/DATA/Desc01.s", "TrDesc");
    };
    const std::string reg = c + "/MFW/DATA/Upfold/Register.dat";
    std::filesystem::copy_file(reg, folder + "/Register.dat");
    std::vector<double> without{engine}, withIt, withoutCpu{engineProcessor}, withCpu;
    for (int round = 0; round < rounds; ++round) {
      if (round > 0) {
        afresh();
        without.push_back(RunInChild(registryPath, "TRIN12.RME", count));
        withoutCpu.push_back(lastProcessorSeconds);
      }
      afresh();
      std::filesystem::copy_file(folder + "/Register.dat", reg,
                                 std::filesystem::copy_options::overwrite_existing);
      withIt.push_back(RunInChild(registryPath, "TRIN12.RME", count, false, true));
      withCpu.push_back(lastProcessorSeconds);
    }
    const double w = Median(withIt), wo = Median(without), wc = Median(withCpu),
                 woc = Median(withoutCpu);
    // Each round's own figure too: on a busy machine they scatter, and the medians with them.
    std::string each;
    for (int round = 0; round < rounds; ++round) {
      char figure[32];
      std::snprintf(figure, sizeof figure, "%s%.0f %%", round == 0 ? "" : ", ",
                    100 * (withIt[round] - without[round]) / without[round]);
      each += figure;
    }
    std::printf(
        "register's cost at %d transactions: %.1f %% of the run's time, %.1f %% of its processor "
        "time (medians of %d runs each: %.2f s with, %.2f s without; processor %.2f s with, "
        "%.2f s without; round by round: %s)\n",
        count, 100 * (w - wo) / wo, 100 * (wc - woc) / woc, rounds, w, wo, wc, woc, each.c_str());
  }
  std::printf("run / bare record-manager work with master reads kept: %.2f (from the file: %.2f)\n",
              engine / bare, engine / plainBare);
  std::filesystem::remove_all(folder);
  return 0;
}
