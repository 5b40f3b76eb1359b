// Questions whose Yes deletes or erases, asked through the desktop's message boxes: a stray
// Enter answers No and the data stays.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QTest>
#include <functional>

#include "app/ui/QtUi.h"
#include "import/BatchSelection.h"
#include "import/ImportCommandFixture.h"
#include "merge/ui/UnMergedF.h"
#include "support/gui/ModalDialogs.h"

namespace upfold::test {
namespace {

using namespace command;

class DestructiveQuestions : public CommandFixture {
 protected:
  QtUi qtUi{&registry};
  AppContext desk{registry, *fs, clock, qtUi, values, {}};
  VantroDM deskDm{desk};
  FakeMainView view;
  RemoteBatchValues remote;
};

TEST_F(DestructiveQuestions, EnterKeepsTheData) {
  struct Case {
    const char* name;
    std::function<void()> setUp;
    std::function<void(ModalScript&)> before;  // dialogs that come before the question
    std::function<void()> ask;
    std::string question;
    std::vector<std::string> kept;  // under drive C
  };
  const Case cases[] = {
      {"erase in the unmerged-batch dialog",
       [&] {
         dir.Write("c/MFW/DATA/Trin01.s", "batch");
         dir.Write("c/MFW/DATA/Desc01.s", "descriptions");
       },
       [](ModalScript&) {},
       [&] {
         UnMergedF dialog(desk, "Batch one", "03/10/2005", nullptr);
         dialog.show();
         // On the circle: a radio button takes no clicks beyond its caption.
         QAbstractButton* erase = dialog.Option(kErase);
         QTest::mouseClick(erase, Qt::LeftButton, {}, QPoint(6, erase->height() / 2));
         EXPECT_TRUE(dialog.Outcome().stop);
       },
       "Are you sure you want to erase the transaction batch?",
       {"MFW/DATA/Trin01.s", "MFW/DATA/Desc01.s"}},
      {"an empty remote batch chosen for import",
       [&] { RemoteBatch("TRINEE.RME", {}); },
       [&](ModalScript& script) {
         script.Then([&](QWidget* dialog) {
           auto* files = qobject_cast<QFileDialog*>(dialog);
           ASSERT_NE(files, nullptr);
           files->selectFile(QString::fromStdString(HostPath("REMOTE/TRINEE.RME")));
           static_cast<QDialog*>(files)->accept();
         });
       },
       [&] {
         BatchSelection selection{desk, deskDm, view, remote};
         EXPECT_FALSE(selection.FindRemBatch());
       },
       "This remote batch named  C:\\REMOTE\\TRINEE.RME, is empty. Do you want to delete it?",
       {"REMOTE/TRINEE.RME", "REMOTE/DESCEE.RME"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.setUp();
    ModalScript script;
    c.before(script);
    script.Then([&](QWidget* dialog) {
      auto* box = qobject_cast<QMessageBox*>(dialog);
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(box->text(), QString::fromStdString(c.question));
      ASSERT_NE(box->button(QMessageBox::Yes), nullptr);
      // Enter goes to the button with the focus, or else to the default button.
      QWidget* focus = box->focusWidget();
      EXPECT_EQ(focus, box->button(QMessageBox::No));
      QTest::keyClick(focus != nullptr ? focus : box, Qt::Key_Return);
    });
    c.ask();
    for (const std::string& file : c.kept) EXPECT_TRUE(HostExists(file)) << file;
  }
}

}  // namespace
}  // namespace upfold::test
