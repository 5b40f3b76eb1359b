// The workstation administration windows on the demo office, opened from the main window's
// menu and tool bar as the program wires them: the WSID lookups, the conflict-check
// permissions and the validation package, which zips the office's master files with the real
// pkzip25 of the program folder. Pictures of the three windows are kept in the build folder
// (artifacts/remote-wsid-lookups.png, remote-conflicts.png, copy-validation.png).

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sstream>

#include "admin/ui/WorkstationAdminDesk.h"
#include "app/AppContext.h"
#include "app/RegReader.h"
#include "import/VantroDM.h"
#include "platform/Clock.h"
#include "platform/DosFs.h"
#include "platform/Process.h"
#include "support/DemoOffice.h"
#include "support/TempDir.h"
#include "support/gui/MainWindowHarness.h"
#include "support/gui/ModalDialogs.h"

namespace upfold::test {
namespace {

namespace fs = std::filesystem;

// Output and exit status of a shell command.
std::pair<std::string, int> Shell(const std::string& command) {
  // Appending 2>&1 puts the command's error output into the returned text. A failed popen gives
  // -1, and so does a command that did not exit normally, for example one killed by a signal.
  std::string output;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return {"", -1};
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  const int status = ::pclose(pipe);
  return {output, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// Lets events run until the condition holds (at most five seconds).
bool WaitFor(const std::function<bool()>& condition) {
  // The event loop is run for at most 20 ms between checks; after 5000 ms without success, the
  // function returns false.
  QElapsedTimer timer;
  timer.start();
  while (!condition()) {
    if (timer.elapsed() > 5000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// The picture goes into artifacts under the folder named by UPFOLD_BINARY_DIR, and the .png suffix
// selects the image format.
void KeepPicture(QWidget* window, const char* name) {
  const fs::path folder = fs::path(std::getenv("UPFOLD_BINARY_DIR")) / "artifacts";
  fs::create_directories(folder);
  const fs::path picture = folder / name;
  EXPECT_TRUE(window->grab().save(QString::fromStdString(picture.string()))) << picture;
}

template <typename T>
T* In(QWidget* window, const char* name) {
  T* found = window->findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(found, nullptr) << name;
  return found;
}

// Only filled cells are kept, trimmed and in row order, so blank padding rows and missing items
// never show up in the comparisons.
std::vector<std::string> Column(QTableWidget* grid, int col) {
  std::vector<std::string> cells;
  for (int row = 0; row < grid->rowCount(); ++row) {
    const QTableWidgetItem* item = grid->item(row, col);
    if (item != nullptr && !item->text().trimmed().isEmpty())
      cells.push_back(item->text().trimmed().toStdString());
  }
  return cells;
}

// Every collaborator is optional so that SetUp can build them in dependency order after the
// harness is configured. TearDown destroys the desk first, while everything it refers to is still
// alive.
class WorkstationAdminTest : public ::testing::Test {
 protected:
  void SetUp() override {
    harness.emplace(std::array<std::string, 6>{"461211", "N", "Marrowfield", "01", "Y", ""}, false);
    MainWindowHarness& h = *harness;
    demo = h.dir / "demo";
    ASSERT_TRUE(InstallDemoOffice(demo, h.dir / "install.log"));
    // The harness's registry file is replaced by the demo office's before the main window reads
    // its configuration.
    fs::copy_file(demo / "registry.reg", h.registry.FilePath(),
                  fs::copy_options::overwrite_existing);
    // Configuration is read from the test registry with C:\MFW as the program folder.
    h.main.SetConfigurationReader(
        [&h](RunValues& values) { return RegReader(h.registry, h.ui, "C:\\MFW", values); });
    // Create must succeed before Values() and Formats() are taken for the context below.
    ASSERT_TRUE(h.main.Create());
    dosFs.emplace(&h.registry);
    // The context shares the harness's registry and scripted UI, so questions asked by the admin
    // windows go to h.ui's expectations.
    context.emplace(AppContext{h.registry, *dosFs, clock, h.ui, h.main.Values(), h.main.Formats()});
    dm.emplace(*context);
    launcher.emplace(*dosFs);
    // The archiver finds the drives in the test's registry.
    launcher->SetEnvironment("MARROWFIELD_REGISTRY", h.registry.FilePath());
    // The desk is built last, after the launcher has its environment, and takes the main window so
    // that its menu and tool bar can open the admin windows.
    desk.emplace(h.main, *context, *dm, *launcher, &h.window);
    h.window.show();
    QCoreApplication::processEvents();
  }

  void TearDown() override { desk.reset(); }

  fs::path Data(const char* name) const { return demo / "C/MFW/DATA" / name; }

  std::optional<MainWindowHarness> harness;
  fs::path demo;
  std::optional<DosFs> dosFs;
  SystemClock clock;
  std::optional<AppContext> context;
  std::optional<VantroDM> dm;
  std::optional<SystemProcessLauncher> launcher;
  std::optional<WorkstationAdminDesk> desk;
};

TEST_F(WorkstationAdminTest, LookupsListTheDemoWorkstationsAndSaveAnAddition) {
  MainWindowHarness& h = *harness;
  ModalScript script;
  script.Then([&](QWidget* window) {
    auto* grid = In<QTableWidget>(window, "StringGrid1");
    // The grid fills after the window opens, so the script waits for the first column to have
    // content.
    ASSERT_TRUE(WaitFor([&] { return !Column(grid, 0).empty(); }));
    EXPECT_EQ(window->windowTitle(), "  Marrowfield      Remote WSID Lookups");
    EXPECT_EQ(Column(grid, 0), (std::vector<std::string>{"12", "23", "34"}));
    EXPECT_EQ(Column(grid, 2),
              (std::vector<std::string>{"Beaumont,Daniel", "Kowal,Sofia", "All employees"}));
    EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), "Employee code");
    EXPECT_FALSE(In<QPushButton>(window, "SaveBB")->isEnabled());
    KeepPicture(window, "remote-wsid-lookups.png");

    // Adding opens Panel2. OK inserts "05" in sorted order ahead of the demo entries, which
    // enables Save; saving disables it again.
    In<QPushButton>(window, "AddBB")->click();
    EXPECT_TRUE(In<QWidget>(window, "Panel2")->isVisible());
    In<QLineEdit>(window, "WSIDEB")->setText("05");
    In<QPushButton>(window, "OKBB")->click();
    EXPECT_EQ(Column(grid, 0), (std::vector<std::string>{"05", "12", "23", "34"}));
    ASSERT_TRUE(In<QPushButton>(window, "SaveBB")->isEnabled());
    In<QPushButton>(window, "SaveBB")->click();
    EXPECT_FALSE(In<QPushButton>(window, "SaveBB")->isEnabled());
    In<QPushButton>(window, "ExitBB")->click();
  });
  h.Find<QAction>("RemoteWSIDlookups1")->trigger();
  EXPECT_EQ(script.Seen(), 1);
  // Each line of Remids is the two-character WSID followed by a four-character code field padded
  // with spaces, ended by CRLF; the new 05 has a blank code.
  EXPECT_EQ(ReadWholeFile(Data("Remids")), "05    \r\n12DBE \r\n23SKW \r\n34    \r\n");
  // Once the window has closed, the employee table is no longer open.
  EXPECT_FALSE(dm->EmpTB.Active());
}

TEST_F(WorkstationAdminTest, ConflictPermissionsKeepUnsavedChangesUntilTheyAreDropped) {
  MainWindowHarness& h = *harness;
  ModalScript script;
  script.Then([&](QWidget* window) {
    auto* grid = In<QTableWidget>(window, "StringGrid1");
    ASSERT_TRUE(WaitFor([&] { return !Column(grid, 0).empty(); }));
    EXPECT_EQ(window->windowTitle(), "Remote Conflicts Check Permissions");
    EXPECT_EQ(Column(grid, 0), (std::vector<std::string>{"12", "23"}));
    KeepPicture(window, "remote-conflicts.png");
    // Row 1 is selected when the list is read.
    h.ui.ExpectAsk(MessageKind::Question, "Are you sure you want to delete 12?", Answer::Yes);
    // Row 1 holds 12, so Delete asks about 12 and removes it from the grid.
    In<QPushButton>(window, "DeleteBB")->click();
    EXPECT_EQ(Column(grid, 0), (std::vector<std::string>{"23"}));
    // Leaving with the change asked about: No keeps the window and its change.
    h.ui.ExpectAsk(MessageKind::Question, "All changes will be ignored. Is this ok?", Answer::No);
    In<QPushButton>(window, "ExitBB")->click();
    // Answering No keeps the window open with the deletion still shown in the grid.
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(Column(grid, 0), (std::vector<std::string>{"23"}));
    h.ui.ExpectAsk(MessageKind::Question, "All changes will be ignored. Is this ok?", Answer::Yes);
    In<QPushButton>(window, "ExitBB")->click();
  });
  h.Find<QAction>("Remoteconflicts1")->trigger();
  EXPECT_EQ(script.Seen(), 1);
  // Answering Yes dropped the deletion, so the file still lists both 12 and 23.
  EXPECT_EQ(ReadWholeFile(Data("RmConIds")), "12\r\n23\r\n");
}

TEST_F(WorkstationAdminTest, CopyZipsTheDemoMasterFilesWithPkzip25) {
  MainWindowHarness& h = *harness;
  const fs::path archive = demo / "C/TRANSFER/Remmast.zip";
  ModalScript script;
  script.Then([&](QWidget* window) {
    EXPECT_EQ(window->windowTitle(), "Copy  validation files ");
    // The window opens on C:\TRANSFER as the target, with the data path taken from the office's
    // C:\MFW\DATA.
    EXPECT_EQ(In<QLabel>(window, "TargetPathL")->text(), "C:\\TRANSFER");
    EXPECT_EQ(In<QComboBox>(window, "DriveComboBox1")->currentText(), "C:");
    EXPECT_EQ(In<QLabel>(window, "Panel5")->text(), " Data path: C:\\MFW\\DATA");
    EXPECT_EQ(In<QLabel>(window, "Panel6")->text(), " Copy to: C:\\TRANSFER");
    KeepPicture(window, "copy-validation.png");
    h.ui.ExpectAsk(MessageKind::Information,
                   "If you are copying to a diskette that has a spanned file on it - you must "
                   "delete that file before proceeding.\r\rDo you wish to continue?",
                   Answer::Yes);
    In<QPushButton>(window, "OkBB")->click();
    EXPECT_FALSE(window->isVisible());  // closed once the archive was made
  });
  h.Find<QToolButton>("ZipValFilesSB")->click();
  EXPECT_EQ(script.Seen(), 1);
  ASSERT_TRUE(fs::exists(archive));

  // unzip -Z1 prints one name per line, and comparing them as a set ignores the order of entries
  // in the archive.
  const auto [listing, listed] = Shell("unzip -Z1 '" + archive.string() + "'");
  ASSERT_EQ(listed, 0) << listing;
  std::set<std::string> names;
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);) names.insert(line);
  EXPECT_EQ(names, (std::set<std::string>{"YEmpl.lf", "YEmrt.lf", "YGrate.lf", "YTable.lf",
                                          "FSplit.lf", "Sysop.lc", "YClient.lf", "YCase.lf"}));
  const auto [summary, summarised] = Shell("unzip -l '" + archive.string() + "'");
  EXPECT_EQ(summarised, 0);
  // The listing's footer counts the entries and should report 8 files, matching the names above.
  EXPECT_NE(summary.find("8 files"), std::string::npos) << summary;
  const auto [tested, testStatus] = Shell("unzip -t '" + archive.string() + "'");
  EXPECT_EQ(testStatus, 0) << tested;
  EXPECT_NE(tested.find("No errors detected"), std::string::npos) << tested;
  // The packed files are the data folder's, byte for byte.
  const auto [employees, extracted] = Shell(
      "unzip -p '" + archive.string() + "' YEmpl.lf | cmp - '" + Data("YEmpl.lf").string() + "'");
  // cmp exits with 0 only when the extracted YEmpl.lf and the one in the data folder are
  // identical.
  EXPECT_EQ(extracted, 0) << employees;
  // The chosen target folder is also stored in the registry as the master file backup path.
  EXPECT_EQ(h.registry.ReadString(Hive::LocalMachine, "\\Software\\Verrin\\Marrowfield\\Host",
                                  "MasterFileBackupPath"),
            std::optional<std::string>("C:\\TRANSFER"));
}

}  // namespace
}  // namespace upfold::test
