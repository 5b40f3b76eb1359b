/*
 * Builds the "Copy validation files" dialog and forwards the user's choices to the CopyVal logic
 * in logic_. A drive choice, a folder activation and Copy each run the matching logic_ handler
 * inside Guarded, and then Refresh rebuilds every list and label from logic_'s state. refreshing_
 * is set while Refresh runs so that the handlers ignore anything emitted during the rebuild. The
 * logic starts from the first non-spontaneous show, through FormShow with the dialog's height.
 */
#include "admin/ui/CopyValF.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QStatusBar>
#include <QStyle>
#include <QVBoxLayout>

#include "admin/ui/GuardedHandler.h"
#include "app/AppContext.h"
#include "app/ui/QtUi.h"

namespace upfold {

CopyValF::CopyValF(AppContext& ctx, ProcessLauncher& launcher, std::function<bool()> terminating,
                   QWidget* parent)
    : QDialog(parent), ctx_(ctx), logic_(ctx, launcher, std::move(terminating)) {
  setObjectName("CopyValF");
  setWindowTitle(QString::fromLatin1(CopyVal::kCaption));
  setModal(true);

  auto* layout = new QVBoxLayout(this);
  auto* heading =
      new QLabel(QStringLiteral("Where do you want your validation files copied?"), this);
  QFont big = heading->font();
  big.setBold(true);
  heading->setFont(big);
  layout->addWidget(heading);
  // Refresh replaces this text with logic_.TargetPath().
  targetPath_ = new QLabel(QStringLiteral("C:\\Mfw4\\Upfold"), this);
  targetPath_->setObjectName("TargetPathL");
  layout->addWidget(targetPath_);

  auto* lists = new QGridLayout;
  drives_ = new QComboBox(this);
  drives_->setObjectName("DriveComboBox1");
  drives_->setToolTip(QStringLiteral("Choose a drive. "));
  directories_ = new QListWidget(this);
  directories_->setObjectName("DirectoryListBox1");
  directories_->setToolTip(QStringLiteral("Choose a directory."));
  directories_->setMinimumSize(220, 180);
  files_ = new QListWidget(this);
  files_->setObjectName("FileListBox1");
  files_->setToolTip(QStringLiteral("Files are displayed for your information."));
  files_->setMinimumSize(160, 180);
  // The file list is for information only, so nothing in it can be selected.
  files_->setSelectionMode(QAbstractItemView::NoSelection);
  lists->addWidget(drives_, 0, 0);
  lists->addWidget(directories_, 1, 0);
  lists->addWidget(files_, 0, 1, 2, 1);
  layout->addLayout(lists);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* ok = new QPushButton(QStringLiteral("Copy"), this);
  ok->setObjectName("OkBB");
  // Neither button is auto-default, so neither becomes the dialog's default when it takes the
  // focus.
  ok->setAutoDefault(false);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName("CancelBB");
  cancel->setAutoDefault(false);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);

  auto* status = new QStatusBar(this);
  status->setObjectName("StatusBar");
  status->setSizeGripEnabled(false);
  // Panel5 is set once here, and Refresh updates only Panel6.
  panel5_ = new QLabel(ToDisplayText(logic_.Panel5()), status);
  panel5_->setObjectName("Panel5");
  panel5_->setToolTip(QStringLiteral("This is your data path"));
  panel6_ = new QLabel(status);
  panel6_->setObjectName("Panel6");
  panel6_->setToolTip(QStringLiteral("This is where the validation files will be copied."));
  status->addWidget(panel5_, 1);
  status->addWidget(panel6_, 1);
  layout->addWidget(status);

  Ui& ui = ctx_.ui;
  // QComboBox::activated comes only from the user's choices. The drive letter is read from the
  // item data that Refresh stores as a Latin-1 QChar. Refresh runs even when Guarded caught a
  // failure, so the lists show whatever state logic_ reached.
  connect(drives_, &QComboBox::activated, this, [this, &ui](int index) {
    if (refreshing_ || index < 0) return;
    const char drive = drives_->itemData(index).toChar().toLatin1();
    Guarded(ui, [&] { logic_.DriveComboBox1Click(drive); });
    Refresh();
  });
  // The item's UserRole data holds its DOS path, which is converted back from display text before
  // the folder is opened.
  connect(directories_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
    if (!refreshing_ && item != nullptr)
      OpenDirectory(FromDisplayText(item->data(Qt::UserRole).toString()));
  });
  connect(ok, &QPushButton::clicked, this, [this, &ui] {
    Guarded(ui, [&] { logic_.OkBBClick(); });
    Refresh();
    // The dialog closes only when the logic asks for it after the copy, so a failed or refused
    // copy leaves it open.
    if (logic_.CloseRequested()) accept();
  });
  connect(cancel, &QPushButton::clicked, this, [this] {
    // This calls QDialog::reject directly, so CancelBBClick alone decides whether Cancel closes
    // the dialog.
    if (logic_.CancelBBClick()) QDialog::reject();
  });

  SetWindowCreated();
}

void CopyValF::OpenDirectory(const std::string& dosDir) {
  Guarded(ctx_.ui, [&] { logic_.DirectoryListBox1Change(dosDir); });
  Refresh();
}

void CopyValF::reject() {
  // While the logic is busy, Escape and the close button do nothing.
  if (!logic_.Busy()) QDialog::reject();
}

void CopyValF::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous show events come from the window system, for example when a minimised window is
  // restored, so FormShow runs only for the program's own showings.
  if (!event->spontaneous()) {
    Guarded(ctx_.ui, [&] { logic_.FormShow(height()); });
    Refresh();
    drives_->setFocus();
  }
}

// Widgets are cleared and refilled in full. The current drive and the folder flagged current are
// selected again, and each folder is indented two spaces per level, so level 2 starts with four
// spaces.
void CopyValF::Refresh() {
  refreshing_ = true;
  drives_->clear();
  for (char drive : logic_.Drives()) {
    drives_->addItem(QString::fromLatin1(std::string(1, drive) + ":"), QChar::fromLatin1(drive));
    if (drive == logic_.Drive()) drives_->setCurrentIndex(drives_->count() - 1);
  }
  directories_->clear();
  const QIcon folder = style()->standardIcon(QStyle::SP_DirIcon);
  for (const CopyVal::DirItem& entry : logic_.DirectoryItems()) {
    auto* item = new QListWidgetItem(
        folder, QString(entry.level * 2, QLatin1Char(' ')) + ToDisplayText(entry.name));
    item->setData(Qt::UserRole, ToDisplayText(entry.dosPath));
    directories_->addItem(item);
    if (entry.current) directories_->setCurrentItem(item);
  }
  files_->clear();
  for (const std::string& name : logic_.Files()) files_->addItem(ToDisplayText(name));
  targetPath_->setText(ToDisplayText(logic_.TargetPath()));
  panel6_->setText(ToDisplayText(logic_.Panel6()));
  refreshing_ = false;
}

}  // namespace upfold
