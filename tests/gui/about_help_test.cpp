/*
 * Checks that the About window shows the run's product, data path and workstation, and that the
 * Help menu opens it modally with the arrow cursor. Checks how OpenDialog shows only dialogs whose
 * creation finished and what cursor it uses meanwhile. Checks that the help window opens
 * non-modally at its contents, with every linked page present and titled. ModalScript acts for the
 * user at each modal window, and the UI's hourglass flag stands for the cursor.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>

#include "app/RunValues.h"
#include "app/ui/AboutF.h"
#include "app/ui/CreatedWindow.h"
#include "app/ui/HelpF.h"
#include "app/ui/OpenDialog.h"
#include "support/gui/MainWindowHarness.h"
#include "support/gui/ModalDialogs.h"

namespace upfold {
namespace {

const std::array<std::string, 6> kParameters = {"250315", "", "Marrowfield", "01", "N", ""};

RunValues AboutValues() {
  RunValues values;
  // ProductName holds a one-byte character that the window must show as the Unicode character in
  // the expectations below.
  values.ProductName = "Marrowfield \xc9lan";
  values.DataPath = "C:\\MFW\\DATA";
  values.WSID = "01";
  return values;
}

// Returns "<no label>" when the label is missing, so the comparison fails with a readable value.
QString LabelText(const QWidget& window, const char* name) {
  const auto* label = window.findChild<QLabel*>(QString::fromLatin1(name));
  return label == nullptr ? QStringLiteral("<no label>") : label->text();
}

TEST(AboutWindow, ShowsProductDataPathAndWorkstation) {
  AboutF about(AboutValues(), nullptr);
  EXPECT_TRUE(about.WindowCreated());
  EXPECT_EQ(about.windowTitle(), QString::fromUtf8("Marrowfield \u00c9lan"));
  EXPECT_EQ(LabelText(about, "ProductLabel"), QString::fromUtf8("Marrowfield \u00c9lan"));
  EXPECT_EQ(LabelText(about, "ProgramLabel"), "Import Remote");
  EXPECT_EQ(LabelText(about, "DataPathLabel"), "Data path: C:\\MFW\\DATA");
  EXPECT_EQ(LabelText(about, "WSIDLabel"), "Workstation: 01");
}

TEST(AboutWindow, OpensModallyFromTheHelpMenuWithTheArrowCursor) {
  test::MainWindowHarness w(kParameters, false);
  w.main.Values().ProductName = "Marrowfield";
  // The hourglass is on beforehand, so its being off inside the dialog shows the arrow was set
  // before showing.
  w.ui.hourglass = true;

  test::ModalScript script;
  bool createdWhenShown = false;
  // Runs while the modal dialog is up; accepting it lets trigger() return.
  script.Then([&](QWidget* dialog) {
    const auto* about = qobject_cast<AboutF*>(dialog);
    ASSERT_NE(about, nullptr);
    createdWhenShown = about->WindowCreated();
    EXPECT_FALSE(w.ui.hourglass);
    qobject_cast<QDialog*>(dialog)->accept();
  });
  w.Find<QAction>("About1")->trigger();
  EXPECT_EQ(script.Seen(), 1);
  EXPECT_TRUE(createdWhenShown);
  EXPECT_FALSE(w.ui.hourglass);
}

// A dialog whose creation stops before its last step.
class UnfinishedDialog : public QDialog, public CreatedWindow {
 public:
  UnfinishedDialog() = default;
};

class FinishedDialog : public QDialog, public CreatedWindow {
 public:
  FinishedDialog() { SetWindowCreated(); }
};

TEST(OpenDialog, ShowsOnlyDialogsWhoseCreationCompletedAndEndsWithTheArrow) {
  test::ScriptedUi ui;
  {
    test::ModalScript script;  // any modal window would fail the test
    // The check must look at the returned dialog, not at any window that carries the mark.
    FinishedDialog other;      // another window's mark must not count
    bool hourglassWhileCreating = false;
    // `true` asks for the hourglass during creation; it is off again afterwards even though the
    // dialog is not shown.
    OpenDialog(ui, true, [&] {
      hourglassWhileCreating = ui.hourglass;
      return std::make_unique<UnfinishedDialog>();
    });
    EXPECT_TRUE(hourglassWhileCreating);
    EXPECT_FALSE(ui.hourglass);
    // A null dialog and a plain QDialog are not shown either; the empty ModalScript fails the test
    // on any modal window.
    OpenDialog(ui, true, [] { return nullptr; });
    // A dialog that keeps no mark at all is taken as unfinished.
    OpenDialog(ui, true, [] { return std::make_unique<QDialog>(); });
  }
  test::ModalScript script;
  script.Then([](QWidget* dialog) { qobject_cast<QDialog*>(dialog)->reject(); });
  ui.hourglass = true;
  bool arrowWhileCreating = false;
  // With `false`, the arrow is set before creation even though the hourglass was on.
  OpenDialog(ui, false, [&] {
    arrowWhileCreating = !ui.hourglass;
    return std::make_unique<FinishedDialog>();
  });
  EXPECT_TRUE(arrowWhileCreating);
  EXPECT_EQ(script.Seen(), 1);
  EXPECT_FALSE(ui.hourglass);
}

// Every link of a help page, as written in it.
QStringList LinksOf(const QTextDocument& document) {
  QStringList links;
  // Walks every fragment of every block, collecting each distinct href in first-seen order.
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QString href = it.fragment().charFormat().anchorHref();
      if (!href.isEmpty() && !links.contains(href)) links << href;
    }
  }
  return links;
}

TEST(HelpWindow, OpensAtTheContentsAndEveryPageIsReachableWithoutBrokenLinks) {
  test::MainWindowHarness w(kParameters, false);
  w.Find<QAction>("MarrowfieldHelp1")->trigger();
  HelpF* help = w.window.Help();
  ASSERT_NE(help, nullptr);
  EXPECT_TRUE(help->isVisible());
  EXPECT_FALSE(help->isModal());
  QTextBrowser* browser = help->Browser();
  EXPECT_EQ(browser->source(), QUrl(HelpF::kContentsUrl));
  EXPECT_EQ(help->windowTitle(), "Import Remote: Contents");

  // Walk every page from the contents; each link must lead to a page with a title.
  QStringList pending{QStringLiteral("contents.html")};
  QStringList visited;
  // Breadth-first walk over the :/help/ resources. Each page is opened once, and an unopenable
  // name counts as a broken link.
  while (!pending.isEmpty()) {
    const QString page = pending.takeFirst();
    if (visited.contains(page)) continue;
    visited << page;
    QFile file(QStringLiteral(":/help/") + page);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "broken link to " << page.toStdString();
    QTextDocument document;
    document.setHtml(QString::fromUtf8(file.readAll()));
    EXPECT_FALSE(document.metaInformation(QTextDocument::DocumentTitle).isEmpty())
        << page.toStdString();
    // The part after '#' is dropped, so page.html#x and page.html are the same page.
    for (const QString& link : LinksOf(document)) pending << link.section('#', 0, 0);
  }
  EXPECT_GE(visited.size(), 7);

  // The window title follows the shown page's title.
  browser->setSource(QUrl(QStringLiteral("qrc:/help/import.html")));
  EXPECT_EQ(help->windowTitle(), "Import Remote Data");
  // Closing the main window also closes the help window.
  w.window.close();
  EXPECT_FALSE(help->isVisible());
}

}  // namespace
}  // namespace upfold
