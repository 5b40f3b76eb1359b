/*
 * The main window of the desktop program: a menu bar and a row of tool buttons, each of which
 * passes a MainCommand to UpfoldMain::Run, plus a large title, a progress line and a group box
 * listing files to process, both hidden at first. The constructor builds the menu and contents,
 * then registers the window as UpfoldMain's view and installs its Exit, Help and About handlers;
 * the destructor clears them again. The contents are placed by hand at fixed positions below the
 * tool bar, and an event filter on the central widget stretches their widths with the window. The
 * first show sizes and centres the window before calling Shown, and each activation calls Activate
 * once the event has been handled.
 */
#include "app/ui/UpfoldF.h"

#include <QCloseEvent>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QMenuBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/ui/AboutF.h"
#include "app/ui/HelpF.h"
#include "app/ui/OpenDialog.h"
#include "app/ui/QtUi.h"

namespace upfold {

namespace {

// One tool button: its object name, the caption shown under the icon, its tooltip, a standard
// style icon, and the command that a click passes to Run.
struct ToolButtonSpec {
  const char* name;
  const char* caption;
  const char* hint;
  QStyle::StandardPixmap glyph;
  MainCommand command;
};

// The buttons appear across the bar in this order; the button of the Process entry is also kept as
// processButton_, so that SetImportEnabled can reach it.
constexpr ToolButtonSpec kToolButtons[] = {
    {"ProcessSB", "Import Remote Data", "Process a  remote batch", QStyle::SP_ArrowDown,
     MainCommand::Process},
    {"MergeSB", "Merge", "Merge a processed remote file ", QStyle::SP_ArrowForward,
     MainCommand::Merge},
    {"ViewRemoteSB", "View Remote", "View remote batch ", QStyle::SP_FileDialogContentsView,
     MainCommand::ViewRemote},
    {"SBDelRejects", "Delete Rejects...", "", QStyle::SP_TrashIcon, MainCommand::DeleteRejects},
    {"ViewRejectSB", "View Rejects", "View rejected items from last import",
     QStyle::SP_FileDialogDetailedView, MainCommand::ViewRejects},
    {"ZipValFilesSB", "Zip Validation", "Copy master validation files", QStyle::SP_DialogSaveButton,
     MainCommand::ZipValidation},
    {"ExitSB", "Exit", "Exit to menu", QStyle::SP_DialogCloseButton, MainCommand::Exit},
};

// The gap between stacked contents, and between the contents and the window's left and right
// edges.
constexpr int kMargin = 8;
// The fixed height of the process group box; showEvent also derives the window's height from it.
constexpr int kProcessBoxHeight = 190;

}  // namespace

UpfoldF::UpfoldF(UpfoldMain& main, QWidget* parent) : QMainWindow(parent), main_(main) {
  setObjectName(QStringLiteral("UpfoldF"));
  setWindowTitle(QString::fromLatin1(UpfoldMain::kCaption));
  auto* central = new QWidget;
  central->setObjectName(QStringLiteral("centralWidget"));
  setCentralWidget(central);
  BuildMenu();
  BuildContents(central);

  // The view and handlers are set only after every widget exists, because main_ may call back into
  // them. The Exit handler's close() goes through closeEvent.
  main_.SetView(this);
  main_.SetHandler(MainCommand::Exit, [this] { close(); });
  main_.SetHandler(MainCommand::Help, [this] { ShowHelp(); });
  main_.SetHandler(MainCommand::About, [this] { ShowAbout(); });
}

// Undoes exactly what the constructor registered, so that main_ keeps no view pointer or handler
// that captures this destroyed window.
UpfoldF::~UpfoldF() {
  main_.SetView(nullptr);
  for (MainCommand command : {MainCommand::Exit, MainCommand::Help, MainCommand::About})
    main_.SetHandler(command, nullptr);
}

// Every button gets the width of the widest size hint plus 8, so they line up evenly. For example,
// hints of 70, 96 and 88 give each button a width of 104. The bar is then sized to its own hint,
// and BuildContents takes that width as designedWidth_.
QWidget* UpfoldF::BuildToolBar(QWidget* parent) {
  auto* bar = new QWidget(parent);
  bar->setObjectName(QStringLiteral("ToolBar1"));
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(2, 2, 2, 2);
  row->setSpacing(2);
  std::vector<QToolButton*> buttons;
  for (const ToolButtonSpec& tool : kToolButtons) {
    auto* button = new QToolButton(bar);
    button->setObjectName(QString::fromLatin1(tool.name));
    button->setText(QString::fromLatin1(tool.caption));
    button->setToolTip(QString::fromLatin1(tool.hint));
    button->setIcon(style()->standardIcon(tool.glyph));
    button->setIconSize(QSize(32, 32));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    const MainCommand command = tool.command;
    connect(button, &QToolButton::clicked, this, [this, command] { main_.Run(command); });
    row->addWidget(button);
    buttons.push_back(button);
    if (command == MainCommand::Process) processButton_ = button;
  }
  row->addStretch();  // the buttons stay at the left of a wider bar
  int width = 0;
  for (QToolButton* button : buttons) width = std::max(width, button->sizeHint().width());
  for (QToolButton* button : buttons) button->setFixedWidth(width + 8);
  bar->resize(bar->sizeHint());
  return bar;
}

// The widgets are stacked with setGeometry rather than a layout. The title sits 2*kMargin below
// the tool bar, the progress line kMargin below the title, and the box kMargin below the progress
// line. The hidden widgets already hold their places, so showing them moves nothing, and showEvent
// reads the box's geometry.
void UpfoldF::BuildContents(QWidget* central) {
  toolBar_ = BuildToolBar(central);
  toolBar_->move(0, 0);
  designedWidth_ = toolBar_->width();
  const int width = designedWidth_;

  auto* title = new QLabel(QStringLiteral("Marrowfield Remote Import"), central);
  title_ = title;
  title->setObjectName(QStringLiteral("TitleLabel"));
  QFont big = title->font();
  // The title uses 2.2 times the default label point size, in bold italic.
  big.setPointSizeF(big.pointSizeF() * 2.2);
  big.setBold(true);
  big.setItalic(true);
  title->setFont(big);
  title->setAlignment(Qt::AlignCenter);
  title->setGeometry(0, toolBar_->height() + 2 * kMargin, width, title->sizeHint().height());

  progress_ = new QLabel(QStringLiteral(" Please wait for printer selection "), central);
  progress_->setObjectName(QStringLiteral("ProgressText"));
  progress_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  progress_->setAlignment(Qt::AlignCenter);
  progress_->setGeometry(kMargin, title->geometry().bottom() + kMargin, width - 2 * kMargin,
                         progress_->sizeHint().height());
  progress_->hide();

  processBox_ = new QGroupBox(QStringLiteral(" Process these files?  "), central);
  processBox_->setObjectName(QStringLiteral("ProcessGB"));
  // The list and the three buttons are created without a parent; adding them to boxLayout places
  // them inside processBox_.
  list_ = new QListWidget;
  list_->setObjectName(QStringLiteral("ListBox1"));
  auto* processButton = new QPushButton(QStringLiteral("Process"));
  processButton->setObjectName(QStringLiteral("ProcessBB"));
  auto* checkButton = new QPushButton(QStringLiteral("Check"));
  checkButton->setObjectName(QStringLiteral("CheckBB"));
  checkButton->setToolTip(
      QStringLiteral("Check the files: everything an import would do, "
                     "with nothing written"));
  connect(checkButton, &QPushButton::clicked, this, [this] { main_.Run(MainCommand::Check); });
  auto* cancelButton = new QPushButton(QStringLiteral("Cancel"));
  cancelButton->setObjectName(QStringLiteral("CancelProcessBB"));
  connect(processButton, &QPushButton::clicked, this, [this] { main_.Run(MainCommand::Process); });
  connect(cancelButton, &QPushButton::clicked, this,
          [this] { main_.Run(MainCommand::CancelProcess); });
  // Only the command is passed, not the clicked item; ProcessListCurrentRow reports the row that
  // is current.
  connect(list_, &QListWidget::itemDoubleClicked, this,
          [this] { main_.Run(MainCommand::RemoveListLine); });
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(processButton);
  buttons->addWidget(checkButton);
  buttons->addWidget(cancelButton);
  auto* boxLayout = new QVBoxLayout(processBox_);
  boxLayout->addWidget(list_);
  boxLayout->addLayout(buttons);
  processBox_->setGeometry(kMargin, progress_->geometry().bottom() + kMargin, width - 2 * kMargin,
                           kProcessBoxHeight);
  processBox_->hide();
  // The filter is installed last, because LayOut resizes all four widgets built above.
  central->installEventFilter(this);
}

// Only widths change; positions and heights keep what BuildContents gave them. For example, with
// designedWidth_ 700, a window 900 wide makes the bar and title 900 and the progress line and box
// 884, while a width of 500 is raised to 700.
void UpfoldF::LayOut(int width) {
  width = std::max(width, designedWidth_);
  toolBar_->resize(width, toolBar_->height());
  title_->resize(width, title_->height());
  progress_->resize(width - 2 * kMargin, progress_->height());
  processBox_->resize(width - 2 * kMargin, processBox_->height());
}

bool UpfoldF::eventFilter(QObject* watched, QEvent* event) {
  // The contents follow the window's width: the tool bar across, the title centred.
  if (watched == centralWidget() && event->type() == QEvent::Resize)
    LayOut(static_cast<QResizeEvent*>(event)->size().width());
  return QMainWindow::eventFilter(watched, event);
}

// Returns the action so that callers can keep it, as they do for the items enabled later.
QAction* UpfoldF::AddItem(QMenu* menu, const char* name, const char* text, MainCommand command) {
  QAction* item = menu->addAction(QString::fromLatin1(text));
  item->setObjectName(QString::fromLatin1(name));
  connect(item, &QAction::triggered, this, [this, command] { main_.Run(command); });
  return item;
}

void UpfoldF::BuildMenu() {
  QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
  file->setObjectName(QStringLiteral("File1"));
  AddItem(file, "Exit1", "Exit", MainCommand::Exit);

  QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
  edit->setObjectName(QStringLiteral("Edit1"));
  edit->addAction(QStringLiteral("Copy"))->setObjectName(QStringLiteral("Copy1"));
  edit->addAction(QStringLiteral("Paste"))->setObjectName(QStringLiteral("Paste1"));

  QMenu* options = menuBar()->addMenu(QStringLiteral("&Options"));
  options->setObjectName(QStringLiteral("Options1"));
  AddItem(options, "Processaremotebatch1", "Process a remote batch", MainCommand::Process);
  AddItem(options, "Mergeaprocessedbatch1", "Merge a processed batch", MainCommand::Merge);
  AddItem(options, "Viewaremotebatch1", "View a remote batch", MainCommand::ViewRemote);
  AddItem(options, "Viewtherejectedtransactions1", "View the rejected transactions",
          MainCommand::ViewRejects);
  AddItem(options, "ImportHistory1", "Import history", MainCommand::ImportHistory);
  options->addSeparator();
  // The delete-backups item and the conflicts item start disabled; only SetDeleteBackupsEnabled
  // and SetConflictsEnabled turn them on.
  deleteBackups_ =
      AddItem(options, "DelImpBackups1", "Delete backups of imported remote batches...",
              MainCommand::DeleteImportBackups);
  deleteBackups_->setEnabled(false);
  AddItem(options, "Deletebackupsofoldrejectfiles1", "Delete backups of old reject files...",
          MainCommand::DeleteRejects);
  options->addSeparator();
  AddItem(options, "RemoteWSIDlookups1", "Remote WSID transaction lookups",
          MainCommand::RemoteWsidLookups);
  conflicts_ = AddItem(options, "Remoteconflicts1", "Remote conflicts check permissions",
                       MainCommand::RemoteConflicts);
  conflicts_->setEnabled(false);
  options->addSeparator();
  AddItem(options, "Copymastervalidationfiles1", "Zip the validation files",
          MainCommand::ZipValidation);
  options->addSeparator();
  // This item does not go through Run. Its checked state goes to SetKvxInterrupt, and because
  // setChecked does not emit triggered, SetKvxInterruptChecked can mirror the state without
  // calling back into main_.
  kvxInterrupt_ = options->addAction(QStringLiteral("KVX Interrupt"));
  kvxInterrupt_->setObjectName(QStringLiteral("KVXInterrupt1"));
  kvxInterrupt_->setCheckable(true);
  connect(kvxInterrupt_, &QAction::triggered, this,
          [this](bool checked) { main_.SetKvxInterrupt(checked); });

  QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
  help->setObjectName(QStringLiteral("Help1"));
  AddItem(help, "MarrowfieldHelp1", "Marrowfield Help", MainCommand::Help)
      ->setIcon(style()->standardIcon(QStyle::SP_DialogHelpButton));
  AddItem(help, "About1", "About", MainCommand::About);
}

void UpfoldF::SetConflictsEnabled(bool enabled) {
  conflicts_->setEnabled(enabled);
}
void UpfoldF::SetDeleteBackupsEnabled(bool enabled) {
  deleteBackups_->setEnabled(enabled);
}
void UpfoldF::SetKvxInterruptChecked(bool checked) {
  kvxInterrupt_->setChecked(checked);
}
void UpfoldF::SetImportEnabled(bool enabled) {
  processButton_->setEnabled(enabled);
}

// isVisibleTo reports the box's own shown or hidden state, so this gives the same answer before
// the window itself is shown.
bool UpfoldF::ProcessBoxVisible() const {
  return processBox_->isVisibleTo(centralWidget());
}
void UpfoldF::SetProcessBoxVisible(bool visible) {
  processBox_->setVisible(visible);
}

// The lines are returned in list order, converted back to Windows-1252.
std::vector<std::string> UpfoldF::ProcessListLines() const {
  std::vector<std::string> lines;
  for (int row = 0; row < list_->count(); ++row)
    lines.push_back(FromDisplayText(list_->item(row)->text()));
  return lines;
}

void UpfoldF::SetProcessListLines(const std::vector<std::string>& lines) {
  list_->clear();
  for (const std::string& line : lines) list_->addItem(ToDisplayText(line));
}

int UpfoldF::ProcessListCurrentRow() const {
  return list_->currentRow();
}

void UpfoldF::ShowProgressLine(const std::string& text) {
  progress_->setText(ToDisplayText(text));
  progress_->show();
}

void UpfoldF::HideProgressLine() {
  progress_->hide();
}

bool UpfoldF::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate) {
    // The default locale is reset to C on every activation, so a QLocale created afterwards
    // formats numbers and dates in the C form.
    QLocale::setDefault(QLocale::c());
    // After the event has been handled: the first activation may start the import, which
    // opens dialogs of its own.
    QTimer::singleShot(0, this, [this] { main_.Activate(); });
  }
  return QMainWindow::event(event);
}

// The sized_ flag limits this block to the first show, so later shows keep any size the person
// chose. For example, a box at y 150 with height 190 gives 150 + 190 + lround(127.3) = 467. The
// menu bar's height is added because resize sets the size of the whole window.
void UpfoldF::showEvent(QShowEvent* event) {
  if (!sized_) {
    sized_ = true;
    // Client area: the tool bar's width plus 2, and down to the import group box plus two
    // thirds of its height below it.
    const QRect box = processBox_->geometry();
    const int clientWidth = toolBar_->x() + designedWidth_ + 2;
    const int clientHeight =
        box.y() + box.height() + static_cast<int>(std::lround(box.height() * 0.67));
    centralWidget()->setMinimumSize(clientWidth, clientHeight);
    resize(clientWidth, clientHeight + menuBar()->sizeHint().height());
    if (const QScreen* screen = this->screen()) {
      QRect frame = frameGeometry();
      // The frame, not the client area, is centred on the screen's available area.
      frame.moveCenter(screen->availableGeometry().center());
      move(frame.topLeft());
    }
    main_.Shown();
  }
  QMainWindow::showEvent(event);
}

// main_ is told first, then the help window is closed, and the close is always accepted before
// Closed is emitted.
void UpfoldF::closeEvent(QCloseEvent* event) {
  main_.Close();
  if (help_ != nullptr) help_->close();
  event->accept();
  emit Closed();
}

// The help window is created on first use, parented to this window, and reused afterwards.
void UpfoldF::ShowHelp() {
  if (help_ == nullptr) help_ = new HelpF(this);
  help_->ShowContents();
}

// A new AboutF with main_'s values is created for each showing, under the arrow cursor. It is
// shown only if it finished its creation, then freed.
void UpfoldF::ShowAbout() {
  OpenDialog(main_.GetUi(), false,
             [this] { return std::make_unique<AboutF>(main_.Values(), this); });
}

}  // namespace upfold
