// The batch viewers' windows over small files: the choice on first activation, the refused
// names and failed openings with their messages, the grid and its titles, the navigator, and
// the reject viewer's reasons panel and deletion.

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "platform/Clock.h"
#include "platform/DosFs.h"
#include "support/gui/MainWindowHarness.h"
#include "support/gui/ModalDialogs.h"
#include "viewers/ViewerFixture.h"
#include "viewers/ui/BatchViewF.h"
#include "viewers/ui/ViewerDesk.h"

namespace upfold::test {
namespace {

// MakeBatch, Txn, ctx, dm and ui come from ViewerFixture.
class BatchViewersTest : public ViewerFixture {
 protected:
  // Shows the window and lets its first activation run (the file dialog is scripted).
  template <typename Window>
  void Show(Window& window) {
    window.show();
    window.activateWindow();
    // The activation event is sent directly, so the first-activation file choice runs even if the
    // window system never activates the window. Events are processed twice so work posted during
    // that handling also runs.
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&window, &activate);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
  }
  template <typename T>
  static T* Find(QWidget& window, const QString& name) {
    // A missing child is recorded as a failure naming it.
    T* found = window.findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name.toStdString();
    return found;
  }
  static QString Text(QWidget& window, const char* label) {
    return Find<QLabel>(window, label)->text();
  }
  static QString Cell(QTableView* grid, int row, int col) {
    return grid->model()->index(row, col).data().toString();
  }
  static QStringList Column(QTableView* grid, int col) {
    QStringList cells;
    for (int row = 0; row < grid->model()->rowCount(); ++row) cells << Cell(grid, row, col);
    return cells;
  }
  // Emits sectionClicked for the column whose header text matches, as a mouse click would.
  static void ClickTitle(QTableView* grid, const QString& title) {
    QHeaderView* header = grid->horizontalHeader();
    for (int col = 0; col < grid->model()->columnCount(); ++col)
      if (grid->model()->headerData(col, Qt::Horizontal).toString() == title) {
        emit header->sectionClicked(col);
        return;
      }
    ADD_FAILURE() << "no title " << title.toStdString();
  }
};

TEST_F(BatchViewersTest, RemoteViewerNamesMessagesAndTitles) {
  // TRIN03 is made with `false`; its description file is reported missing below. TRIN01.RMEX holds
  // a single record, X.
  MakeBatch("TRIN01.RME",
            {Txn().Client("B").Emp("ZZ").Hours(3), Txn().Client("A").Emp("MM").Hours(1),
             Txn().Client("C").Emp("AA").Hours(2)});
  MakeBatch("TRIN02.RME", {});
  MakeBatch("TRIN03.RME", {{}}, false);
  MakeBatch("TRIN01.RMEX", {Txn().Client("X")});
  ViewRemF window(ctx, dm, "C:\\REMOTE");
  auto* grid = Find<QTableView>(window, "ViewRemDBG");
  // Before a file is shown, the title has doubled spaces; with a file, single spaces and the
  // upper-case path.
  EXPECT_EQ(window.windowTitle(), "Import  Marrowfield Remote  -  Remote batch");
  const QStringList titles = {"Client", "Suffix", "Type",  "Date",  "HNDR", "Grp", "A Emp",
                              "A Hrs",  "A $",    "B Emp", "B Hrs", "B $",  "Desc"};
  for (int col = 0; col < titles.size(); ++col)
    EXPECT_EQ(grid->model()->headerData(col, Qt::Horizontal).toString(), titles[col]);

  // The name is chosen in lower case; the title and panel show it in upper case.
  ui.ExpectOpenFiles({"C:\\MFW\\DATA\\trin01.rme"});
  Show(window);
  ASSERT_TRUE(grid->isVisibleTo(&window));
  EXPECT_EQ(window.windowTitle(),
            "Import Marrowfield Remote - Remote batch  C:\\MFW\\DATA\\TRIN01.RME");
  EXPECT_EQ(Text(window, "Panel3"), "3 records ");
  EXPECT_EQ(Text(window, "Panel4"), "C:\\MFW\\DATA\\TRIN01.RME");
  // Rows are ordered by client, not in the inserted order B, A, C.
  EXPECT_EQ(Column(grid, 0), QStringList({"A", "B", "C"}));
  // The current row is drawn grey, and the others white.
  EXPECT_EQ(grid->model()->index(0, 0).data(Qt::BackgroundRole).value<QColor>(),
            QColor(192, 192, 192));
  EXPECT_EQ(grid->model()->index(1, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));

  // Hours are A 1, B 3, C 2, so an unchanged order shows "A Hrs" does not sort. Employees AA, MM,
  // ZZ belong to C, A, B.
  ClickTitle(grid, "A Hrs");
  EXPECT_EQ(Column(grid, 0), QStringList({"A", "B", "C"}));
  ClickTitle(grid, "A Emp");
  EXPECT_EQ(Column(grid, 0), QStringList({"C", "A", "B"}));

  // Navigator: last, then back ten stops at the first.
  Find<QToolButton>(window, "ViewRemDBNLast")->click();
  EXPECT_EQ(window.CurrentRow(), 2);
  EXPECT_FALSE(Find<QToolButton>(window, "ViewRemDBNNext")->isEnabled());
  // The bookmark is saved at row 2; prior page moves back ten rows at most, stopping at 0.
  Find<QToolButton>(window, "ViewRemDBNSaveBookmark")->click();
  Find<QToolButton>(window, "ViewRemDBNPriorPage")->click();
  EXPECT_EQ(window.CurrentRow(), 0);
  Find<QToolButton>(window, "ViewRemDBNRestoreBookmark")->click();
  EXPECT_EQ(window.CurrentRow(), 2);

  const std::string refused =
      "Choose a Marrowfield Remote file beginning with the letters 'TRIN'and ending with '.RME'.";
  auto* choose = Find<QToolButton>(window, "ViewRemoteSB");
  // Both the R01 extension and the DESC prefix are refused, and the batch already shown stays
  // visible.
  for (const char* name : {"C:\\MFW\\DATA\\TRIN01.R01", "C:\\MFW\\DATA\\DESC01.RME"}) {
    ui.ExpectOpenFiles({name});
    ui.ExpectShow(MessageKind::Plain, refused);
    choose->click();
    EXPECT_TRUE(grid->isVisibleTo(&window)) << name;  // the batch shown stays
  }
  // This name is accepted and its record replaces the grid.
  ui.ExpectOpenFiles({"C:\\MFW\\DATA\\TRIN01.RMEX"});
  choose->click();
  EXPECT_EQ(Column(grid, 0), QStringList({"X"}));

  // With the description file missing, two messages come in this order and both tables end up
  // closed.
  ui.ExpectOpenFiles({"C:\\MFW\\DATA\\TRIN03.RME"});
  ui.ExpectShow(
      MessageKind::Plain,
      "The description file (C:\\MFW\\DATA\\DESC03.RME) for the remote batch is missing.");
  ui.ExpectShow(
      MessageKind::Plain,
      "Btrieve error 12: The MicroKernel cannot find the specified file\r\rUnable to open "
      "RemDescTB \r(C:\\MFW\\DATA\\DESC03.RME).\r\rPlease contact Verrin, Inc. for "
      "assistance.");
  choose->click();
  // Nothing stays shown over closed tables.
  EXPECT_FALSE(grid->isVisibleTo(&window));
  EXPECT_FALSE(Find<QWidget>(window, "ViewRemDBN")->isVisibleTo(&window));
  EXPECT_EQ(grid->model()->rowCount(), 0);

  // An empty batch is refused, and the title returns to its no-file form.
  ui.ExpectOpenFiles({"C:\\MFW\\DATA\\TRIN02.RME"});
  ui.ExpectShow(MessageKind::Plain, "This batch is not a valid Marrowfield Windows remote batch.");
  choose->click();
  EXPECT_FALSE(grid->isVisibleTo(&window));
  EXPECT_EQ(window.windowTitle(), "Import  Marrowfield Remote  -  Remote batch");

  window.close();
  // Closing the window closes both tables.
  EXPECT_FALSE(dm.Remote2TB.Active());
  EXPECT_FALSE(dm.RemoteDescTB.Active());
}

TEST_F(BatchViewersTest, RejectViewerReasonsNavigatorAndDeletion) {
  MakeBatch("TRIN01.R07", {Txn().Client("A").Marker("+++4099"), Txn().Client("B").Marker("+++17"),
                           Txn().Client("C").Marker("+++0")});
  MakeBatch("TRIN01.RXY", {Txn().Client("Y").Marker("+++8")});
  ViewRejF window(ctx, dm);
  ui.ExpectOpenFiles({"C:\\MFW\\DATA\\TRIN01.R07"});
  Show(window);
  // Exactly one file request, starting in the data path.
  ASSERT_EQ(ui.fileRequests.size(), 1u);
  EXPECT_EQ(ui.fileRequests[0].initialDir, "C:\\MFW\\DATA");
  auto* grid = Find<QTableView>(window, "ViewRejDBG");
  ASSERT_TRUE(grid->isVisibleTo(&window));
  EXPECT_EQ(window.windowTitle(),
            "Import Marrowfield Remote - Rejected transactions  C:\\MFW\\DATA\\TRIN01.R07");
  // The panel shows the reasons for the current row's marker; the row marked +++0 shows nothing.
  EXPECT_EQ(Text(window, "Panel5"), "Error: Case frozen,Case closed,case");
  auto* next = Find<QToolButton>(window, "ViewRejDBNNext");
  ASSERT_TRUE(next->isEnabled());  // the navigator works on this grid too
  next->click();
  EXPECT_EQ(Text(window, "Panel5"), "Error: emp,case");
  // Keyboard moves change the current row and the panel, as the navigator does.
  QTest::keyClick(grid, Qt::Key_Down);
  EXPECT_EQ(window.CurrentRow(), 2);
  EXPECT_EQ(Text(window, "Panel5"), "");

  // Insert adds nothing; Ctrl+Delete asks first, then deletes the current reject.
  QTest::keyClick(grid, Qt::Key_Insert);
  // Insert adds no row.
  EXPECT_EQ(grid->model()->rowCount(), 3);
  ui.ExpectAsk(MessageKind::Question, "Delete record?", Answer::No);
  QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(Text(window, "Panel3"), "3 records ");
  // After Up the current row is B; deleting it leaves A and C, with C current and its empty
  // reasons shown.
  QTest::keyClick(grid, Qt::Key_Up);
  ui.ExpectAsk(MessageKind::Question, "Delete record?", Answer::Yes);
  QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(Text(window, "Panel3"), "2 records ");
  EXPECT_EQ(Column(grid, 0), QStringList({"A", "C"}));
  EXPECT_EQ(window.CurrentRow(), 1);
  EXPECT_EQ(Text(window, "Panel5"), "");

  const std::string refused =
      "Choose a Marrowfield Remote file beginning with the letters  'TRIN' and ending with "
      "'.Rxx' (xx=2 numbers).";
  auto* choose = Find<QToolButton>(window, "ViewRejectSB");
  // The reject viewer refuses a .RME name and accepts TRIN01.RXY.
  ui.ExpectOpenFiles({"C:\\MFW\\DATA\\TRIN01.RME"});
  ui.ExpectShow(MessageKind::Plain, refused);
  choose->click();
  ui.ExpectOpenFiles({"C:\\MFW\\DATA\\TRIN01.RXY"});
  choose->click();
  EXPECT_EQ(Column(grid, 0), QStringList({"Y"}));
  EXPECT_EQ(Text(window, "Panel5"), "Error: type");

  // File > Close hides what is shown.
  window.findChild<QAction*>("Close1")->trigger();
  // Close empties the grid, but the tables stay open, so Open1 can show the file again with its 2
  // records.
  EXPECT_FALSE(grid->isVisibleTo(&window));
  EXPECT_EQ(grid->model()->rowCount(), 0);
  EXPECT_TRUE(dm.RejectFileTB.Active());  // the tables stay open until the window closes
  ui.ExpectOpenFiles({"C:\\MFW\\DATA\\TRIN01.R07"});
  window.findChild<QAction*>("Open1")->trigger();
  EXPECT_TRUE(grid->isVisibleTo(&window));
  EXPECT_EQ(Text(window, "Panel3"), "2 records ");
  window.close();
  // Closing the window closes the reject table and clears its index name.
  EXPECT_FALSE(dm.RejectFileTB.Active());
  EXPECT_EQ(dm.RejectFileTB.IndexName(), "");
}

// The main window's buttons and menu items open each viewer as a modal window, which asks
// for its file at once (cancelled here: the window stays open and empty).
TEST(BatchViewersMain, ButtonsAndMenuItemsOpenTheViewers) {
  MainWindowHarness h({"461211", "N", "Marrowfield", "01", "N", ""});
  ASSERT_TRUE(h.created);
  // The remote viewer starts in this path, while the reject viewer starts in the data path.
  h.main.Values().DefaultRemotePath = "C:\\REMOTE";
  DosFs fs(&h.registry);
  FakeClock clock;
  AppContext ctx{h.registry, fs, clock, h.ui, h.main.Values(), {}};
  VantroDM dm(ctx);
  ViewerDesk desk(h.main, ctx, dm, &h.window);
  struct Row {
    const char* control;
    const char* window;
    const char* startDir;
  };
  const Row rows[] = {{"ViewRemoteSB", "ViewRemF", "C:\\REMOTE"},
                      {"Viewaremotebatch1", "ViewRemF", "C:\\REMOTE"},
                      {"ViewRejectSB", "ViewRejF", "C:\\MFW\\DATA"},
                      {"Viewtherejectedtransactions1", "ViewRejF", "C:\\MFW\\DATA"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.control);
    // An empty answer cancels the file dialog, so the viewer stays open and empty.
    h.ui.ExpectOpenFiles({});
    ModalScript modal;
    QString opened;
    modal.Then([&](QWidget* dialog) {
      // Once the first activation has asked for a file.
      for (int i = 0; i < 200 && h.ui.fileRequests.empty(); ++i) QTest::qWait(5);
      opened = dialog->objectName();
      EXPECT_FALSE(
          dialog
              ->findChild<QWidget*>(QString(row.window) == "ViewRemF" ? "ViewRemDBG" : "ViewRejDBG")
              ->isVisibleTo(dialog));
      dialog->close();
    });
    h.ui.fileRequests.clear();
    // A control that is not a tool button in the main window is a menu action.
    if (auto* button = h.window.findChild<QToolButton*>(row.control))
      button->click();
    else
      h.Find<QAction>(row.control)->trigger();
    EXPECT_EQ(opened, row.window);
    // Each opening asks for a file exactly once, in that viewer's start folder.
    ASSERT_EQ(h.ui.fileRequests.size(), 1u);
    EXPECT_EQ(h.ui.fileRequests[0].initialDir, row.startDir);
  }
}

}  // namespace
}  // namespace upfold::test
