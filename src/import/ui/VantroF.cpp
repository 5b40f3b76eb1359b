/*
 * Shows the results of one import in a modal window. The constructor builds fixed-size grids and
 * rules, then settles the file date and the workstation id. Each showing not caused by the system
 * creates a new ResultsRun and arms runPending_, and the next activation queues FormActivate,
 * which drives the run with this window as its view. The run fills the file grid through
 * SetFileCell, where row 0 holds the headings, and adds budget warnings, whose first row reveals
 * their grid. FitWindow moves the lower rule and the OK button after every change. Closing is
 * refused while running, and FormClose closes the run once.
 */
#include "import/ui/VantroF.h"

#include <QEvent>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTableWidget>
#include <QTimer>
#include <exception>
#include <numeric>

#include "app/AppContext.h"
#include "app/DateConversions.h"
#include "app/ui/QtUi.h"
#include "data/DirectAccess.h"
#include "data/FixedText.h"
#include "data/Ui.h"
#include "import/VantroDM.h"

namespace upfold {

namespace {

// The trailing space separates the caption from the "(check only)" that SetRequest appends.
constexpr const char* kCaption = "Marrowfield  Remote Import Processing ";
constexpr const char* kRunStopped = "The import stopped before its end.";

// The designed layout, in pixels of the client area.
constexpr int kClientWidth = 840;
constexpr int kLabelHeight = 18;
constexpr int kLabel2Top = 10;
// The tops chain downward: the file grid at 30 (10+18+2), Shape1 at 192, the budget label at 202,
// the budget grids at 222 and Shape2 at 382.
constexpr int kFileGridTop = kLabel2Top + kLabelHeight + 2;
constexpr int kFileGridHeight = 150;
constexpr int kShape1Top = kFileGridTop + kFileGridHeight + 12;
constexpr int kBudgetLabelTop = kShape1Top + 10;
constexpr int kBudgetGridTop = kBudgetLabelTop + kLabelHeight + 2;
constexpr int kBudgetGridHeight = 150;
constexpr int kShape2Top = kBudgetGridTop + kBudgetGridHeight + 10;
constexpr int kOkGap = 8;  // from Shape2 down to OKBB
constexpr int kOkWidth = 90;
constexpr int kOkHeight = 28;
constexpr int kBottomMargin = 12;
constexpr int kRowHeight = 20;
constexpr int kGridExtra = 25;      // frame and scroll bar beside the columns
constexpr int kSideBySideGap = 10;  // of each budget grid from the window's centre

// FitHeadingFont never goes below 6 points and steps down 0.5 points at a time.
constexpr qreal kSmallestHeadingPoints = 6;
constexpr qreal kHeadingPointStep = 0.5;

// The width a heading section needs for this text in the header's font and style.
int HeadingWidth(const QHeaderView* header, const QFont& font, const QString& text) {
  QStyleOptionHeader option;
  // The header's style state is copied but its font is replaced, so candidate sizes can be
  // measured before any is set on the header.
  option.initFrom(header);
  option.fontMetrics = QFontMetrics(font);
  option.text = text;
  return header->style()
      ->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), header)
      .width();
}

// The headings use the header's font, made smaller where a heading would not fit its column
// at the designed widths.
void FitHeadingFont(QTableWidget* grid, const char* const* headings, const int* widths, int count) {
  QHeaderView* header = grid->horizontalHeader();
  QFont font = header->font();
  // A font sized in pixels reports no point size, so the size actually shown is taken instead and
  // the steps below have something to subtract from.
  if (font.pointSizeF() <= 0) font.setPointSizeF(QFontInfo(font).pointSizeF());
  const auto allFit = [&] {
    for (int col = 0; col < count; ++col)
      if (HeadingWidth(header, font, QString::fromLatin1(headings[col])) > widths[col])
        return false;
    return true;
  };
  // For example, 8.25 points steps down to 6.25 and stops there, because another step would give
  // 5.75. If even the smallest size does not fit, that size is kept.
  while (!allFit() && font.pointSizeF() - kHeadingPointStep >= kSmallestHeadingPoints)
    font.setPointSizeF(font.pointSizeF() - kHeadingPointStep);
  header->setFont(font);
}

// Headings stay empty until the run writes them (a header without its items numbers its
// columns).
QTableWidget* MakeGrid(QWidget* parent, const char* name, int columns) {
  auto* grid = new QTableWidget(0, columns, parent);
  grid->setObjectName(QString::fromLatin1(name));
  grid->verticalHeader()->hide();
  grid->verticalHeader()->setDefaultSectionSize(kRowHeight);
  // Fixed sections keep the widths that SizeGrid sets.
  grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  grid->horizontalHeader()->setHighlightSections(false);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setSelectionMode(QAbstractItemView::NoSelection);
  grid->setFocusPolicy(Qt::NoFocus);
  grid->setWordWrap(false);
  grid->setHorizontalHeaderLabels(QStringList(columns, QString()));
  return grid;
}

QFrame* MakeRule(QWidget* parent, const char* name) {
  auto* rule = new QFrame(parent);
  rule->setObjectName(QString::fromLatin1(name));
  rule->setFrameShape(QFrame::HLine);
  rule->setFrameShadow(QFrame::Sunken);
  return rule;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const char* text) {
  auto* label = new QLabel(QString::fromLatin1(text), parent);
  label->setObjectName(QString::fromLatin1(name));
  QFont bold = label->font();
  bold.setBold(true);
  label->setFont(bold);
  return label;
}

// A cell whose text is wider than its column shows the whole text as its tooltip.
void SetCell(QTableWidget* grid, int row, int col, const QString& text) {
  QTableWidgetItem* item = grid->item(row, col);
  if (item == nullptr) {
    item = new QTableWidgetItem(text);
    grid->setItem(row, col, item);
  } else if (item->text() != text) {
    item->setText(text);
  } else {
    return;
  }
  const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
  // For example, 100 pixels of text with a margin of 3 needs a column of at least 106.
  const bool fits =
      grid->fontMetrics().horizontalAdvance(text) + 2 * margin <= grid->columnWidth(col);
  // An empty tooltip removes one left by earlier, longer text.
  item->setToolTip(fits ? QString() : text);
}

}  // namespace

VantroF::VantroF(AppContext& ctx, VantroDM& dm, ReportDevices devices, QWidget* parent)
    : QDialog(parent), ctx_(ctx), dm_(dm), devices_(devices) {
  setObjectName(QStringLiteral("VantroF"));
  setWindowTitle(QString::fromLatin1(kCaption));
  BuildControls();
  // OK stays hidden until the run has finished, when FormActivate or ShowOK shows it.
  okBB_->hide();
  RunValues& v = ctx_.values;
  // The import command has reported a working date that cannot be converted.
  const std::string fileDate = DateToFileDate(v.SystemDate, true, ctx_.formats, ctx_.ui);
  // An empty result keeps the SystemFileDate that was already set.
  if (!fileDate.empty()) v.SystemFileDate = fileDate;
  // For a blank WSID the first two characters of parameter 4 are used, or fewer if it is shorter.
  if (Trim(v.WSID).empty()) v.WSID = v.Param(4).substr(0, 2);
  SetWindowCreated();
}

// The run closes the budget files and the other direct-access files it opened.
VantroF::~VantroF() = default;

void VantroF::BuildControls() {
  label2_ = MakeLabel(this, "Label2", "Import Processing Results");
  label2_->setAlignment(Qt::AlignCenter);
  fileSG_ = MakeGrid(this, "FileSG", static_cast<int>(kFileWidths.size()));
  shape1_ = MakeRule(this, "Shape1");
  labelPhaseBudget_ = MakeLabel(this, "LabelPhaseBudget", "Fee Budget Phase Warnings");
  budgetPhaseSG_ = MakeGrid(this, "BudgetPhaseSG", static_cast<int>(kPhaseWidths.size()));
  labelCaseBudget_ = MakeLabel(this, "LabelCaseBudget", "Case Budget Warnings");
  caseBudgetSG_ = MakeGrid(this, "CaseBudgetSG", static_cast<int>(kCaseWidths.size()));
  shape2_ = MakeRule(this, "Shape2");
  FitHeadingFont(fileSG_, kFileSGHeadings.data(), kFileWidths.data(),
                 static_cast<int>(kFileWidths.size()));
  FitHeadingFont(budgetPhaseSG_, kBudgetPhaseHeadings.data(), kPhaseWidths.data(),
                 static_cast<int>(kPhaseWidths.size()));
  FitHeadingFont(caseBudgetSG_, kCaseBudgetHeadings.data(), kCaseWidths.data(),
                 static_cast<int>(kCaseWidths.size()));
  okBB_ = new QPushButton(QStringLiteral("OK"), this);
  okBB_->setObjectName(QStringLiteral("OKBB"));
  okBB_->setDefault(true);
  connect(okBB_, &QPushButton::clicked, this, [this] { OKBBClick(); });
  // The budget parts stay hidden until the first warning of their kind.
  for (QWidget* hidden :
       {static_cast<QWidget*>(shape1_), static_cast<QWidget*>(labelPhaseBudget_),
        static_cast<QWidget*>(budgetPhaseSG_), static_cast<QWidget*>(labelCaseBudget_),
        static_cast<QWidget*>(caseBudgetSG_)})
    hidden->hide();
  // With this, the window has its designed fixed size before it is first shown.
  FormShow();  // the designed layout, also before the first showing
}

void VantroF::SetRequest(const ImportRequest& request) {
  request_ = request;
  // The title is rebuilt each time, so a previous "(check only)" does not stay.
  setWindowTitle(QString::fromLatin1(kCaption) +
                 (request.checkOnly ? QStringLiteral("(check only)") : QString()));
}

void VantroF::showEvent(QShowEvent* event) {
  // Each showing runs the import once, over the list as it stands. A window restored from
  // its icon is not shown anew (that show event comes from the system).
  if (!event->spontaneous() && !running_) {
    FormShow();
    // The previous run object is freed before the next one is built.
    results_.reset();
    results_ = std::make_unique<ResultsRun>(ctx_, dm_, *this, request_, devices_);
    results_->Show();
    // This only arms the run: it starts at the next activation, not in the show event.
    runPending_ = true;
    finished_ = false;
    closed_ = false;
  }
  QDialog::showEvent(event);
}

void VantroF::FormShow() {
  SizeGrid(fileSG_, kFileWidths.data(), static_cast<int>(kFileWidths.size()), kFileGridHeight);
  SizeGrid(budgetPhaseSG_, kPhaseWidths.data(), static_cast<int>(kPhaseWidths.size()),
           kBudgetGridHeight);
  SizeGrid(caseBudgetSG_, kCaseWidths.data(), static_cast<int>(kCaseWidths.size()),
           kBudgetGridHeight);
  fileSG_->move(0, kFileGridTop);
  budgetPhaseSG_->move(0, kBudgetGridTop);
  caseBudgetSG_->move(0, kBudgetGridTop);
  okBB_->resize(kOkWidth, kOkHeight);
  for (QWidget* widget : {static_cast<QWidget*>(fileSG_), static_cast<QWidget*>(budgetPhaseSG_),
                          static_cast<QWidget*>(caseBudgetSG_), static_cast<QWidget*>(okBB_)})
    CentreX(widget);
  label2_->setGeometry(fileSG_->x(), kLabel2Top, fileSG_->width(), kLabelHeight);
  shape1_->setGeometry(1, kShape1Top, kClientWidth - 2, 2);
  shape2_->setGeometry(1, kShape2Top, shape1_->width(), 2);
  okBB_->move(okBB_->x(), kShape2Top + kOkGap);
  PlaceBudgetGrids();
  setFixedSize(kClientWidth, okBB_->y() + okBB_->height() + kBottomMargin);
}

void VantroF::SizeGrid(QTableWidget* grid, const int* widths, int count, int height) {
  for (int col = 0; col < count; ++col) grid->setColumnWidth(col, widths[col]);
  grid->resize(std::accumulate(widths, widths + count, 0) + kGridExtra, height);
}

void VantroF::CentreX(QWidget* widget) {
  widget->move((kClientWidth - widget->width()) / 2, widget->y());
}

bool VantroF::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate && runPending_) {
    // Cleared at once, so a later activation, for instance after a message box closes, does not
    // start a second run.
    runPending_ = false;
    // After the activation has been handled: the run shows message boxes of its own.
    QTimer::singleShot(0, this, [this] { FormActivate(); });
  }
  return QDialog::event(event);
}

void VantroF::FormActivate() {
  // While running_ is set, reject ignores Esc and the close button.
  running_ = true;
  ctx_.ui.HourglassCursor();
  try {
    results_->Activate();
  } catch (const ProgramEndRequested&) {
    // Told already; the window closes with its tables and the program ends after it.
    endsProgram_ = true;
  } catch (const std::exception& e) {
    // What the run did not catch ends it here, not the program; the window can still close.
    ctx_.ui.Error(std::string(kRunStopped) + "\r\r" + e.what() + kContactLine);
  }
  running_ = false;
  finished_ = true;
  // The window closes as rejected. done then runs FormClose, and QtImportWindow reads EndsProgram.
  if (endsProgram_) {
    ctx_.ui.ArrowCursor();
    done(QDialog::Rejected);
    return;
  }
  okBB_->show();
  ctx_.ui.ArrowCursor();
  FitWindow();
}

void VantroF::OKBBClick() {
  accept();
}

void VantroF::reject() {
  if (running_) return;
  QDialog::reject();
}

void VantroF::done(int result) {
  // FormClose runs before the dialog finishes. Its closed_ flag makes a second call do nothing.
  FormClose();
  QDialog::done(result);
}

void VantroF::FormClose() {
  if (closed_) return;
  closed_ = true;
  if (results_) results_->Close();
  dm_.RejectFileTB.SetIndexName("");
  dm_.RejectDescFileTB.SetIndexName("");
  // The request goes back to its default until SetRequest sets one again.
  request_ = ImportRequest{};
}

void VantroF::SetFileRowCount(int rows) {
  // The run's counts include the heading row, so 5 gives 4 grid rows, and 0 or 1 give none.
  fileSG_->setRowCount(std::max(rows - 1, 0));
}

void VantroF::SetFileCell(int col, int row, const std::string& text) {
  if (col < 0 || col >= fileSG_->columnCount()) return;
  const QString shown = ToDisplayText(text);
  // Row 0 is the heading item. A larger row maps to grid row minus 1 and grows the grid: row 7 on
  // a 4-row grid sets 7 rows and writes grid row 6.
  if (row == 0) {
    fileSG_->setHorizontalHeaderItem(col, new QTableWidgetItem(shown));
    return;
  }
  if (row > fileSG_->rowCount()) fileSG_->setRowCount(row);
  SetCell(fileSG_, row - 1, col, shown);
}

std::string VantroF::FileCell(int col, int row) const {
  const QTableWidgetItem* item =
      row == 0 ? fileSG_->horizontalHeaderItem(col) : fileSG_->item(row - 1, col);
  // A cell or heading never written reads as empty.
  return item == nullptr ? std::string() : FromDisplayText(item->text());
}

int VantroF::FileRowCount() const {
  // The added 1 counts the heading row, matching SetFileRowCount.
  return fileSG_->rowCount() + 1;
}

// Cells are written as the run goes; painting happens when the run lets events through,
// which it does at most every few milliseconds.
void VantroF::Repaint() {
  update();
}

void VantroF::ShowOK() {
  okBB_->show();
  ctx_.ui.ArrowCursor();
  FitWindow();
}

void VantroF::AddWarningRow(QTableWidget* grid, QLabel* label, const std::string* cells,
                            const char* const* headings, int count) {
  // The first row of a grid sets its headings and shows the grid and its label.
  if (grid->rowCount() == 0) {
    QStringList labels;
    for (int col = 0; col < count; ++col) labels << QString::fromLatin1(headings[col]);
    grid->setHorizontalHeaderLabels(labels);
    grid->show();
    label->show();
  }
  const int row = grid->rowCount();
  grid->setRowCount(row + 1);
  // cells must hold count entries.
  for (int col = 0; col < count; ++col) SetCell(grid, row, col, ToDisplayText(cells[col]));
}

void VantroF::AddPhaseWarning(const std::array<std::string, 5>& row) {
  AddWarningRow(budgetPhaseSG_, labelPhaseBudget_, row.data(), kBudgetPhaseHeadings.data(),
                static_cast<int>(row.size()));
  FitWindow();
}

void VantroF::AddCaseWarning(const std::array<std::string, 4>& row) {
  AddWarningRow(caseBudgetSG_, labelCaseBudget_, row.data(), kCaseBudgetHeadings.data(),
                static_cast<int>(row.size()));
  FitWindow();
}

void VantroF::PlaceBudgetGrids() {
  const bool phase = !budgetPhaseSG_->isHidden();
  const bool cases = !caseBudgetSG_->isHidden();
  // Side by side, the phase grid ends 10 pixels left of x 420 and the case grid starts 10 pixels
  // right of it. Otherwise each grid is centred, the hidden one too, so it is already in place
  // when shown.
  if (phase && cases) {
    const int centre = kClientWidth / 2;
    budgetPhaseSG_->move(centre - kSideBySideGap - budgetPhaseSG_->width(), kBudgetGridTop);
    caseBudgetSG_->move(centre + kSideBySideGap, kBudgetGridTop);
  } else {
    CentreX(budgetPhaseSG_);
    CentreX(caseBudgetSG_);
  }
  // Each label takes the x position and width of its grid.
  labelPhaseBudget_->setGeometry(budgetPhaseSG_->x(), kBudgetLabelTop, budgetPhaseSG_->width(),
                                 kLabelHeight);
  labelCaseBudget_->setGeometry(caseBudgetSG_->x(), kBudgetLabelTop, caseBudgetSG_->width(),
                                kLabelHeight);
}

void VantroF::FitWindow() {
  const bool budgets = !budgetPhaseSG_->isHidden() || !caseBudgetSG_->isHidden();
  shape1_->setVisible(budgets);
  PlaceBudgetGrids();
  // Without warnings the window ends under the results grid.
  shape2_->move(shape2_->x(), budgets ? kShape2Top : kShape1Top);
  okBB_->move(okBB_->x(), shape2_->y() + kOkGap);
  setFixedSize(kClientWidth, okBB_->y() + okBB_->height() + kBottomMargin);
}

}  // namespace upfold
