// The two batch viewers on the demo office: a remote batch before its import, and the reject
// file the import of the family team's batch leaves. Their pictures are kept in the build
// folder (artifacts/remote-viewer.png and artifacts/reject-viewer.png) for a person to look at.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QTableView>
#include <cstdlib>
#include <filesystem>

#include "app/AppContext.h"
#include "import/VantroDM.h"
#include "platform/Clock.h"
#include "platform/DosFs.h"
#include "platform/Registry.h"
#include "support/DemoOffice.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"
#include "viewers/ui/BatchViewF.h"

namespace upfold::test {
namespace {

namespace fs = std::filesystem;

class BatchViewersDemoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    build = std::getenv("UPFOLD_BINARY_DIR");
    const std::string office = dir / "demo";
    const std::string log = dir / "log.txt";
    ASSERT_TRUE(InstallDemoOffice(office, log));
    ASSERT_TRUE(RunDemoImport(office, "--date 461211 'C:\\REMOTE\\TRIN34.RME'", log));
    registry.emplace(office + "/registry.reg");
    dosFs.emplace(&*registry);
    values.DataPath = "C:\\MFW\\DATA";
    ctx.emplace(AppContext{*registry, *dosFs, clock, ui, values, {}});
    dm.emplace(*ctx);
  }

  void Show(BatchViewF& window) {
    window.show();
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&window, &activate);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
  }

  void Keep(QWidget& window, const char* name) {
    const fs::path picture = fs::path(build) / "artifacts" / name;
    fs::create_directories(picture.parent_path());
    EXPECT_TRUE(window.grab().save(QString::fromStdString(picture.string()))) << picture;
  }

  TempDir dir;
  std::string build;
  std::optional<Registry> registry;
  std::optional<DosFs> dosFs;
  FakeClock clock;
  ScriptedUi ui;
  RunValues values;
  std::optional<AppContext> ctx;
  std::optional<VantroDM> dm;
};

TEST_F(BatchViewersDemoTest, RemoteBatchAndRejectFileOfTheDemoOffice) {
  {
    ViewRemF window(*ctx, *dm, "C:\\REMOTE");
    ui.ExpectOpenFiles({"C:\\REMOTE\\TRIN12.RME"});
    Show(window);
    EXPECT_EQ(window.findChild<QLabel*>("Panel3")->text(), "18 records ");
    Keep(window, "remote-viewer.png");
  }
  ViewRejF window(*ctx, *dm);
  ui.ExpectOpenFiles({"C:\\MFW\\DATA\\TRIN34.R01"});
  Show(window);
  auto* grid = window.findChild<QTableView*>("ViewRejDBG");
  ASSERT_EQ(grid->model()->rowCount(), 15);
  // The payment to the dummy case, with its reason.
  int payment = -1;
  for (int row = 0; row < 15; ++row)
    if (grid->model()->index(row, 0).data().toString() == "JDGROUP") payment = row;
  ASSERT_GE(payment, 0);
  grid->setCurrentIndex(grid->model()->index(payment, 0));
  EXPECT_EQ(window.findChild<QLabel*>("Panel5")->text(), "Error: pymt to Dummy case");
  Keep(window, "reject-viewer.png");
}

}  // namespace
}  // namespace upfold::test
