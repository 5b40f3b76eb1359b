/*
 * Checks the Qt layer of the user interface: turning Windows-1252 bytes into shown text and back,
 * turning bar-separated file filters into Qt filters, message boxes and questions, the override
 * cursor, the open-files dialog and byte case folding. A dialog test arms a ModalScript with one
 * callback for each modal window it expects, then makes the blocking call. Each callback inspects
 * its window and closes it, and Seen() counts how many ran. The file dialog fixture maps a
 * temporary directory as drive C: in a registry file, so DOS paths given to OpenFiles and returned
 * by it name real files.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include "app/ui/QtUi.h"
#include "platform/Registry.h"
#include "platform/TextEncoding.h"
#include "support/DriveMapping.h"
#include "support/TempDir.h"
#include "support/gui/ModalDialogs.h"

namespace upfold {
namespace {

using test::ModalScript;

// Casts a modal window to a message box and records a failure if it is not one; EXPECT is used
// rather than ASSERT because GoogleTest allows ASSERT only in functions returning void.
QMessageBox* AsBox(QWidget* dialog) {
  auto* box = qobject_cast<QMessageBox*>(dialog);
  EXPECT_NE(box, nullptr);
  return box;
}

TEST(QtUiText, Windows1252TextWithCarriageReturnsIsShownWithNewLines) {
  struct Case {
    const char* bytes;
    const char* shown;  // UTF-8
  };
  // A carriage return on its own or before a line feed becomes one newline, so "\r\r" gives two
  // newlines and "\r\n" gives one. Bytes above 0x7F are read as Windows-1252, so 0xE9 shows as é
  // and 0x80 as the euro sign.
  const Case cases[] = {
      {"Unable to access.\r\rPlease contact", "Unable to access.\n\nPlease contact"},
      {"one\r\ntwo\rthree", "one\ntwo\nthree"},
      {"Caf\xe9 \x80 10", "Caf\u00e9 \u20ac 10"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToDisplayText(c.bytes), QString::fromUtf8(c.shown)) << c.bytes;
  }
  // The reverse direction turns the same two characters back into their single bytes.
  EXPECT_EQ(FromDisplayText(QString::fromUtf8("Caf\u00e9 \u20ac")), "Caf\xe9 \x80");
}

TEST(QtUiText, FileFiltersBecomeQtFilters) {
  struct Case {
    const char* filter;
    const char* qt;
  };
  // Before each bar is a description and after it the patterns. Semicolons between patterns become
  // spaces, and the pairs are joined with ";;". A description that already names its patterns, as
  // "All files (*.*)", still gets them appended.
  const Case cases[] = {
      {"Exported batches|Trin??.rme", "Exported batches (Trin??.rme)"},
      {"Batches|TRIN*.RME;TRIN*.CM|All files (*.*)|*.*",
       "Batches (TRIN*.RME TRIN*.CM);;All files (*.*) (*.*)"},
      {"", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(QtFileFilter(c.filter), QString::fromLatin1(c.qt)) << c.filter;
}

TEST(QtUiMessages, EachKindHasItsTitleAndIconAndAnOkButton) {
  struct Case {
    MessageKind kind;
    const char* title;
    QMessageBox::Icon icon;
  };
  // A plain box takes the application's title and no icon; each other kind is titled after itself,
  // and Error uses Qt's Critical icon.
  const Case cases[] = {
      {MessageKind::Plain, "Import Remote", QMessageBox::NoIcon},
      {MessageKind::Information, "Information", QMessageBox::Information},
      {MessageKind::Warning, "Warning", QMessageBox::Warning},
      {MessageKind::Error, "Error", QMessageBox::Critical},
  };
  QtUi ui(nullptr);
  for (const Case& c : cases) {
    ModalScript script;
    // Registered before Show, so it runs once the modal box is open; capturing the case by
    // reference works because Show blocks until the box closes.
    script.Then([&](QWidget* dialog) {
      QMessageBox* box = AsBox(dialog);
      EXPECT_EQ(box->windowTitle(), c.title);
      EXPECT_EQ(box->icon(), c.icon) << c.title;
      EXPECT_EQ(box->text(), "First line\n\nlast line");
      EXPECT_EQ(box->buttons().size(), 1);
      test::ClickButton(box, "OK");
    });
    // The text is passed with carriage returns and must reach the box as newlines.
    ui.Show(c.kind, "First line\r\rlast line");
    EXPECT_EQ(script.Seen(), 1);
  }
}

TEST(QtUiMessages, QuestionsAnswerWithTheButtonChosenAndEscapeChangesNothing) {
  struct Case {
    Buttons buttons;
    const char* click;  // nullptr: Escape
    Answer answer;
  };
  // A null click stands for Escape: it answers No for Yes/No and Cancel for Yes/No/Cancel.
  // YesNoDefaultNo differs from YesNo only in which button is the default.
  const Case cases[] = {
      {Buttons::YesNo, "Yes", Answer::Yes},
      {Buttons::YesNo, "No", Answer::No},
      {Buttons::YesNo, nullptr, Answer::No},
      {Buttons::YesNoCancel, "Yes", Answer::Yes},
      {Buttons::YesNoCancel, "No", Answer::No},
      {Buttons::YesNoCancel, "Cancel", Answer::Cancel},
      {Buttons::YesNoCancel, nullptr, Answer::Cancel},
      {Buttons::YesNoDefaultNo, "Yes", Answer::Yes},
      {Buttons::YesNoDefaultNo, "No", Answer::No},
      {Buttons::YesNoDefaultNo, nullptr, Answer::No},
  };
  QtUi ui(nullptr);
  for (const Case& c : cases) {
    ModalScript script;
    script.Then([&](QWidget* dialog) {
      QMessageBox* box = AsBox(dialog);
      EXPECT_EQ(box->windowTitle(), "Confirm");
      // Yes/No/Cancel has three buttons and both Yes/No styles have two.
      EXPECT_EQ(box->buttons().size(), c.buttons == Buttons::YesNoCancel ? 3 : 2);
      // defaultButton returns a QPushButton and button returns a QAbstractButton, so one side is
      // cast to compare the two pointers.
      EXPECT_EQ(
          static_cast<QAbstractButton*>(box->defaultButton()),
          box->button(c.buttons == Buttons::YesNoDefaultNo ? QMessageBox::No : QMessageBox::Yes));
      if (c.click != nullptr)
        test::ClickButton(box, c.click);
      else
        box->reject();  // what Escape and the close button do
    });
    EXPECT_EQ(ui.Ask(MessageKind::Question, "Delete it?", c.buttons), c.answer)
        << (c.click ? c.click : "Escape");
  }
}

// Under a window manager the title shares the title bar with the window's icon and buttons;
// a box with a short text is still wide enough for all of it.
TEST(QtUiMessages, BoxesWithShortTextsAreWideEnoughForTheirTitle) {
  QtUi ui(nullptr);
  // One box of each icon style and one question, each with a text much shorter than its title.
  for (MessageKind kind : {MessageKind::Plain, MessageKind::Error, MessageKind::Question}) {
    ModalScript script;
    script.Then([](QWidget* dialog) {
      QMessageBox* box = AsBox(dialog);
      // Measures the title in the bold title bar font and asks for 100 more pixels for the
      // window's icon and buttons, besides the width MessageBoxTitleWidth gives.
      QFont bold = QApplication::font("QMdiSubWindowTitleBar");
      bold.setBold(true);
      const int title = QFontMetrics(bold).horizontalAdvance(box->windowTitle());
      EXPECT_GE(box->width(), title + 100) << box->windowTitle().toStdString();
      EXPECT_GE(box->width(), MessageBoxTitleWidth(box->windowTitle()));
      box->reject();
    });
    if (kind == MessageKind::Question)
      ui.Ask(kind, "Ok?", Buttons::YesNo);
    else
      ui.Show(kind, "Ok.");
  }
}

TEST(QtUiCursor, OneArrowUndoesAnyHourglassAndMessagesShowTheArrow) {
  QtUi ui(nullptr);
  // Two hourglass requests in a row, so a single ArrowCursor later must undo both.
  ui.HourglassCursor();
  ui.HourglassCursor();
  ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);

  ModalScript script;
  script.Then([](QWidget* dialog) {
    // While a message is open the arrow covers the hourglass, and the hourglass comes back once
    // the message closes.
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::ArrowCursor);
    test::ClickButton(AsBox(dialog), "OK");
  });
  ui.Information("Working");
  ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);

  ui.ArrowCursor();
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  // A second ArrowCursor, with no override left, must leave the cursor as it is.
  ui.ArrowCursor();
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// Each test gets a fresh temporary drive mapped as C:, in a registry file kept in a second
// temporary directory. Its REMOTE folder holds two batch files whose names differ in case, and one
// file that matches no batch pattern.
class QtUiFileDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    test::MapDrive(registry, "C:", drive.Path());
    drive.Write("REMOTE/TRIN01.RME", "x");
    drive.Write("REMOTE/trin02.rme", "x");
    drive.Write("REMOTE/notes.txt", "x");
  }

  test::TempDir drive;
  test::TempDir dir;
  // Declared after dir, so the registry's file path exists when it is built; ui is built last,
  // from the registry.
  Registry registry{dir / "registry.reg"};
  QtUi ui{&registry};
};

TEST_F(QtUiFileDialog, StartsInTheDosFolderAndAnswersInDosPaths) {
  ModalScript script;
  script.Then([&](QWidget* dialog) {
    auto* files = qobject_cast<QFileDialog*>(dialog);
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(files->windowTitle(), "Find Marrowfield remote files");
    // The DOS folder is given as "c:\remote" in lower case and still reaches the upper-case host
    // folder.
    EXPECT_EQ(files->directory().absolutePath(), QString::fromStdString(drive / "REMOTE"));
    EXPECT_EQ(files->fileMode(), QFileDialog::ExistingFiles);
    EXPECT_EQ(files->nameFilters(), QStringList{"Exported batches (Trin??.rme)"});
    // Chosen before the folder is shown: once the name field has the focus it keeps its text.
    files->selectFile(QStringLiteral("\"TRIN01.RME\" \"trin02.rme\""));
    // Name, size, type and date take the width of what they show.
    auto* list = files->findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(list, nullptr);
    // The file system model fills in after the dialog opens, so the test waits until both batch
    // files are listed before measuring any column.
    EXPECT_TRUE(QTest::qWaitFor([&] { return list->model()->rowCount(list->rootIndex()) >= 2; }));
    const QAbstractItemView* view = list;
    for (int col = 0; col < list->header()->count(); ++col) {
      EXPECT_EQ(list->header()->sectionResizeMode(col), QHeaderView::ResizeToContents) << col;
      EXPECT_TRUE(QTest::qWaitFor([&] {
        // Each column must become at least as wide as its content asks for.
        return list->columnWidth(col) >= view->sizeHintForColumn(col);
      })) << col;
    }
    static_cast<QDialog*>(files)->accept();
  });
  OpenFilesRequest request;
  request.title = "Find Marrowfield remote files";
  request.initialDir = "c:\\remote";
  request.filter = "Exported batches|Trin??.rme";
  request.multiSelect = true;
  // Chosen files come back as DOS paths under C:, each keeping the case of its own name.
  EXPECT_EQ(ui.OpenFiles(request),
            (std::vector<std::string>{"C:\\REMOTE\\TRIN01.RME", "C:\\REMOTE\\trin02.rme"}));
}

TEST_F(QtUiFileDialog, CancelGivesNoFilesAndFilesOutsideEveryDriveAreRefused) {
  OpenFilesRequest request;
  request.title = "Find";
  // Without multiSelect the dialog takes a single existing file.
  request.initialDir = "C:\\REMOTE";
  {
    ModalScript script;
    script.Then([](QWidget* dialog) { qobject_cast<QDialog*>(dialog)->reject(); });
    // Rejecting the dialog gives an empty list, with no other dialog shown.
    EXPECT_TRUE(ui.OpenFiles(request).empty());
  }
  test::TempDir elsewhere;
  const std::string outside = elsewhere.Write("TRIN09.RME", "x");
  ModalScript script;
  // Three modal windows follow in turn: the file dialog, the refusal of the file outside the
  // drives, and the file dialog shown again, whose rejection ends the call with no files.
  script.Then([&](QWidget* dialog) {
    auto* files = qobject_cast<QFileDialog*>(dialog);
    EXPECT_EQ(files->fileMode(), QFileDialog::ExistingFile);
    files->selectFile(QString::fromStdString(outside));
    static_cast<QDialog*>(files)->accept();
  });
  script.Then([&](QWidget* dialog) {
    QMessageBox* box = AsBox(dialog);
    EXPECT_EQ(box->text(), QString::fromStdString("The file " + outside +
                                                  " is not on a drive of this installation."));
    test::ClickButton(box, "OK");
  });
  script.Then([](QWidget* dialog) { qobject_cast<QDialog*>(dialog)->reject(); });
  EXPECT_TRUE(ui.OpenFiles(request).empty());
}

// Inside the QApplication, whose locale is the environment's, case folding is what it is in
// upfold-import: a-z only.
TEST(QtUiCaseFolding, EveryByteFoldsAsWithoutQt) {
  ASSERT_NE(QApplication::instance(), nullptr);
  // All 256 byte values are checked; only a to z change, so a byte such as 0xE9 stays as it is.
  for (int b = 0; b <= 0xFF; ++b) {
    const char c = static_cast<char>(b);
    const char expected = b >= 'a' && b <= 'z' ? static_cast<char>(b - 'a' + 'A') : c;
    EXPECT_EQ(UpperAscii(c), expected) << "byte " << b;
  }
}

}  // namespace
}  // namespace upfold
