// The windows over the demo office with its data folder on a database drive, after its import:
// the reject-file window lists and deletes reject pairs there, the reject viewer chooses its file
// from the database folder, and the validation package starts on a folder drive.

#include <gtest/gtest.h>

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <cctype>
#include <optional>

#include "admin/CopyVal.h"
#include "admin/DelOldB.h"
#include "admin/ui/DelOldBF.h"
#include "app/AppContext.h"
#include "app/ui/QtUi.h"
#include "import/VantroDM.h"
#include "platform/Clock.h"
#include "platform/DosFs.h"
#include "platform/Process.h"
#include "platform/Registry.h"
#include "support/DemoOffice.h"
#include "support/TempDir.h"
#include "support/gui/ModalDialogs.h"
#include "viewers/BatchViewer.h"
#include "viewers/ViewerKind.h"

namespace upfold::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kData = "M:\\MFW\\DATA";

std::vector<std::string> Items(QListWidget* list) {
  std::vector<std::string> items;
  for (int i = 0; i < list->count(); ++i) items.push_back(list->item(i)->text().toStdString());
  return items;
}

// The demo office on a database of its own, imported by upfold-import: three reject pairs
// in M:\MFW\DATA.
class DatabaseOffice : public ::testing::Test {
 protected:
  void SetUp() override {
    // A database for each test: CTest may run two of them at once.
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const std::string database = FreshTestDatabase("upfold_gui_" + name);
    if (database.empty()) GTEST_SKIP() << "no test database: UPFOLD_TEST_DATABASE is not set";
    const fs::path demo = dir / "demo";
    const std::string log = dir / "log.txt";
    ASSERT_TRUE(InstallDemoOffice(demo, log, database));
    ASSERT_TRUE(RunDemoImport(demo, std::string("--date 461211 ") + kDemoBatches, log));
    registry.emplace(demo / "registry.reg");
    dosFs.emplace(&*registry);
    qtUi.emplace(&*registry);
    values.DataPath = kData;
    values.PgmDir = "C:\\MFW";
    values.WSID = "01";
    ctx.emplace(AppContext{*registry, *dosFs, clock, *qtUi, values, DateFormats{}});
  }

  TempDir dir;
  std::optional<Registry> registry;
  std::optional<DosFs> dosFs;
  std::optional<QtUi> qtUi;
  FakeClock clock;
  RunValues values;
  std::optional<AppContext> ctx;
};

TEST_F(DatabaseOffice, TheRejectWindowListsAndDeletesRejectPairs) {
  DelOldB flow(*ctx);
  flow.SetFolder(kData);
  DelOldBF window(flow, "DelOldBF", nullptr);
  window.show();
  for (int i = 0; i < 500 && !window.Listed(); ++i) QTest::qWait(5);
  ASSERT_TRUE(window.Listed());
  auto* list = window.findChild<QListWidget*>("ListBox1");
  std::vector<std::pair<std::string, std::string>> listed;
  for (const std::string& line : Items(list))
    listed.emplace_back(line.substr(0, 10), line.substr(line.find_last_of(' ') + 1));
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::pair<std::string, std::string>>{
                        {"TRIN12.R01", "2"}, {"TRIN23.R01", "2"}, {"TRIN34.R01", "15"}}));

  ModalScript script;
  QString said;
  script.Then([&](QWidget* box) {
    said = qobject_cast<QMessageBox*>(box)->text();
    ClickButton(qobject_cast<QMessageBox*>(box), "OK");
  });
  for (int i = 0; i < list->count(); ++i)
    list->item(i)->setSelected(list->item(i)->text().startsWith(QStringLiteral("TRIN12.R01")));
  window.findChild<QPushButton*>("DeleteBB")->click();
  EXPECT_EQ(said.toStdString(), "The selected file was successfully deleted.");
  EXPECT_FALSE(window.isVisible());
  EXPECT_FALSE(dosFs->Exists("M:\\MFW\\DATA\\TRIN12.R01"));
  EXPECT_FALSE(dosFs->Exists("M:\\MFW\\DATA\\DESC12.R01"));
  EXPECT_TRUE(dosFs->FileExists("M:\\MFW\\DATA\\TRIN23.R01"));
  EXPECT_TRUE(dosFs->FileExists("M:\\MFW\\DATA\\Desc23.R01"));
}

// Qt's dialog cannot show a database folder: the viewer's choice lists its files instead, and
// "Folders..." goes on to the host folders.
TEST_F(DatabaseOffice, TheRejectViewerChoosesFromTheDatabaseFolder) {
  VantroDM dm(*ctx);
  BatchViewer viewer(*ctx, dm, RejectViewerKind());
  ModalScript script;
  script.Then([](QWidget* dialog) {
    ASSERT_EQ(dialog->objectName(), QStringLiteral("DatabaseFileDialog"));
    dialog->findChild<QPushButton*>("FoldersPB")->click();
  });
  script.Then([](QWidget* dialog) {
    EXPECT_NE(qobject_cast<QFileDialog*>(dialog), nullptr);
    qobject_cast<QDialog*>(dialog)->reject();
  });
  EXPECT_EQ(viewer.FirstActivation(), ChooseResult::Unchanged);

  std::vector<std::string> offered;
  script.Then([&](QWidget* dialog) {
    auto* files = dialog->findChild<QListWidget*>("FileLB");
    offered = Items(files);
    files->findItems(QStringLiteral("TRIN34.R01"), Qt::MatchExactly).front()->setSelected(true);
    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open)->click();
  });
  ASSERT_EQ(viewer.Choose(), ChooseResult::Shown);
  EXPECT_EQ(offered, (std::vector<std::string>{"TRIN12.R01", "TRIN23.R01", "TRIN34.R01"}));
  EXPECT_EQ(viewer.Path(), "M:\\MFW\\DATA\\TRIN34.R01");
  ASSERT_NE(viewer.Rows(), nullptr);
  EXPECT_EQ(viewer.Rows()->Count(), 15u);
}

// The archive is carried away: its folder list starts on a folder drive, and the database
// drive is not offered.
TEST_F(DatabaseOffice, TheValidationPackageStartsOnAFolderDrive) {
  FakeProcessLauncher launcher;
  CopyVal dialog(*ctx, launcher);
  dialog.FormShow();
  EXPECT_EQ(dialog.Drive(), 'C');
  EXPECT_EQ(dialog.Directory().substr(0, 3), "C:\\");
  const std::vector<char> drives = dialog.Drives();
  EXPECT_EQ(std::count(drives.begin(), drives.end(), 'M'), 0);
}

}  // namespace
}  // namespace upfold::test
