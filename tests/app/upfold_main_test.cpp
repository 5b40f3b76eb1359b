/*
 * Tests the main window logic's start and end: Create refuses a bad working date before any
 * registry access, then needs the registry file and its data directory, then runs a replaceable
 * configuration reader and sets the view's items; Activate, Shown, Close and Run are checked after
 * it. The fixture builds a temporary folder holding a DATA directory and a registry file naming
 * it, and a view that records the switches Create and Shown set. Make swaps in a counting reader,
 * so `reads` shows whether a failing Create got that far.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>

#include "app/CommandLine.h"
#include "app/HostRegistry.h"
#include "app/LaunchCheck.h"
#include "app/MainView.h"
#include "app/UpfoldMain.h"
#include "data/Ui.h"
#include "platform/Registry.h"
#include "support/DriveMapping.h"
#include "support/NullMainView.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"

namespace upfold {
namespace {

using Params = std::array<std::string, 6>;
using test::ScriptedUi;

constexpr Hive kMachine = Hive::LocalMachine;
// The six start parameters in order: working date, diagnostic switch, product name, WSID,
// conflicts flag and auto-import flag.
const Params kGood = {"250315", "", "Marrowfield", "01", "N", ""};

// Each field starts at the value opposite to the one expected after Create or Shown, so a test
// only passes if that step set it.
class FakeView : public test::NullMainView {
 public:
  void SetConflictsEnabled(bool enabled) override { conflicts = enabled; }
  void SetDeleteBackupsEnabled(bool enabled) override { deleteBackups = enabled; }
  void SetKvxInterruptChecked(bool checked) override { kvx = checked; }

  bool conflicts = true;  // the opposite of the window's start, to see the step set it
  bool deleteBackups = false;
  bool kvx = true;
};

// `n` counts from 1 and `params` is a copy, so With(5, "Y") is kGood with its fifth entry "Y", and
// kGood itself is never changed.
Params With(int n, const std::string& value, Params params = kGood) {
  params[n - 1] = value;
  return params;
}

// A folder of the temporary directory as a DOS path (drive C: is the root when unmapped).
std::string DosPathOf(const std::string& hostPath) {
  // Example: "/tmp/t1/DATA" becomes "C:\tmp\t1\DATA".
  std::string dos = "C:" + hostPath;
  for (char& c : dos)
    if (c == '/') c = '\\';
  return dos;
}

class UpfoldMainTest : public ::testing::Test {
 protected:
  // The office: a registry naming an existing data directory.
  void SetUp() override {
    std::filesystem::create_directories(dir / "DATA");
    // Create refuses to start unless this value names a folder that exists, so every test starts
    // from a working office.
    registry.WriteString(kMachine, kDataPathKey, "H_0", dataPath);
  }

  // A main window logic whose configuration reader stands in for the registry's: it gives
  // the data path and the registry's WSID, and counts its calls.
  std::unique_ptr<UpfoldMain> Make(Ui& ui, const Params& params) {
    auto main = std::make_unique<UpfoldMain>(registry, ui, params);
    main->SetView(&view);
    main->SetConfigurationReader([this](RunValues& values) {
      ++reads;
      values.DataPath = "C:\\MFW\\DATA";
      values.WSID = "ZZ";
      // A test sets `configured` to false to make the reader report failure.
      return configured;
    });
    return main;
  }

  std::string StoredDefaultPath() const {
    return registry.ReadString(kMachine, kHostKey, "DefaultRemotePath").value_or("<missing>");
  }

  test::TempDir dir;
  // These members rely on declaration order: `dir` is built before the two paths that use it, and
  // `registryPath` before `registry`.
  std::string dataPath = DosPathOf(dir / "DATA");
  std::string registryPath = dir / "registry.reg";
  Registry registry{registryPath};
  FakeView view;
  int reads = 0;
  bool configured = true;
};

// The registry file is removed first, so if it exists afterwards, some step touched the registry
// despite the refused date; "25031" has only five characters.
TEST_F(UpfoldMainTest, RefusedWorkingDateEndsTheProgramBeforeTheRegistryIsTouched) {
  std::filesystem::remove(registryPath);
  for (const char* date : {"000101", "991301", "990132", "", "25031"}) {
    ScriptedUi ui;
    ui.hourglass = true;
    ui.ExpectShow(MessageKind::Error, kLaunchMessage);
    auto main = Make(ui, With(1, date));
    EXPECT_FALSE(main->Create()) << date;
    EXPECT_TRUE(main->TerminateRequested());
    EXPECT_FALSE(ui.hourglass);
    EXPECT_FALSE(main->Created());
  }
  EXPECT_EQ(reads, 0);
  EXPECT_FALSE(std::filesystem::exists(registryPath));
}

TEST_F(UpfoldMainTest, WithoutARegistryFileOrDataDirectoryTheProgramDoesNotStart) {
  // The value name and key that each message below must quote.
  const std::string key = "H_0 under \\Software\\Verrin\\Marrowfield\\Host\\H_Data";
  const std::string noFolder = DosPathOf(dir / "GONE");
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::string message;
  };
  // The case order matters: the unmapped case needs a registry without a DOS Devices key, and the
  // last case adds the C: mapping that then stays.
  const Case cases[] = {
      {"no registry file", [&] { std::filesystem::remove(registryPath); },
       "The registry file " + registryPath + " does not exist, so the data directory (" + key +
           ") is not known."},
      {"no H_0", [&] { registry.DeleteValue(kMachine, kDataPathKey, "H_0"); },
       "The registry file " + registryPath + " names no data directory: " + key +
           " is missing or blank."},
      {"blank H_0", [&] { registry.WriteString(kMachine, kDataPathKey, "H_0", "  "); },
       "The registry file " + registryPath + " names no data directory: " + key +
           " is missing or blank."},
      // This registry has no DOS Devices key: the message says so, as the likelier cause.
      {"no such folder, no drive mapping",
       [&] { registry.WriteString(kMachine, kDataPathKey, "H_0", noFolder); },
       "The data directory " + noFolder + " (" + key + " in the registry file " + registryPath +
           ") does not exist.\r\rThe registry has no DOS Devices key (HKEY_LOCAL_MACHINE\\System"
           "\\CurrentControlSet\\Control\\Session Manager\\DOS Devices), so drive C: stands for "
           "the root folder /. Add the key, with the folder of each drive the office uses, such as "
           "\"C:\"=\"/srv/marrowfield\"."},
      {"no such folder",
       [&] {
         test::MapDrive(registry, "C:", "/");
         registry.WriteString(kMachine, kDataPathKey, "H_0", noFolder);
       },
       "The data directory " + noFolder + " (" + key + " in the registry file " + registryPath +
           ") does not exist."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.arrange();
    // The file's text is taken before Create, so an unchanged file proves a failing Create wrote
    // nothing.
    const bool hadFile = std::filesystem::exists(registryPath);
    const std::string before = hadFile ? dir.Read("registry.reg") : "";
    ScriptedUi ui;
    ui.ExpectShow(MessageKind::Error, c.message);
    auto main = Make(ui, kGood);
    EXPECT_FALSE(main->Create());
    EXPECT_TRUE(main->TerminateRequested());
    EXPECT_FALSE(main->Created());
    // Nothing is read, made or written.
    EXPECT_EQ(reads, 0);
    EXPECT_EQ(std::filesystem::exists(registryPath), hadFile);
    if (hadFile) EXPECT_EQ(dir.Read("registry.reg"), before);
    // Puts a valid H_0 back so the next case starts from a registry that otherwise works.
    registry.WriteString(kMachine, kDataPathKey, "H_0", dataPath);
  }
}

// Each date passes the text check but is no calendar date, so it gets past the launch check and is
// refused later, still before the configuration reader.
TEST_F(UpfoldMainTest, WorkingDateThatIsNoCalendarDateEndsTheProgramWithAClearMessage) {
  for (const char* date : {"250231", "0A0101", "210229"}) {
    ScriptedUi ui;
    ui.ExpectShow(MessageKind::Error, NotADateMessage(date, "M/d/yyyy"));
    auto main = Make(ui, With(1, date));
    EXPECT_FALSE(main->Create()) << date;
    EXPECT_TRUE(main->TerminateRequested());
    EXPECT_FALSE(main->Created());
  }
  EXPECT_EQ(reads, 0);
}

// Whatever short-date format and separator the current user has, the system date comes only from
// parameter one and the file date is that parameter's text.
TEST_F(UpfoldMainTest, WorkingDateDoesNotDependOnTheRegionalDateSettings) {
  struct Case {
    const char* shortDate;
    const char* separator;
  };
  for (const Case& c : {Case{"M/d/yyyy", "/"}, Case{"dd.MM.yyyy", "."}, Case{"yyyy-MM-dd", "-"},
                        Case{"d/M/yy", "/"}}) {
    registry.WriteString(Hive::CurrentUser, "Control Panel\\International", "sShortDate",
                         c.shortDate);
    registry.WriteString(Hive::CurrentUser, "Control Panel\\International", "sDate", c.separator);
    ScriptedUi ui;
    auto main = Make(ui, kGood);
    ASSERT_TRUE(main->Create()) << c.shortDate;
    EXPECT_EQ(main->Values().SystemDate, (CivilDate{2005, 3, 15})) << c.shortDate;
    EXPECT_EQ(main->Values().SystemFileDate, "250315") << c.shortDate;
  }
}

// Create keeps the reader's WSID; Activate replaces it with at most the first two characters of
// parameter four: "ABCD" gives "AB", "A" and "" stay as they are.
TEST_F(UpfoldMainTest, WsidComesFromParameterFourExceptUntilTheFirstActivation) {
  struct Case {
    const char* parameter;
    const char* wsid;
  };
  for (const Case& c : {Case{"ABCD", "AB"}, Case{"01", "01"}, Case{"A", "A"}, Case{"", ""}}) {
    ScriptedUi ui;
    auto main = Make(ui, With(4, c.parameter));
    ASSERT_TRUE(main->Create());
    EXPECT_EQ(main->Values().WSID, "ZZ") << "the registry's value while the windows are made";
    main->Activate();
    EXPECT_EQ(main->Values().WSID, c.wsid) << "parameter " << c.parameter;
  }
}

TEST_F(UpfoldMainTest, CreationKeepsTheParametersItIsGiven) {
  ScriptedUi ui;
  auto main = Make(ui, Params{"250315", "R", "Marrowfield Pro", "01", "N", ""});
  ASSERT_TRUE(main->Create());
  EXPECT_EQ(main->Values().DiagnosticSwitch, "R");
  EXPECT_EQ(main->Values().ProductName, "Marrowfield Pro");
  EXPECT_EQ(main->Values().Param(1), "250315");
  EXPECT_TRUE(main->Created());
}

// Only an upper-case "G" shows the message; the reader checks ui.Done() to prove it was shown
// before the reading began.
TEST_F(UpfoldMainTest, DiagnosticSwitchGAnnouncesTheConfigurationReadFirst) {
  for (const char* diagnostic : {"G", "g", "X", ""}) {
    ScriptedUi ui;
    const bool announced = std::string(diagnostic) == "G";
    if (announced) ui.ExpectShow(MessageKind::Plain, "Before RegReader");
    auto main = Make(ui, With(2, diagnostic));
    bool shownBeforeReading = false;
    main->SetConfigurationReader([&](RunValues&) {
      shownBeforeReading = ui.Done();
      return true;
    });
    ASSERT_TRUE(main->Create());
    EXPECT_TRUE(shownBeforeReading) << diagnostic;
  }
}

// Unlike the failures above, a failed configuration read still lets Create finish the file date,
// the conflicts item and the default path, and Created() is true though Create returns false.
TEST_F(UpfoldMainTest, FailedConfigurationIsReportedAndTheRemainingStepsStillRun) {
  registry.WriteString(kMachine, kHostKey, "DefaultRemotePath", "C:\\REMOTE\\");
  configured = false;
  ScriptedUi ui;
  ui.hourglass = true;
  ui.ExpectShow(MessageKind::Plain,
                "Unable to access Import Remote.\r\rPlease contact Verrin, Inc. for assistance.");
  auto main = Make(ui, With(5, "Y"));
  EXPECT_FALSE(main->Create());
  EXPECT_TRUE(main->TerminateRequested());
  EXPECT_FALSE(ui.hourglass);
  EXPECT_EQ(main->Values().SystemFileDate, "250315");
  EXPECT_TRUE(view.conflicts);
  EXPECT_EQ(main->Values().DefaultRemotePath, "C:\\REMOTE\\");
  EXPECT_TRUE(main->Created());
}

// Only exactly "Y" enables it: lower case, longer text or a leading space leave it off.
TEST_F(UpfoldMainTest, ConflictsItemIsEnabledOnlyByAnUpperCaseY) {
  for (const char* parameter : {"Y", "y", "N", "", "YES", " Y"}) {
    ScriptedUi ui;
    auto main = Make(ui, With(5, parameter));
    ASSERT_TRUE(main->Create());
    EXPECT_EQ(view.conflicts, std::string(parameter) == "Y") << "parameter '" << parameter << "'";
  }
}

// A checked state set before Create is cleared by it; afterwards each setting drives both the
// view's item and the bridge switch, "-d" when checked and empty otherwise.
TEST_F(UpfoldMainTest, KvxInterruptStartsUncheckedAndDrivesTheBridgeSwitch) {
  ScriptedUi ui;
  auto main = Make(ui, kGood);
  main->SetKvxInterrupt(true);
  ASSERT_TRUE(main->Create());
  EXPECT_FALSE(view.kvx);
  EXPECT_FALSE(main->KvxInterrupt());
  EXPECT_EQ(main->Values().BridgeDebugSwitch, "");

  main->SetKvxInterrupt(true);
  EXPECT_TRUE(view.kvx);
  EXPECT_EQ(main->Values().BridgeDebugSwitch, "-d");
  main->SetKvxInterrupt(false);
  EXPECT_FALSE(view.kvx);
  EXPECT_EQ(main->Values().BridgeDebugSwitch, "");
}

// Only exactly "X" starts the import, and only on the first activation.
TEST_F(UpfoldMainTest, ParameterSixXStartsTheImportOnTheFirstActivationOnly) {
  struct Case {
    const char* parameter;
    int imports;
  };
  for (const Case& c : {Case{"X", 1}, Case{"x", 0}, Case{"", 0}, Case{"XX", 0}}) {
    ScriptedUi ui;
    auto main = Make(ui, With(6, c.parameter));
    int imports = 0;
    main->SetHandler(MainCommand::Process, [&] { ++imports; });
    ASSERT_TRUE(main->Create());
    main->Activate();
    // Later activations (after a dialog closed, say) never start it again.
    main->Activate();
    main->Activate();
    EXPECT_EQ(imports, c.imports) << "parameter '" << c.parameter << "'";
  }
}

// Both table paths join the reader's data path with the two-character WSID left by activation,
// "AB" from "ABCD".
TEST_F(UpfoldMainTest, ActivationPointsTheHostBatchTablesAtTheWorkstationsFiles) {
  ScriptedUi ui;
  auto main = Make(ui, With(4, "ABCD"));
  std::vector<std::string> pointed;
  main->hooks.pointHostBatchTables = [&](const std::string& trin, const std::string& desc) {
    pointed = {trin, desc};
  };
  ASSERT_TRUE(main->Create());
  main->Activate();
  EXPECT_EQ(pointed, (std::vector<std::string>{"C:\\MFW\\DATA\\TrinAB.s;RES:Batch",
                                               "C:\\MFW\\DATA\\DescAB.s;RES:TrDesc"}));
}

// Backup deletion stays off until the window is first shown, which also hands on the default
// folder Create read.
TEST_F(UpfoldMainTest, FirstShowingEnablesBackupDeletionAndHandsOnTheDefaultFolder) {
  registry.WriteString(kMachine, kHostKey, "DefaultRemotePath", "C:\\REMOTE\\");
  ScriptedUi ui;
  auto main = Make(ui, kGood);
  std::string handed = "<none>";
  main->hooks.deleteBackupsFolder = [&](const std::string& folder) { handed = folder; };
  ASSERT_TRUE(main->Create());
  EXPECT_FALSE(view.deleteBackups);
  main->Shown();
  EXPECT_TRUE(view.deleteBackups);
  EXPECT_EQ(handed, "C:\\REMOTE\\");
}

// With no host key, the read still succeeds, leaves the path empty and creates the key; a value
// written later is then picked up.
TEST_F(UpfoldMainTest, DefaultPathIsReadFromTheHostKeyWhichIsCreatedWhenMissing) {
  ScriptedUi ui;
  auto main = Make(ui, kGood);
  EXPECT_TRUE(main->GetDefaultPathFromReg());
  EXPECT_EQ(main->Values().DefaultRemotePath, "");
  EXPECT_TRUE(registry.KeyExists(kMachine, kHostKey));

  registry.WriteString(kMachine, kHostKey, "DefaultRemotePath", "C:\\REMOTE\\");
  EXPECT_TRUE(main->GetDefaultPathFromReg());
  EXPECT_EQ(main->Values().DefaultRemotePath, "C:\\REMOTE\\");
}

// With the registry file replaced by a folder, both calls return false with no message expected,
// the read leaves the path unchanged, and Close still closes the tables once.
TEST_F(UpfoldMainTest, RegistryFailuresAroundTheDefaultPathAreSilent) {
  // A registry "file" that is a folder can be neither read nor written.
  std::filesystem::remove(registryPath);
  std::filesystem::create_directory(registryPath);
  ScriptedUi ui;
  auto main = Make(ui, kGood);
  ASSERT_TRUE(main->Create());
  main->Values().DefaultRemotePath = "C:\\KEPT\\";
  EXPECT_FALSE(main->GetDefaultPathFromReg());
  EXPECT_EQ(main->Values().DefaultRemotePath, "C:\\KEPT\\");
  main->Values().LastRemoteDir = "C:\\NEW\\";
  EXPECT_FALSE(main->WriteDefaultPathToReg());
  int closes = 0;
  main->hooks.closeAllTables = [&] { ++closes; };
  main->Close();
  EXPECT_EQ(closes, 1);
}

// A dword value is a failure and leaves the path empty.
TEST_F(UpfoldMainTest, DefaultPathThatIsNotTextIsAFailure) {
  std::filesystem::remove(registryPath);
  dir.Write("registry.reg",
            "Windows Registry Editor Version 5.00\r\n\r\n"
            "[HKEY_LOCAL_MACHINE\\Software\\Verrin\\Marrowfield\\Host]\r\n"
            "\"DefaultRemotePath\"=dword:00000001\r\n");
  ScriptedUi ui;
  auto main = Make(ui, kGood);
  EXPECT_FALSE(main->GetDefaultPathFromReg());
  EXPECT_EQ(main->Values().DefaultRemotePath, "");
}

// Close writes LastRemoteDir only if it is not blank and differs, case-sensitively, from the path
// read at Create; the registry changes after Create, so a needless write would replace
// "C:\ELSEWHERE\".
TEST_F(UpfoldMainTest, ClosingStoresOnlyANewRemoteFolderAndThenClosesTheTables) {
  struct Case {
    const char* lastRemoteDir;
    bool stored;
  };
  const Case cases[] = {
      {"", false},         {"   ", false},         {"C:\\REMOTE\\", false},
      {"C:\\NEW\\", true}, {"c:\\remote\\", true},  // another spelling is stored as chosen
  };
  for (const Case& c : cases) {
    registry.WriteString(kMachine, kHostKey, "DefaultRemotePath", "C:\\REMOTE\\");
    ScriptedUi ui;
    auto main = Make(ui, kGood);
    ASSERT_TRUE(main->Create());
    // Changed behind the program's back, so that an unneeded write would show.
    registry.WriteString(kMachine, kHostKey, "DefaultRemotePath", "C:\\ELSEWHERE\\");
    main->Values().LastRemoteDir = c.lastRemoteDir;
    std::string storedWhenTablesClosed;
    // The hook records the stored value at the moment the tables close, proving the write comes
    // first.
    main->hooks.closeAllTables = [&] { storedWhenTablesClosed = StoredDefaultPath(); };
    main->Close();
    const std::string expected = c.stored ? c.lastRemoteDir : "C:\\ELSEWHERE\\";
    EXPECT_EQ(StoredDefaultPath(), expected) << "LastRemoteDir '" << c.lastRemoteDir << "'";
    EXPECT_EQ(storedWhenTablesClosed, expected) << "tables closed after the write";
  }
}

// Run with no handler does nothing; a handler may replace itself, so the first run adds 1 and
// installs the +10 one the second run uses, giving 11.
TEST_F(UpfoldMainTest, CommandsRunTheirHandlersAndSurviveAFailingOne) {
  ScriptedUi ui;
  auto main = Make(ui, kGood);
  main->Run(MainCommand::Merge);  // nothing connected yet: nothing happens

  int merges = 0;
  main->SetHandler(MainCommand::Merge, [&] {
    ++merges;
    main->SetHandler(MainCommand::Merge, [&] { merges += 10; });
  });
  main->Run(MainCommand::Merge);
  main->Run(MainCommand::Merge);
  EXPECT_EQ(merges, 11);

  main->SetHandler(MainCommand::ViewRemote, [&] {
    ui.HourglassCursor();
    throw std::runtime_error("disk gone");
  });
  // A throwing handler is caught by Run, which shows its text with the contact line and resets the
  // hourglass.
  ui.ExpectShow(MessageKind::Error,
                std::string("The command stopped unexpectedly:\rdisk gone") + kContactLine);
  main->Run(MainCommand::ViewRemote);
  EXPECT_FALSE(ui.hourglass);
}

// Without the fake reader, Create takes the data path from H_0 and the WSID from the host key, and
// stores the program folder under "HD"; activation then takes "01" from parameter four.
TEST_F(UpfoldMainTest, RealConfigurationReaderTakesTheProgramFolderAndDataPath) {
  registry.WriteString(kMachine, kHostKey, "WSID", "ZZ");
  ScriptedUi ui;
  UpfoldMain main(registry, ui, kGood);
  ASSERT_TRUE(main.Create());
  EXPECT_EQ(main.Values().DataPath, dataPath);
  EXPECT_EQ(main.Values().WSID, "ZZ");
  EXPECT_EQ(main.Values().PgmDir.substr(0, 3), "C:\\");
  EXPECT_EQ(registry.ReadString(kMachine, kHostKey, "HD"), main.Values().PgmDir);
  main.Activate();
  EXPECT_EQ(main.Values().WSID, "01");
}

// argv[0] is skipped, at most six parameters are kept and missing ones are empty; UTF-8 "é"
// becomes the single Windows-1252 byte.
TEST(StartParameters, TakesSixParametersAsWindows1252) {
  const char* argv[] = {"upfold", "250315", "G", "Caf\xc3\xa9", "01", "Y", "X", "extra"};
  EXPECT_EQ(StartParameters(8, argv), (Params{"250315", "G", "Caf\xe9", "01", "Y", "X"}));
  EXPECT_EQ(StartParameters(3, argv), (Params{"250315", "G", "", "", "", ""}));
  EXPECT_EQ(StartParameters(1, argv), Params{});
}

}  // namespace
}  // namespace upfold
