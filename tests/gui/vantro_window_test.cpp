// The results window's layout as the run drives it: designed layout, the shrinking without
// budget warnings, and the placing of one or both warning grids.

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QTest>
#include <filesystem>
#include <numeric>

#include "app/AppContext.h"
#include "app/HostRegistry.h"
#include "import/VantroDM.h"
#include "import/ui/VantroF.h"
#include "platform/Clock.h"
#include "platform/DosFs.h"
#include "platform/Registry.h"
#include "platform/printers/RecordingPrinters.h"
#include "print/PrintChoices.h"
#include "print/PrintChoicesAsker.h"
#include "print/PrinterList.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"

namespace upfold::test {
namespace {

// Answers every request for print choices by returning false and leaves the choices untouched, so
// the window is never handed print settings during these tests.
class NoChoices final : public PrintChoicesAsker {
 public:
  bool Ask(int, PrintChoices&) override { return false; }
};

// Members are built in declaration order, and that order is needed: ctx binds registry, fs, clock,
// ui and values, which must already exist, and window comes last because it takes ctx, dm and the
// four print pieces.
class VantroWindowTest : public ::testing::Test {
 protected:
  // A missing child records a non-fatal failure that names it, and the null pointer is still
  // returned to the caller.
  template <typename T>
  T* Find(const char* name) {
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  QTableWidget* Grid(const char* name) { return Find<QTableWidget>(name); }
  int Centre() const { return window.width() / 2; }

  TempDir dir;
  Registry registry{dir / "registry.reg"};
  DosFs fs{&registry};
  FakeClock clock;
  ScriptedUi ui;
  RunValues values;
  AppContext ctx{registry, fs, clock, ui, values, {}};
  VantroDM dm{ctx};
  RecordingPrinters printers{{}};
  PrinterList printerList;
  PrintChoices choices;
  NoChoices asker;
  VantroF window{ctx, dm, ReportDevices{choices, asker, printerList, printers}};
};

TEST_F(VantroWindowTest, ACheckSaysSoInTheCaption) {
  ImportRequest request;
  request.checkOnly = true;
  window.SetRequest(request);
  EXPECT_EQ(window.windowTitle(),
            QStringLiteral("Marrowfield  Remote Import Processing (check only)"));
  window.SetRequest(ImportRequest{});
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Marrowfield  Remote Import Processing "));
}

// Before any run, the OK button and the whole warning area (Shape1, both warning labels and both
// warning grids) start hidden, while the grids already carry their designed column widths.
TEST_F(VantroWindowTest, DesignedLayoutBeforeTheRun) {
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Marrowfield  Remote Import Processing "));
  EXPECT_TRUE(Find<QPushButton>("OKBB")->isHidden());
  for (const char* hidden :
       {"Shape1", "LabelPhaseBudget", "BudgetPhaseSG", "LabelCaseBudget", "CaseBudgetSG"})
    EXPECT_TRUE(Find<QWidget>(hidden)->isHidden()) << hidden;

  struct GridCase {
    const char* name;
    std::vector<int> widths;
  };
  // The expected widths come from the window's own width tables, so this checks that each grid
  // applies its table rather than checking fixed numbers.
  const GridCase grids[] = {
      {"FileSG", {VantroF::kFileWidths.begin(), VantroF::kFileWidths.end()}},
      {"BudgetPhaseSG", {VantroF::kPhaseWidths.begin(), VantroF::kPhaseWidths.end()}},
      {"CaseBudgetSG", {VantroF::kCaseWidths.begin(), VantroF::kCaseWidths.end()}},
  };
  for (const GridCase& g : grids) {
    QTableWidget* grid = Grid(g.name);
    for (int col = 0; col < static_cast<int>(g.widths.size()); ++col)
      EXPECT_EQ(grid->columnWidth(col), g.widths[col]) << g.name << " " << col;
    // Each grid is 25 pixels wider than the sum of its columns; FileSG is 716 wide, so its column
    // widths add up to 691.
    EXPECT_EQ(grid->width(), std::accumulate(g.widths.begin(), g.widths.end(), 0) + 25) << g.name;
    // Centring uses integer division: in an 800-pixel window, FileSG at 716 wide would sit at x
    // 42.
    EXPECT_EQ(grid->x(), (window.width() - grid->width()) / 2) << g.name;
  }
  EXPECT_EQ(Grid("FileSG")->width(), 716);
  const QRect file = Grid("FileSG")->geometry();
  const QRect label = Find<QLabel>("Label2")->geometry();
  EXPECT_EQ(label.x(), file.x());
  EXPECT_EQ(label.width(), file.width());
  // The results label lies wholly above the file grid, and has the same x and width as the grid.
  EXPECT_LT(label.bottom(), file.top());
  EXPECT_EQ(Find<QLabel>("Label2")->text(), QStringLiteral("Import Processing Results"));
  EXPECT_EQ(Find<QWidget>("Shape1")->width(), window.width() - 2);
  EXPECT_EQ(Find<QWidget>("Shape2")->width(), Find<QWidget>("Shape1")->width());
  const QPushButton* ok = Find<QPushButton>("OKBB");
  EXPECT_EQ(ok->x(), (window.width() - ok->width()) / 2);
}

// File cells are addressed as (column, row), with row 0 being the heading row. SetFileRowCount(3)
// therefore gives the table only 2 rows. (0,0) becomes the header of column 0, (3,1) lands in
// table row 0, and the second write to (2,2) replaces the first. A cell never written, such as
// (4,2), reads back as an empty string.
TEST_F(VantroWindowTest, GridCellsCountTheHeadingRow) {
  window.SetFileRowCount(3);
  window.SetFileCell(0, 0, "Remote file name");
  window.SetFileCell(0, 2, "C:\\REMOTE\\TRIN23.RME");
  window.SetFileCell(3, 1, "No Reject File");
  window.SetFileCell(2, 2, "7");
  window.SetFileCell(2, 2, "8");
  EXPECT_EQ(window.FileRowCount(), 3);
  EXPECT_EQ(Grid("FileSG")->rowCount(), 2);
  EXPECT_EQ(Grid("FileSG")->horizontalHeaderItem(0)->text(), QStringLiteral("Remote file name"));
  EXPECT_EQ(window.FileCell(0, 0), "Remote file name");
  EXPECT_EQ(window.FileCell(0, 2), "C:\\REMOTE\\TRIN23.RME");
  EXPECT_EQ(window.FileCell(3, 1), "No Reject File");
  EXPECT_EQ(window.FileCell(2, 2), "8");
  EXPECT_EQ(window.FileCell(4, 2), "");
  // A Windows-1252 name reaches the grid as its character and comes back as its byte.
  window.SetFileCell(4, 1, "C:\\REMOTE\\CAF\xC9.001");
  // File row 1 is table row 0, so cell (4,1) is item(0, 4).
  EXPECT_EQ(Grid("FileSG")->item(0, 4)->text(), QString::fromUtf8("C:\\REMOTE\\CAF\xC3\x89.001"));
  EXPECT_EQ(window.FileCell(4, 1), "C:\\REMOTE\\CAF\xC9.001");
}

// ShowOK reveals OK and hides Shape1. It moves Shape2 up into Shape1's place and puts OK 8 pixels
// below it, so the window shrinks below its designed height while still covering the button.
TEST_F(VantroWindowTest, WithoutWarningsTheWindowEndsUnderTheResults) {
  const int designed = window.height();
  window.ShowOK();
  const QWidget* shape1 = Find<QWidget>("Shape1");
  const QWidget* shape2 = Find<QWidget>("Shape2");
  const QPushButton* ok = Find<QPushButton>("OKBB");
  EXPECT_FALSE(ok->isHidden());
  EXPECT_TRUE(shape1->isHidden());
  EXPECT_EQ(shape2->y(), shape1->y());
  EXPECT_EQ(ok->y(), shape2->y() + 8);
  EXPECT_GT(window.height(), ok->geometry().bottom());
  EXPECT_LT(window.height(), designed);
}

TEST_F(VantroWindowTest, WarningGridsAreCentredAloneAndSideBySideTogether) {
  struct Case {
    bool phase, cases;
  };
  // Each combination gets a fresh window, so the layout left by one case cannot carry over into
  // the next.
  for (const Case c : {Case{true, false}, Case{false, true}, Case{true, true}}) {
    SCOPED_TRACE(testing::Message() << "phase " << c.phase << ", case " << c.cases);
    VantroF w(ctx, dm, ReportDevices{choices, asker, printerList, printers});
    // The height right after ShowOK, with no warnings yet, is the baseline that adding warnings
    // must grow past.
    const int shrunk = [&] {
      w.ShowOK();
      return w.height();
    }();
    if (c.phase) {
      // Each AddPhaseWarning adds one five-cell data row; the two calls give the two rows asserted
      // further down.
      w.AddPhaseWarning({"HARWOOD", "      1", "CT", "10 hrs", "9.00 hrs"});
      w.AddPhaseWarning({"ORCHARD", "      1", "DR", "20 hrs", "18.00 hrs"});
    }
    if (c.cases) w.AddCaseWarning({"QUINCEY", "      2", "$3000.00", "$2705.00"});

    auto* phase = w.findChild<QTableWidget*>("BudgetPhaseSG");
    auto* cases = w.findChild<QTableWidget*>("CaseBudgetSG");
    auto* phaseLabel = w.findChild<QLabel*>("LabelPhaseBudget");
    auto* caseLabel = w.findChild<QLabel*>("LabelCaseBudget");
    EXPECT_EQ(phase->isHidden(), !c.phase);
    EXPECT_EQ(phaseLabel->isHidden(), !c.phase);
    EXPECT_EQ(cases->isHidden(), !c.cases);
    EXPECT_EQ(caseLabel->isHidden(), !c.cases);
    EXPECT_FALSE(w.findChild<QWidget*>("Shape1")->isHidden());
    EXPECT_GT(w.height(), shrunk);

    const int centre = w.width() / 2;
    // Side by side, the grids leave a 20-pixel gap around the centre. With centre 400, the phase
    // grid's inclusive right() is 389, so right()+1 is 390 = 400-10, and the case grid starts at
    // 410.
    if (c.phase && c.cases) {
      EXPECT_EQ(phase->geometry().right() + 1, centre - 10);
      EXPECT_EQ(cases->x(), centre + 10);
    } else {
      QTableWidget* shownGrid = c.phase ? phase : cases;
      EXPECT_EQ(shownGrid->x(), (w.width() - shownGrid->width()) / 2);
    }
    // The label checks also run for the hidden pair, so a hidden label keeps following its grid's
    // geometry too.
    for (auto [grid, label] : {std::pair{phase, phaseLabel}, std::pair{cases, caseLabel}}) {
      EXPECT_EQ(label->x(), grid->x());
      EXPECT_EQ(label->width(), grid->width());
      EXPECT_LT(label->geometry().bottom(), grid->y());
    }
    const QWidget* shape2 = w.findChild<QWidget*>("Shape2");
    // Shape2 goes below the lower of the two grids, counting a hidden one as well.
    EXPECT_GT(shape2->y(), std::max(phase->geometry().bottom(), cases->geometry().bottom()));
    EXPECT_EQ(w.findChild<QPushButton*>("OKBB")->y(), shape2->y() + 8);

    if (c.phase) {
      ASSERT_EQ(phase->rowCount(), 2);
      // The warning rows carry only data, so the "Current" and "Budget" headings come from the
      // window itself. item(1, 3) is the fourth value of the second warning.
      EXPECT_EQ(phase->horizontalHeaderItem(4)->text(), QStringLiteral("Current"));
      EXPECT_EQ(phase->item(1, 3)->text(), QStringLiteral("20 hrs"));
    }
    if (c.cases) {
      ASSERT_EQ(cases->rowCount(), 1);
      EXPECT_EQ(cases->horizontalHeaderItem(2)->text(), QStringLiteral("Budget"));
      EXPECT_EQ(cases->item(0, 0)->text(), QStringLiteral("QUINCEY"));
    }
  }
}

// Every heading of the three grids, in the header's font and with the style's margin on either
// side, within its column at the designed widths.
TEST_F(VantroWindowTest, EveryHeadingFitsItsColumn) {
  // A row count of 1 leaves only the heading row, so the five headings are written into the header
  // items.
  window.SetFileRowCount(1);
  for (int col = 0; col < 5; ++col) window.SetFileCell(col, 0, kFileSGHeadings[col]);
  window.AddPhaseWarning({"HARWOOD", "      1", "CT", "10 hrs", "9.00 hrs"});
  window.AddCaseWarning({"QUINCEY", "      2", "$3000.00", "$2705.00"});
  for (const char* name : {"FileSG", "BudgetPhaseSG", "CaseBudgetSG"}) {
    QTableWidget* grid = Grid(name);
    const QHeaderView* header = grid->horizontalHeader();
    // PM_HeaderMargin is the margin on one side, so it is doubled to cover both sides of the
    // heading text.
    const int padding = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    for (int col = 0; col < grid->columnCount(); ++col) {
      const QString heading = grid->horizontalHeaderItem(col)->text();
      ASSERT_FALSE(heading.isEmpty()) << name << " " << col;
      EXPECT_LE(header->fontMetrics().horizontalAdvance(heading) + padding, grid->columnWidth(col))
          << name << ": \"" << heading.toStdString() << "\" in " << header->font().pointSizeF()
          << " pt";
    }
  }
}

// A tooltip is set only when the cell's text is wider than its column: the long path gets one,
// "12" does not. Rewriting a cell re-evaluates this.
TEST_F(VantroWindowTest, ACellTooNarrowForItsTextShowsItAsItsTooltip) {
  const std::string longPath = "C:\\MARROWFIELD\\REMOTE\\WORKSTATIONS\\EAST WING\\TRIN23.001";
  window.SetFileRowCount(2);
  window.SetFileCell(4, 1, longPath);
  window.SetFileCell(1, 1, "12");
  // "10000000000.00 hrs" in column 3 is too wide for that column, while "HARWOOD" in column 0
  // fits.
  window.AddPhaseWarning({"HARWOOD", "      1", "CT", "10000000000.00 hrs", "9.00 hrs"});
  EXPECT_EQ(Grid("FileSG")->item(0, 4)->toolTip(), QString::fromStdString(longPath));
  EXPECT_EQ(Grid("FileSG")->item(0, 1)->toolTip(), QString());
  EXPECT_EQ(Grid("BudgetPhaseSG")->item(0, 3)->toolTip(), QStringLiteral("10000000000.00 hrs"));
  EXPECT_EQ(Grid("BudgetPhaseSG")->item(0, 0)->toolTip(), QString());
  // A shorter text in the same cell takes the tooltip away.
  window.SetFileCell(4, 1, "Not renamed");
  EXPECT_EQ(Grid("FileSG")->item(0, 4)->toolTip(), QString());
}

// A run that stops before it writes the headings (here: the host batch is missing) leaves the
// heading row empty, never the header's own column numbers.
TEST_F(VantroWindowTest, HeadingsStayEmptyWhenTheRunStopsBeforeWritingThem) {
  // The C: drive is mapped through the registry's DOS Devices key onto the temporary folder, so
  // C:\MFW\DATA resolves inside it.
  std::filesystem::create_directories(dir / "c/MFW/DATA");
  registry.WriteString(Hive::LocalMachine,
                       "System\\CurrentControlSet\\Control\\Session Manager\\DOS Devices",
                       "C:", dir / "c");
  fs = DosFs(&registry);  // the drive mapping just written: C: is the test's own folder
  // The host key exists, but no batch file is created in the data folder, so the run stops at the
  // missing-file error.
  registry.CreateKey(Hive::LocalMachine, kHostKey);
  values.DataPath = "C:\\MFW\\DATA";
  values.PgmDir = "C:\\MFW";
  values.WSID = "01";
  ImportRequest request;
  request.selectedRemoteFiles = {"C:\\REMOTE\\TRIN12.RME  1 recs"};
  request.remoteFiles = {"C:\\REMOTE\\TRIN12.RME"};
  window.SetRequest(request);
  // Both messages are queued before show(), so they are already expected when the run reports.
  // Within each message, \r\r separates the paragraphs.
  ui.ExpectShow(MessageKind::Error,
                std::string("The file C:\\MFW\\DATA\\Trin01.s is missing.\r\rRemote processing "
                            "can't be run without this file.") +
                    kContactLine);
  ui.ExpectShow(MessageKind::Information, "Warning!\r\rVantro is done - there have been errors.");
  window.show();
  window.activateWindow();
  // qWaitFor keeps the event loop turning until the run reports that it has finished, and fails if
  // that takes too long.
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.RunFinished(); }));

  for (const char* name : {"FileSG", "BudgetPhaseSG", "CaseBudgetSG"}) {
    const QTableWidget* grid = Grid(name);
    // A header with no item falls back to Qt's column numbers, so an empty string here means the
    // window installed empty heading items.
    for (int col = 0; col < grid->columnCount(); ++col)
      EXPECT_EQ(grid->model()->headerData(col, Qt::Horizontal).toString(), QString())
          << name << " " << col;
  }
  for (int col = 0; col < 5; ++col) EXPECT_EQ(window.FileCell(col, 0), "") << col;
  window.close();
}

}  // namespace
}  // namespace upfold::test
