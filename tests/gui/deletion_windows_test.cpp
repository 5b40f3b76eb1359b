// The two deletion windows: over the demo office after its import (the pictures are kept in
// the build folder as artifacts/delete-rejects-window.png and delete-backups-window.png), and
// the keys of a deletion: Enter on the question about unreadable files keeps them.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "admin/DelImpB.h"
#include "admin/DelOldB.h"
#include "admin/ui/DelOldBF.h"
#include "app/AppContext.h"
#include "app/ui/QtUi.h"
#include "platform/Clock.h"
#include "platform/DosFs.h"
#include "platform/Registry.h"
#include "support/DemoOffice.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"
#include "support/gui/ModalDialogs.h"

namespace upfold::test {
namespace {

namespace fs = std::filesystem;

// Shows the window and waits until its list is in place.
void ShowListed(DelOldBF& window) {
  window.show();
  for (int i = 0; i < 500 && !window.Listed(); ++i) QTest::qWait(5);
  ASSERT_TRUE(window.Listed());
}

std::vector<std::string> ListLines(DelOldBF& window) {
  std::vector<std::string> lines;
  auto* list = window.findChild<QListWidget*>("ListBox1");
  for (int i = 0; i < list->count(); ++i) lines.push_back(list->item(i)->text().toStdString());
  return lines;
}

void KeepPicture(QWidget& window, const char* name) {
  const fs::path picture = fs::path(std::getenv("UPFOLD_BINARY_DIR")) / "artifacts" / name;
  fs::create_directories(picture.parent_path());
  EXPECT_TRUE(window.grab().save(QString::fromStdString(picture.string())))
      << "could not write " << picture;
}

// The demo office as demo/install lays it out, imported by upfold-import as a nightly import
// would do it: reject files in the data folder and numbered backups in the remote folder.
class DemoAfterImport : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path demo = dir / "demo";
    const std::string log = dir / "log.txt";
    ASSERT_TRUE(InstallDemoOffice(demo, log));
    ASSERT_TRUE(RunDemoImport(demo, std::string("--date 461211 ") + kDemoBatches, log));
    registry.emplace(demo / "registry.reg");
    dosFs.emplace(&*registry);
    values.DataPath = "C:\\MFW\\DATA";
    ctx.emplace(AppContext{*registry, *dosFs, clock, ui, values, DateFormats{}});
  }

  TempDir dir;
  std::optional<Registry> registry;
  std::optional<DosFs> dosFs;
  FakeClock clock;
  ScriptedUi ui;
  RunValues values;
  std::optional<AppContext> ctx;
};

// The name and the count of each line; the dates follow the demo's own.
std::vector<std::pair<std::string, std::string>> NamesAndCounts(
    const std::vector<std::string>& lines) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const std::string& line : lines) {
    const std::size_t last = line.find_last_of(' ');
    out.emplace_back(line.substr(0, 10), line.substr(last + 1));
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST_F(DemoAfterImport, BothWindowsListWhatTheImportLeftBehind) {
  DelOldB rejects(*ctx);
  rejects.SetFolder("C:\\MFW\\DATA");
  DelOldBF rejectsWindow(rejects, "DelOldBF", nullptr);
  ShowListed(rejectsWindow);
  EXPECT_EQ(rejectsWindow.windowTitle().toStdString(), "Delete reject files...");
  EXPECT_EQ(rejectsWindow.findChild<QLabel*>("Heading2")->text().toStdString(),
            "Transaction Date Range");
  EXPECT_EQ(rejectsWindow.findChild<QComboBox*>("ComboBox1")->currentText().toStdString(), "Date");
  EXPECT_EQ(NamesAndCounts(ListLines(rejectsWindow)),
            (std::vector<std::pair<std::string, std::string>>{
                {"TRIN12.R01", "2"}, {"TRIN23.R01", "2"}, {"TRIN34.R01", "15"}}));
  KeepPicture(rejectsWindow, "delete-rejects-window.png");

  DelImpB backups(*ctx);
  backups.SetFolder("C:\\REMOTE");
  DelOldBF backupsWindow(backups, "DelImpBF", nullptr);
  ShowListed(backupsWindow);
  EXPECT_EQ(backupsWindow.windowTitle().toStdString(), "Delete Backups of Imported Remote Batches");
  EXPECT_EQ(backupsWindow.findChild<QLabel*>("Heading2")->text().toStdString(), "Date Range");
  EXPECT_EQ(NamesAndCounts(ListLines(backupsWindow)),
            (std::vector<std::pair<std::string, std::string>>{
                {"TRIN12.001", "18"}, {"TRIN23.001", "14"}, {"TRIN34.001", "24"}}));
  // The sort drop-down reorders the lines by workstation.
  backupsWindow.findChild<QComboBox*>("ComboBox1")->setCurrentIndex(1);
  const std::vector<std::string> byWsid = ListLines(backupsWindow);
  ASSERT_EQ(byWsid.size(), 3u);
  EXPECT_EQ(byWsid[0].substr(0, 10), "TRIN12.001");
  EXPECT_EQ(byWsid[2].substr(0, 10), "TRIN34.001");
  backupsWindow.findChild<QComboBox*>("ComboBox1")->setCurrentIndex(0);
  KeepPicture(backupsWindow, "delete-backups-window.png");
}

// Deleting through the window: the chosen lines go with the Delete button; a chosen file that
// could not be read asks first, with No as the default, so Enter keeps it.
TEST(DeletionWindow, EnterOnTheQuestionAboutAnUnreadableFileKeepsIt) {
  TempDir dir;
  fs::create_directories(dir / "c/MFW/DATA");
  Registry registry(dir / "registry.reg");
  registry.WriteString(Hive::LocalMachine,
                       "\\System\\CurrentControlSet\\Control\\Session Manager\\DOS Devices",
                       "C:", dir / "c");
  DosFs dosFs(&registry);
  FakeClock clock;
  QtUi qtUi(&registry);
  RunValues values;
  AppContext ctx{registry, dosFs, clock, qtUi, values, DateFormats{}};
  std::ofstream(dir / "c/MFW/DATA/TRIN01.R01") << "not a data file";
  std::ofstream(dir / "c/MFW/DATA/Desc01.R01") << "nor this";

  DelOldB flow(ctx);
  flow.SetFolder("C:\\MFW\\DATA");
  DelOldBF window(flow, "DelOldBF", nullptr);
  ModalScript script;
  QString warning;
  script.Then([&](QWidget* box) {
    warning = qobject_cast<QMessageBox*>(box)->text();
    ClickButton(qobject_cast<QMessageBox*>(box), "OK");
  });
  ShowListed(window);
  EXPECT_TRUE(warning.contains(QStringLiteral("TRIN01.R01"))) << warning.toStdString();
  ASSERT_EQ(ListLines(window), std::vector<std::string>{"TRIN01.R01     ** could not be read **"});

  bool noIsDefault = false;
  script.Then([&](QWidget* widget) {
    auto* box = qobject_cast<QMessageBox*>(widget);
    noIsDefault = box->defaultButton() == box->button(QMessageBox::No);
    QTest::keyClick(box, Qt::Key_Return);
  });
  window.findChild<QListWidget*>("ListBox1")->item(0)->setSelected(true);
  window.findChild<QPushButton*>("DeleteBB")->click();
  EXPECT_TRUE(noIsDefault);
  EXPECT_TRUE(fs::exists(dir / "c/MFW/DATA/TRIN01.R01"));
  EXPECT_TRUE(fs::exists(dir / "c/MFW/DATA/Desc01.R01"));
  EXPECT_TRUE(window.isVisible());

  // Yes deletes the pair and closes the window.
  script.Then([](QWidget* box) { ClickButton(qobject_cast<QMessageBox*>(box), "Yes"); });
  script.Then([](QWidget* box) { ClickButton(qobject_cast<QMessageBox*>(box), "OK"); });
  window.findChild<QPushButton*>("DeleteBB")->click();
  EXPECT_FALSE(fs::exists(dir / "c/MFW/DATA/TRIN01.R01"));
  EXPECT_FALSE(fs::exists(dir / "c/MFW/DATA/Desc01.R01"));
  EXPECT_FALSE(window.isVisible());
}

}  // namespace
}  // namespace upfold::test
