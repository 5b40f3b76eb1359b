/*
 * Builds the modal dialog for a batch viewer and connects its widgets to the BatchViewer it owns.
 * The menu's Open and the tool button call Choose, and Apply then resets the model and sets the
 * caption, panels and visibility from the result. Column title clicks sort, the navigator moves
 * the current row or the bookmark, and Ctrl+Delete deletes a reject. After each of these,
 * RowChanged sets which navigator buttons can act and fills the reasons panel. The first choice
 * waits for the first activation, and done closes the tables before the dialog ends.
 */
#include "viewers/ui/BatchViewF.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/AppContext.h"
#include "app/ui/QtUi.h"
#include "data/Ui.h"
#include "viewers/ui/BatchRowsModel.h"

namespace upfold {

namespace {

// Rows have a fixed height, so the grid's height of kGridRows rows is exact.
constexpr int kRowHeight = 18;
constexpr int kGridRows = 22;
// Caps the grid width; wider column sets scroll sideways.
constexpr int kMaxGridWidth = 1000;

constexpr ViewerNames kRemoteNames{
    "ViewRemF",           "ViewRemoteSB",
    "View other batches", "Choose new remote file to view",
    "ViewRemDBG",         "Click on Date,Type or Emp buttons to change sort sequence",
    "ViewRemDBN"};
constexpr ViewerNames kRejectNames{
    "ViewRejF",           "ViewRejectSB",
    "View other rejects", "Choose new reject file",
    "ViewRejDBG",         "Click on Title buttons to change sort sequence",
    "ViewRejDBN"};

// Icons come from the parent's style; text sits under the icon.
QToolButton* MakeToolButton(QWidget* parent, const char* name, const char* text, const char* hint,
                            QStyle::StandardPixmap icon) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setText(QString::fromLatin1(text));
  button->setToolTip(QString::fromLatin1(hint));
  button->setIcon(parent->style()->standardIcon(icon));
  button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  button->setAutoRaise(true);
  return button;
}

QLabel* MakePanel(QWidget* parent, const char* name, const char* hint) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setFrameShape(QFrame::Panel);
  label->setFrameShadow(QFrame::Sunken);
  // An empty hint leaves the panel without a tooltip, as the remote viewer's panels are.
  if (hint[0] != '\0') label->setToolTip(QString::fromLatin1(hint));
  return label;
}

// Matched by index with kNavButtons, so the two arrays must keep the same order.
constexpr std::array<QStyle::StandardPixmap, 8> kNavIcons = {
    QStyle::SP_MediaSkipBackward, QStyle::SP_MediaSeekBackward, QStyle::SP_ArrowLeft,
    QStyle::SP_ArrowRight,        QStyle::SP_MediaSeekForward,  QStyle::SP_MediaSkipForward,
    QStyle::SP_DialogSaveButton,  QStyle::SP_DialogOpenButton};

}  // namespace

BatchViewF::BatchViewF(AppContext& ctx, VantroDM& dm, const ViewerKind& kind,
                       const ViewerNames& names, std::string startDir, QWidget* parent)
    : QDialog(parent), ctx_(ctx), viewer_(ctx, dm, kind, std::move(startDir)) {
  setObjectName(QString::fromLatin1(names.window));
  setWindowTitle(QString::fromLatin1(kind.emptyCaption));
  // Modal, so the application's other windows wait while a batch is viewed.
  setModal(true);

  auto* layout = new QVBoxLayout(this);
  // The client area ends 20 pixels right of the tool panel and below the status panel.
  layout->setContentsMargins(8, 4, 20, 20);
  layout->setSpacing(4);

  auto* menu = new QMenuBar(this);
  menu->setObjectName("MainMenu1");
  QMenu* file = menu->addMenu(QStringLiteral("&File"));
  file->setObjectName("File1");
  // Open and the Choose tool button share ChooseClick; Exit and the Exit button both reject the
  // dialog, which reaches done.
  QAction* open = file->addAction(QStringLiteral("&Open"), this, [this] { ChooseClick(); });
  open->setObjectName("Open1");
  QAction* close = file->addAction(QStringLiteral("&Close"), this, [this] { CloseClick(); });
  close->setObjectName("Close1");
  file->addSeparator();
  QAction* exit = file->addAction(QStringLiteral("E&xit"), this, [this] { QDialog::reject(); });
  exit->setObjectName("Exit1");
  QMenu* edit = menu->addMenu(QStringLiteral("&Edit"));
  edit->setObjectName("Edit1");
  edit->addAction(QStringLiteral("&Copy"))->setObjectName("Copy1");  // no action
  layout->setMenuBar(menu);

  auto* panel1 = new QFrame(this);
  panel1->setObjectName("Panel1");
  panel1->setFrameShape(QFrame::StyledPanel);
  auto* tools = new QHBoxLayout(panel1);
  tools->setContentsMargins(4, 2, 4, 2);
  QToolButton* choose = MakeToolButton(panel1, names.chooseButton, names.chooseText,
                                       names.chooseHint, QStyle::SP_DialogOpenButton);
  QToolButton* exitSB =
      MakeToolButton(panel1, "ExitSB", "Exit", "Exit ", QStyle::SP_DialogCloseButton);
  connect(choose, &QToolButton::clicked, this, [this] { ChooseClick(); });
  connect(exitSB, &QToolButton::clicked, this, [this] { QDialog::reject(); });
  tools->addWidget(choose);
  tools->addWidget(exitSB);
  tools->addStretch();
  layout->addWidget(panel1);

  model_ = new BatchRowsModel(viewer_, this);
  grid_ = new QTableView(this);
  grid_->setObjectName(QString::fromLatin1(names.grid));
  grid_->setToolTip(QString::fromLatin1(names.gridHint));
  grid_->setModel(model_);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setWordWrap(false);
  grid_->setTabKeyNavigation(false);
  grid_->verticalHeader()->hide();
  grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  grid_->verticalHeader()->setDefaultSectionSize(kRowHeight);
  QHeaderView* titles = grid_->horizontalHeader();
  titles->setSectionsClickable(true);
  titles->setSectionResizeMode(QHeaderView::Interactive);
  titles->setHighlightSections(false);
  titles->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  QPalette colours = grid_->palette();
  // The selected row keeps black text on a light blue, in place of the style's highlight.
  colours.setColor(QPalette::HighlightedText, Qt::black);
  colours.setColor(QPalette::Highlight, QColor(153, 201, 239));
  grid_->setPalette(colours);
  // Display widths count characters of the width of a digit, about that of a capital.
  const int charWidth = grid_->fontMetrics().horizontalAdvance(QLatin1Char('0'));
  int gridWidth = 4 + grid_->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  for (int col = 0; col < static_cast<int>(kind.columns.size()); ++col) {
    // e.g. a 9-character column with a 7-pixel digit is 9 * 7 + 8 = 71 pixels; gridWidth starts
    // with 4 pixels and the scroll bar's width.
    const int width = kind.columns[static_cast<std::size_t>(col)].width * charWidth + 8;
    grid_->setColumnWidth(col, width);
    gridWidth += width;
  }
  // The height fits kGridRows rows, the title row and 20 pixels; e.g. 22 * 18 = 396 for the rows.
  grid_->setFixedSize(std::min(gridWidth, kMaxGridWidth),
                      kGridRows * kRowHeight + titles->sizeHint().height() + 20);
  connect(titles, &QHeaderView::sectionClicked, this, [this](int column) { TitleClick(column); });
  // Every change of current row, by keys, clicks or GoToRow, refreshes the navigator and reasons.
  connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this] { RowChanged(); });
  // The filter sees the grid's keys first, for Ctrl+Delete and Insert.
  grid_->installEventFilter(this);
  layout->addWidget(grid_);
  // The tool panel, red line and status panel take the grid's fixed width, so they line up.
  panel1->setFixedWidth(grid_->width());

  navigator_ = new QWidget(this);
  navigator_->setObjectName(QString::fromLatin1(names.navigator));
  auto* navLayout = new QHBoxLayout(navigator_);
  navLayout->setContentsMargins(0, 0, 0, 0);
  navLayout->setSpacing(0);
  for (std::size_t i = 0; i < kNavButtons.size(); ++i) {
    auto* button = new QToolButton(navigator_);
    button->setObjectName(QString::fromLatin1(names.navigator) +
                          QString::fromLatin1(kNavButtons[i].name));
    button->setToolTip(QString::fromLatin1(kNavButtons[i].hint));
    button->setIcon(style()->standardIcon(kNavIcons[i]));
    const NavButton which = kNavButtons[i].button;
    // which is captured by value, so each button reports its own NavButton.
    connect(button, &QToolButton::clicked, this, [this, which] { NavigatorClick(which); });
    navLayout->addWidget(button);
    // navButtons_[i] matches kNavButtons[i], which RowChanged relies on when enabling.
    navButtons_[i] = button;
  }
  layout->addWidget(navigator_, 0, Qt::AlignLeft);

  shape1_ = new QFrame(this);
  shape1_->setObjectName("Shape1");
  shape1_->setFixedSize(grid_->width(), 2);
  shape1_->setAutoFillBackground(true);
  QPalette red = shape1_->palette();
  red.setColor(QPalette::Window, Qt::red);
  shape1_->setPalette(red);
  layout->addWidget(shape1_);

  panel2_ = new QFrame(this);
  panel2_->setObjectName("Panel2");
  panel2_->setFixedWidth(grid_->width());
  auto* status = new QHBoxLayout(panel2_);
  status->setContentsMargins(0, 0, 0, 0);
  // Only a reject viewer makes Panel5, for the reasons; RowChanged skips the reasons text when
  // panel5_ is null.
  const bool reject = kind.reject;
  panel4_ = MakePanel(panel2_, "Panel4", reject ? "This is the name of the rejected file" : "");
  // Stretch factors 3, 3 and 1 share the width among the name, reasons and count panels.
  status->addWidget(panel4_, 3);
  if (reject) {
    panel5_ = MakePanel(panel2_, "Panel5", "Displays the error(s) in the selected record");
    QFont small = panel5_->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    panel5_->setFont(small);
    QPalette text = panel5_->palette();
    text.setColor(QPalette::WindowText, Qt::red);
    panel5_->setPalette(text);
    status->addWidget(panel5_, 3);
  }
  panel3_ =
      MakePanel(panel2_, "Panel3", reject ? "Total number of records in this reject file" : "");
  status->addWidget(panel3_, 1);
  layout->addWidget(panel2_);
  // The dialog takes its layout's size and cannot be resized.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // Until a file is shown only the menu and tool panel are visible.
  ShowBatch(false);
  SetWindowCreated();
}

BatchViewF::~BatchViewF() = default;

int BatchViewF::CurrentRow() const {
  const QModelIndex current = grid_->currentIndex();
  // -1 when the grid has no current cell; callers clamp it to 0.
  return current.isValid() ? current.row() : -1;
}

bool BatchViewF::event(QEvent* event) {
  // activated_ makes the first choice happen once, on the first activation only.
  if (event->type() == QEvent::WindowActivate && !activated_) {
    activated_ = true;
    // After the activation has been handled: the choice opens dialogs and message boxes.
    QTimer::singleShot(0, this, [this] { Apply(viewer_.FirstActivation()); });
  }
  return QDialog::event(event);
}

void BatchViewF::ChooseClick() {
  Apply(viewer_.Choose());
}

void BatchViewF::CloseClick() {
  // Hide keeps the tables open; the model reset makes the grid see no rows, and RowChanged then
  // disables the navigator.
  viewer_.Hide();
  model_->Refresh();
  ShowBatch(false);
  RowChanged();
}

void BatchViewF::Apply(ChooseResult result) {
  // A cancel or a refused name changes nothing on screen.
  if (result == ChooseResult::Unchanged) return;
  model_->Refresh();
  // After a failure Caption gives the empty caption and both panels are cleared.
  setWindowTitle(ToDisplayText(viewer_.Caption()));
  const bool shown = result == ChooseResult::Shown;
  panel3_->setText(shown ? ToDisplayText(viewer_.CountText()) : QString());
  panel4_->setText(shown ? ToDisplayText(viewer_.Path()) : QString());
  ShowBatch(shown);
  if (shown) GoToRow(0);
  RowChanged();
}

void BatchViewF::ShowBatch(bool visible) {
  for (QWidget* widget : {static_cast<QWidget*>(grid_), navigator_, static_cast<QWidget*>(shape1_),
                          static_cast<QWidget*>(panel2_)})
    widget->setVisible(visible);
}

void BatchViewF::TitleClick(int column) {
  if (!viewer_.SortByColumn(column)) return;
  model_->Refresh();
  GoToRow(0);
  RowChanged();
}

void BatchViewF::GoToRow(std::uint64_t row) {
  // An empty grid has no row to move to, and index() would be invalid.
  if (model_->rowCount() == 0) return;
  const QModelIndex index = model_->index(static_cast<int>(row), 0);
  grid_->setCurrentIndex(index);
  grid_->scrollTo(index);
}

void BatchViewF::NavigatorClick(NavButton button) {
  if (!viewer_.Shown()) return;
  // With no current row, moves count from row 0.
  const int current = std::max(CurrentRow(), 0);
  if (button == NavButton::SetBookmark) {
    viewer_.SetBookmark(static_cast<std::uint64_t>(current));
    RowChanged();
  } else if (button == NavButton::GotoBookmark) {
    if (const std::optional<std::uint64_t> row = viewer_.BookmarkRow()) GoToRow(*row);
  } else if (const std::optional<std::uint64_t> row =
                 NavTarget(button, static_cast<std::uint64_t>(current), viewer_.Rows()->Count())) {
    GoToRow(*row);
  }
}

void BatchViewF::RowChanged() {
  const bool shown = viewer_.Shown();
  const std::uint64_t count = shown ? viewer_.Rows()->Count() : 0;
  // All eight buttons are set from the same current row and count; with nothing shown the count is
  // 0, so each is disabled.
  const std::uint64_t current = static_cast<std::uint64_t>(std::max(CurrentRow(), 0));
  for (std::size_t i = 0; i < kNavButtons.size(); ++i)
    navButtons_[i]->setEnabled(
        NavEnabled(kNavButtons[i].button, current, count, viewer_.HasBookmark()));
  if (panel5_ != nullptr)
    panel5_->setText(shown && CurrentRow() >= 0 ? ToDisplayText(viewer_.Reasons(current))
                                                : QString());
}

bool BatchViewF::eventFilter(QObject* watched, QEvent* event) {
  if (watched == grid_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (viewer_.Kind().reject && key->key() == Qt::Key_Delete &&
        key->modifiers() == Qt::ControlModifier) {
      DeleteCurrent();
      return true;
    }
    // A new row would stay untouched (no cell can be edited) and leaving it cancels it, so
    // the grid's insert command adds nothing.
    if (key->key() == Qt::Key_Insert) return true;
  }
  return QDialog::eventFilter(watched, event);
}

void BatchViewF::DeleteCurrent() {
  const int row = CurrentRow();
  if (row < 0 || !viewer_.Shown()) return;
  // DeleteRow asks and reports by itself; the model is refreshed whatever it returns, since a
  // failed delete also resets the rows.
  viewer_.DeleteRow(static_cast<std::uint64_t>(row));
  model_->Refresh();
  panel3_->setText(ToDisplayText(viewer_.CountText()));
  const std::uint64_t count = viewer_.Rows()->Count();
  // The same row index, clamped to the new last row: deleting row 9 of 10 leaves 9 rows and
  // selects row 8.
  if (count > 0) GoToRow(std::min<std::uint64_t>(static_cast<std::uint64_t>(row), count - 1));
  RowChanged();
}

void BatchViewF::done(int result) {
  // done is reached by Exit, Escape and the close box; the tables close first, and the model reset
  // stops the view asking for rows that no longer exist.
  viewer_.Close();
  model_->Refresh();
  QDialog::done(result);
}

ViewRemF::ViewRemF(AppContext& ctx, VantroDM& dm, std::string startDir, QWidget* parent)
    : BatchViewF(ctx, dm, RemoteViewerKind(), kRemoteNames, std::move(startDir), parent) {}

// A reject viewer gets no start folder, so FirstActivation starts it in the data path.
ViewRejF::ViewRejF(AppContext& ctx, VantroDM& dm, QWidget* parent)
    : BatchViewF(ctx, dm, RejectViewerKind(), kRejectNames, {}, parent) {}

}  // namespace upfold
