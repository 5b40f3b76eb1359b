// The "Import history" window over the demo office after a check and an import (the picture is
// kept in the build folder as artifacts/import-history-window.png).

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/AppContext.h"
#include "import/ui/HistoryF.h"
#include "platform/Clock.h"
#include "platform/DosFs.h"
#include "platform/Registry.h"
#include "support/DemoOffice.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"

namespace upfold::test {
namespace {

namespace fs = std::filesystem;

// The demo office is imported twice on the same date, first with --check and then for real, so the
// history holds run 1 (a check) and run 2 (an import), each with three batches.
TEST(HistoryWindow, ListsEveryBatchOfTheDemoOfficesRuns) {
  TempDir dir;
  const fs::path demo = dir / "demo";
  const std::string log = dir / "log.txt";
  ASSERT_TRUE(InstallDemoOffice(demo, log));
  for (const char* mode : {"--check ", ""})
    ASSERT_TRUE(RunDemoImport(demo, std::string("--date 461211 ") + mode + kDemoBatches, log));

  // The window reads the demo's own registry, and the ScriptedUi answers its messages, so no real
  // message box opens.
  Registry registry(demo / "registry.reg");
  DosFs dosFs(&registry);
  FakeClock clock;
  ScriptedUi ui;
  RunValues values;
  values.DataPath = "C:\\MFW\\DATA";
  AppContext ctx{registry, dosFs, clock, ui, values, DateFormats{}};

  HistoryF window(ctx);
  window.show();
  EXPECT_EQ(window.windowTitle().toStdString(), "Import history");
  auto* grid = window.findChild<QTableWidget*>("HistorySG");
  ASSERT_NE(grid, nullptr);
  std::vector<std::string> headings;
  for (int c = 0; c < grid->columnCount(); ++c)
    headings.push_back(grid->horizontalHeaderItem(c)->text().toStdString());
  EXPECT_EQ(headings, (std::vector<std::string>{"Run", "Kind", "Time", "Batch", "In file", "Posted",
                                                "Rejected", "Outcome"}));
  // Rows 0 to 2 belong to check run 1 and rows 3 to 5 to import run 2, and within each run the
  // batches repeat in the order of the batches array, so row r shows batches[r % 3].
  ASSERT_EQ(grid->rowCount(), 6);
  const auto cell = [grid](int r, int c) { return grid->item(r, c)->text().toStdString(); };
  const char* batches[] = {"C:\\REMOTE\\TRIN12.RME", "C:\\REMOTE\\TRIN23.RME",
                           "C:\\REMOTE\\TRIN34.RME"};
  for (int r = 0; r < 6; ++r) {
    EXPECT_EQ(cell(r, 0), r < 3 ? "1" : "2");
    EXPECT_EQ(cell(r, 1), r < 3 ? "check" : "import");
    EXPECT_EQ(cell(r, 3), batches[r % 3]);
    EXPECT_EQ(cell(r, 7), "done");
  }
  // Row 5 is TRIN34 in run 2: 24 records in the file, of which 9 were posted and 15 rejected, the
  // same counts the undo question lists.
  EXPECT_EQ(cell(5, 4) + "/" + cell(5, 5) + "/" + cell(5, 6), "24/9/15");

  // "Undo import" takes back the selected row's run, after its confirmation.
  auto* undo = window.findChild<QPushButton*>("UndoBB");
  ASSERT_NE(undo, nullptr);
  // Undo is only offered for a row whose run imported something, so it stays off on row 0 and
  // turns on for row 4.
  grid->selectRow(0);
  EXPECT_FALSE(undo->isEnabled()) << "a check imported nothing to undo";
  grid->selectRow(4);
  ASSERT_TRUE(undo->isEnabled());
  // The question quotes the selected row's time from column 2 and joins its parts with \r, and Yes
  // must be answered against a No default.
  ui.ExpectAsk(MessageKind::Question,
               "Undo run 2 of " + cell(4, 2) +
                   "?\r\rC:\\REMOTE\\TRIN12.RME: 16 posted, 2 rejected\r"
                   "C:\\REMOTE\\TRIN23.RME: 12 posted, 2 rejected\r"
                   "C:\\REMOTE\\TRIN34.RME: 9 posted, 15 rejected\r\rIts transactions are taken "
                   "out of the host batch C:\\MFW\\DATA\\Trin01.s, its reject files are deleted "
                   "and its batches get their original names back.",
               Answer::Yes, Buttons::YesNoDefaultNo);
  ui.ExpectShow(MessageKind::Information, "Run 2 has been undone.");
  QTest::mouseClick(undo, Qt::LeftButton);
  EXPECT_TRUE(ui.Done());
  // The undo adds three rows, and the last one records what it took back.
  ASSERT_EQ(grid->rowCount(), 9);
  EXPECT_EQ(cell(8, 1), "undo");
  EXPECT_EQ(cell(8, 7), "undone run 2");
  // The backup TRIN34.001 has its .RME name back.
  EXPECT_TRUE(fs::exists(demo / "C/REMOTE/TRIN34.RME"));
  EXPECT_FALSE(fs::exists(demo / "C/REMOTE/TRIN34.001"));

  // Pending paint events get a turn before the window is grabbed.
  QTest::qWait(20);
  const fs::path picture =
      fs::path(std::getenv("UPFOLD_BINARY_DIR")) / "artifacts" / "import-history-window.png";
  fs::create_directories(picture.parent_path());
  EXPECT_TRUE(window.grab().save(QString::fromStdString(picture.string())))
      << "could not write " << picture;
}

}  // namespace
}  // namespace upfold::test
