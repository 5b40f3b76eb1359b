/*
 * Drives the dialog shown when the last batch has not been merged, using a HostFixture that
 * provides the host directory, the registry and a ui that is told beforehand which messages and
 * questions to expect. The fixture puts a batch file and its descriptions file for workstation 01
 * in the data folder and builds the dialog. It also gives helpers that read a named label or text
 * box and click a named button. Tests check the texts, the five options, how OK, Cancel, Escape
 * and the close box end the dialog, what Outcome reports, and whether an erase removed the files.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <filesystem>

#include "app/AppContext.h"
#include "merge/ui/UnMergedF.h"
#include "platform/Clock.h"
#include "print/HostFixture.h"
#include "support/gui/WindowPicture.h"

namespace upfold::test {
namespace {

class UnMergedWindow : public HostFixture {
 protected:
  UnMergedWindow() {
    values.DataPath = "C:\\MFW\\DATA";
    values.WSID = "01";
    // Host files live under the c folder of the fixture's directory, which the DataPath
    // C:\MFW\DATA reaches, and their names carry the WSID 01.
    dir.Write("c/MFW/DATA/Trin01.s", "batch");
    dir.Write("c/MFW/DATA/Desc01.s", "descriptions");
    // The batch name has trailing spaces, which the shown message leaves out.
    window = std::make_unique<UnMergedF>(ctx, "Batch one  ", "03/10/2005", nullptr);
  }
  QString Text(const char* name) {
    if (auto* label = window->findChild<QLabel*>(name)) return label->text();
    if (auto* memo = window->findChild<QPlainTextEdit*>(name)) return memo->toPlainText();
    return "<none>";
  }
  void Click(const char* name) {
    auto* button = window->findChild<QAbstractButton*>(name);
    ASSERT_NE(button, nullptr) << name;
    ClickOn(button);
  }
  // A radio button takes clicks on its circle and caption only, not across its whole width.
  static void ClickOn(QAbstractButton* button) {
    // x = 6 aims at the circle at the button's left edge, halfway down.
    if (qobject_cast<QRadioButton*>(button) != nullptr)
      QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
    else
      QTest::mouseClick(button, Qt::LeftButton);
  }

  FakeClock clock;
  RunValues values;
  // Declared after clock and values, which it refers to, and before window, which is built from
  // it.
  AppContext ctx{registry, *fs, clock, ui, values, {}};
  std::unique_ptr<UnMergedF> window;
};

TEST_F(UnMergedWindow, ShowsTheBatchWithNoOptionChosenAndThePrintOnlyOptionDisabled) {
  EXPECT_TRUE(window->WindowCreated());
  window->show();
  EXPECT_EQ(Text("Panel5"), "Data path: C:\\MFW\\DATA");
  // A line holding one space stands between the first line and the batch name.
  EXPECT_EQ(Text("UnmergedM"),
            "Your last batch has not been merged.\n \nBatch Name: Batch one\nDated 03/10/2005");
  // None of the options starts checked, and option 1, printing without merging, is the only one
  // disabled.
  for (int i = 0; i < 5; ++i) {
    EXPECT_FALSE(window->Option(i)->isChecked()) << i;
    EXPECT_EQ(window->Option(i)->isEnabled(), i != 1) << i;
  }
  EXPECT_EQ(window->Option(1)->text(), "Print (but do not merge)  ");
  // The window has no close button in its title bar.
  EXPECT_EQ(window->windowFlags() & Qt::WindowCloseButtonHint, 0);
}

TEST_F(UnMergedWindow, OkNeedsAChoiceAndThenClosesWithIt) {
  window->show();
  // Set before the click: OK with nothing chosen shows this message and leaves the dialog open.
  ui.ExpectShow(MessageKind::Plain, "Please choose an option.");
  Click("OKBB");
  EXPECT_TRUE(window->isVisible());

  // Choosing option 2 shows its name, "Append", in the right panel.
  Click("UnMergedRG2");
  EXPECT_EQ(Text("Panel6"), "Append");
  Click("OKBB");
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(window->result(), QDialog::Accepted);
  EXPECT_EQ(window->Outcome().choice, 2);
  EXPECT_FALSE(window->Outcome().stop);
}

TEST_F(UnMergedWindow, CancelChoosesTheExitOptionAndStops) {
  window->show();
  Click("UnMergedRG0");
  // Cancel replaces the choice of option 0 with option 4 and sets stop.
  Click("CancelBB");
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(window->Option(4)->isChecked());
  EXPECT_EQ(Text("Panel6"), "Exit");
  EXPECT_EQ(window->Outcome().choice, 4);
  EXPECT_TRUE(window->Outcome().stop);
}

TEST_F(UnMergedWindow, ClosingOtherwiseIsRefusedWhileNothingIsChosen) {
  window->show();
  ui.ExpectShow(MessageKind::Plain, "Please choose an option.");
  // close() returns false because the close event is refused after the same message; Escape is
  // refused the same way.
  EXPECT_FALSE(window->close());
  EXPECT_TRUE(window->isVisible());
  ui.ExpectShow(MessageKind::Plain, "Please choose an option.");
  QTest::keyClick(window.get(), Qt::Key_Escape);
  EXPECT_TRUE(window->isVisible());
}

TEST_F(UnMergedWindow, EraseAnsweredNoKeepsTheFilesAndStops) {
  window->show();
  ui.ExpectAsk(MessageKind::Question, "Are you sure you want to erase the transaction batch?",
               Answer::No);
  // Option 3 asks its question on the click, before OK; answering No leaves both files in place.
  Click("UnMergedRG3");
  EXPECT_EQ(Text("Panel6"), "Erase the current batch");
  Click("OKBB");
  // Even after No, the outcome is option 3 with stop set.
  EXPECT_EQ(window->Outcome().choice, 3);
  EXPECT_TRUE(window->Outcome().stop);
  EXPECT_TRUE(HostExists("MFW/DATA/Trin01.s"));
  EXPECT_TRUE(HostExists("MFW/DATA/Desc01.s"));
}

// Backing out with Escape or the close box, after any choice, is "Cancel": the exit option with
// the stop flag, never the option chosen. Files an erase has deleted stay deleted.
TEST_F(UnMergedWindow, EscapeAndTheCloseBoxAfterAnyChoiceGiveTheExitOptionAndStop) {
  enum class Away { Escape, CloseBox };
  struct Case {
    int option;
    Answer erase;  // the answer to the erase question, for option 3
    bool filesKept;
  };
  // Only an erase answered Yes removes the files; every other case keeps them.
  const Case cases[] = {
      {0, Answer::No, true},   {2, Answer::No, true}, {3, Answer::No, true},
      {3, Answer::Yes, false}, {4, Answer::No, true},
  };
  for (const Case& c : cases) {
    for (Away away : {Away::Escape, Away::CloseBox}) {
      SCOPED_TRACE(testing::Message() << "option " << c.option << ", erase answered "
                                      << (c.erase == Answer::Yes ? "Yes" : "No") << ", "
                                      << (away == Away::Escape ? "Escape" : "close box"));
      // The files are written again for each case because a Yes in an earlier case deleted them.
      dir.Write("c/MFW/DATA/Trin01.s", "batch");
      dir.Write("c/MFW/DATA/Desc01.s", "descriptions");
      UnMergedF dialog(ctx, "Batch one", "03/10/2005", nullptr);
      dialog.show();
      const int width = dialog.width();
      // Only the erase option asks a question, so the answer is set up just for it.
      if (c.option == kErase)
        ui.ExpectAsk(MessageKind::Question, "Are you sure you want to erase the transaction batch?",
                     c.erase);
      ClickOn(dialog.Option(c.option));
      // Choosing an option must not change the dialog's width.
      EXPECT_EQ(dialog.width(), width);
      if (away == Away::Escape)
        QTest::keyClick(&dialog, Qt::Key_Escape);
      else
        EXPECT_TRUE(dialog.close());
      EXPECT_FALSE(dialog.isVisible());
      EXPECT_EQ(dialog.result(), QDialog::Rejected);
      EXPECT_EQ(dialog.Outcome().choice, kExitUnchanged);
      EXPECT_TRUE(dialog.Outcome().stop);
      // After backing out, the exit option is checked and named in the right panel, whatever was
      // chosen before.
      EXPECT_TRUE(dialog.Option(kExitUnchanged)->isChecked());
      EXPECT_EQ(dialog.findChild<QLabel*>("Panel6")->text(), "Exit");
      EXPECT_EQ(HostExists("MFW/DATA/Trin01.s"), c.filesKept);
      EXPECT_EQ(HostExists("MFW/DATA/Desc01.s"), c.filesKept);
    }
  }
}

TEST_F(UnMergedWindow, NamedWithDividedPanelsAndAWidthThatStays) {
  EXPECT_EQ(window->objectName(), "UnMergedF");
  window->show();
  auto* panel5 = window->findChild<QLabel*>("Panel5");
  auto* panel6 = window->findChild<QLabel*>("Panel6");
  for (const QLabel* panel : {panel5, panel6}) {
    // Both status panels must be framed, and the data path panel must lie wholly left of the
    // choice panel.
    EXPECT_NE(panel->frameShape(), QFrame::NoFrame) << panel->objectName().toStdString();
    EXPECT_GT(panel->frameWidth(), 0) << panel->objectName().toStdString();
  }
  EXPECT_LT(panel5->geometry().right(), panel6->geometry().left());
  const int width = window->width();
  // Equal minimum and maximum widths fix the width, and the longest choice text must still fit in
  // the right panel.
  EXPECT_EQ(window->minimumWidth(), window->maximumWidth());
  ui.ExpectAsk(MessageKind::Question, "Are you sure you want to erase the transaction batch?",
               Answer::No);
  Click("UnMergedRG3");
  EXPECT_EQ(Text("Panel6"), "Erase the current batch");
  EXPECT_EQ(window->width(), width);
  EXPECT_GE(panel6->contentsRect().width(),
            panel6->fontMetrics().horizontalAdvance(panel6->text()));
}

// The dialog as a person sees it, with a choice made: kept as a picture to look at.
TEST_F(UnMergedWindow, KeepsAPictureWithAChoiceMade) {
  window->show();
  Click("UnMergedRG2");
  // The picture is saved where PicturePath points, for a person to look at; the test fails only if
  // saving fails.
  const std::filesystem::path picture = PicturePath("unmerged-dialog");
  EXPECT_TRUE(SaveWindowPicture(*window, picture)) << picture;
}

}  // namespace
}  // namespace upfold::test
