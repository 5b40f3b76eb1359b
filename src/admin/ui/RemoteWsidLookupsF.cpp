/*
 * Builds the Remote WSID Lookups window and passes every user event to the RemoteWsidLookups logic
 * in logic_. The button bar, the grid and the add panel's WSID edit, radio buttons, employee combo
 * and name label are built here. Most handlers call logic_ inside Guarded and then call Refresh,
 * which copies rows, flags, the label text and the requested focus back into the widgets.
 * FirstActivation runs the logic's FormActivate and fills the employee combo only when that
 * succeeds.
 */
#include "admin/ui/RemoteWsidLookupsF.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "admin/ui/GuardedHandler.h"
#include "app/AppContext.h"
#include "app/ui/QtUi.h"

namespace upfold {

RemoteWsidLookupsF::RemoteWsidLookupsF(AppContext& ctx, VantroDM& dm, int& selectedRow,
                                       QWidget* parent)
    : WsidListF(ctx, parent), logic_(ctx, dm, selectedRow) {
  setObjectName("RemoteWsidLookupsF");
  setWindowTitle(QString::fromLatin1(RemoteWsidLookups::kCaption));
  // A navy window with purple panels and white text.
  setStyleSheet(
      "QDialog#RemoteWsidLookupsF { background: #000080; }"
      "QFrame#Panel3, QFrame#Panel2 { background: #800080; }"
      "QFrame#Panel2 QLabel, QFrame#Panel2 QRadioButton { color: white; }");

  auto* layout = new QVBoxLayout(this);
  const ButtonBar bar = MakeButtonBar();
  // The stretch after the bar's buttons keeps them together at the left.
  static_cast<QHBoxLayout*>(bar.panel->layout())->addStretch();
  layout->addWidget(bar.panel);

  // The grid has kFirstRows - 1 body rows because row 0 of logic_.Rows() becomes the header. The
  // widths are 91, 99 and 238 pixels, and the minimum width adds both frames and 20 pixels to
  // their sum.
  MakeGrid(RemoteWsidLookups::kFirstRows - 1, {91, 99, 238});
  grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  // The headers stay blank until Refresh writes the titles from row 0.
  grid_->setHorizontalHeaderLabels({"", "", ""});
  grid_->setMinimumWidth(91 + 99 + 238 + 2 * grid_->frameWidth() + 20);
  layout->addWidget(grid_);

  auto* line = new QFrame(this);
  line->setObjectName("Shape1");
  line->setFrameShape(QFrame::HLine);
  layout->addWidget(line);

  auto* panel = new QFrame(this);
  panel->setObjectName("Panel2");
  addPanel_ = panel;
  auto* panelLayout = new QVBoxLayout(panel);
  auto* wsidRow = new QHBoxLayout;
  wsidRow->addWidget(new QLabel(QStringLiteral("WSID"), panel));
  wsidRow->addWidget(MakeWsidEdit(panel));
  wsidRow->addStretch();
  panelLayout->addLayout(wsidRow);
  auto* choice = new QHBoxLayout;
  allEmp_ = new QRadioButton(QString::fromLatin1(RemoteWsidLookups::kAllEmployees), panel);
  allEmp_->setObjectName("AllEmpRB");
  allEmp_->setChecked(true);
  oneEmp_ = new QRadioButton(QStringLiteral("One employee"), panel);
  oneEmp_->setObjectName("OneEmpRB");
  choice->addWidget(allEmp_);
  choice->addWidget(oneEmp_);
  choice->addStretch();
  panelLayout->addLayout(choice);
  auto* employee = new QHBoxLayout;
  empCode_ = new QComboBox(panel);
  empCode_->setObjectName("EmpCodeDBLC");
  // The combo stays disabled until One employee is chosen, and Refresh then follows
  // logic_.ComboEnabled.
  empCode_->setEditable(true);
  empCode_->setEnabled(false);
  empCode_->setMinimumWidth(90);
  // The popup is a table with two columns, code and name. Its model starts empty and is filled by
  // FillCombo.
  auto* view = new QTableView(empCode_);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->verticalHeader()->hide();
  view->setStyleSheet("QTableView { background: yellow; color: maroon; }");
  empCode_->setModel(new QStandardItemModel(0, 2, empCode_));
  empCode_->setView(view);
  employee->addWidget(empCode_);
  empName_ = new QLabel(panel);
  empName_->setObjectName("EmpNameL");
  empName_->hide();
  employee->addWidget(empName_, 1);
  panelLayout->addLayout(employee);
  auto* ok = new QPushButton(QStringLiteral("Add to grid"), panel);
  ok->setObjectName("OKBB");
  ok->setDefault(true);
  panelLayout->addWidget(ok, 0, Qt::AlignLeft);
  // The add panel stays hidden until Add is clicked, and Refresh then follows AddPanelVisible.
  panel->hide();
  layout->addWidget(panel);

  Ui& ui = ctx_.ui;
  connect(bar.add, &QPushButton::clicked, this, [this, &ui] {
    Guarded(ui, [&] { logic_.AddBBClick(); });
    Refresh();
  });
  connect(bar.del, &QPushButton::clicked, this, [this, &ui] {
    Guarded(ui, [&] { logic_.DeleteBBClick(); });
    Refresh();
  });
  connect(save_, &QPushButton::clicked, this, [this, &ui] {
    Guarded(ui, [&] { logic_.SaveBBClick(); });
    Refresh();
  });
  // Exit goes through close(), so it meets the same check as any other way of closing.
  connect(bar.exit, &QPushButton::clicked, this, [this] { close(); });
  connect(ok, &QPushButton::clicked, this, [this, &ui] {
    Guarded(ui, [&] {
      logic_.OKBBClick(FromDisplayText(wsid_->text()), FromDisplayText(empCode_->currentText()));
    });
    Refresh();
  });
  connect(allEmp_, &QRadioButton::clicked, this, [this] {
    // Clearing the combo's index and text leaves no employee code behind from an earlier pick.
    logic_.AllEmpRBClick();
    empCode_->setCurrentIndex(-1);
    empCode_->setEditText(QString());
    Refresh();
  });
  connect(oneEmp_, &QRadioButton::clicked, this, [this] {
    logic_.OneEmpRBClick();
    Refresh();
  });
  // QComboBox::activated comes only from the user's picks. The combo shows model column 0, so
  // currentText is the employee code.
  connect(empCode_, &QComboBox::activated, this, [this, &ui](int) {
    Guarded(ui, [&] { logic_.EmpCodeDBLCChange(FromDisplayText(empCode_->currentText())); });
    Refresh();
  });
  SetWindowCreated();
}

void RemoteWsidLookupsF::FirstActivation() {
  Guarded(ctx_.ui, [&] {
    // Without an employee list the combo stays empty, and Refresh still shows the titles and the
    // state.
    if (logic_.FormActivate()) FillCombo();
  });
  Refresh();
}

void RemoteWsidLookupsF::FillCombo() {
  auto* model = static_cast<QStandardItemModel*>(empCode_->model());
  model->setHorizontalHeaderLabels({"Emp Code", "Emp Name"});
  // Each employee becomes one row: code, then LastCommaFirst name.
  for (const auto& [code, name] : logic_.Employees())
    model->appendRow(
        {new QStandardItem(ToDisplayText(code)), new QStandardItem(ToDisplayText(name))});
  auto* view = static_cast<QTableView*>(empCode_->view());
  // Widths are in digit widths: 10 for the code, 44 for the name and at least 56 for the popup.
  // For example, a 7-pixel digit gives 70, 308 and 392 pixels.
  const int digit = view->fontMetrics().horizontalAdvance(QLatin1Char('0'));
  view->setColumnWidth(0, 10 * digit);
  view->setColumnWidth(1, 44 * digit);
  view->setMinimumWidth(56 * digit);
  // No employee is chosen at first, so the edit text starts empty.
  empCode_->setCurrentIndex(-1);
  empCode_->setEditText(QString());
}

void RemoteWsidLookupsF::Refresh() {
  refreshing_ = true;
  const auto& rows = logic_.Rows();
  // The body has one row fewer than logic_.Rows(), because row 0 holds the titles.
  grid_->setRowCount(static_cast<int>(rows.size()) - 1);
  QStringList titles;
  for (const std::string& title : rows[0]) titles << ToDisplayText(title);
  grid_->setHorizontalHeaderLabels(titles);
  for (std::size_t row = 1; row < rows.size(); ++row) {
    for (int col = 0; col < 3; ++col) ShowCell(static_cast<int>(row), col, rows[row][col]);
  }
  // refreshing_ is set only while cells are written, so edits from ShowCell are not taken as the
  // user's.
  refreshing_ = false;

  allEmp_->setChecked(logic_.AllEmployeesChosen());
  oneEmp_->setChecked(!logic_.AllEmployeesChosen());
  empCode_->setEnabled(logic_.ComboEnabled());
  empName_->setVisible(logic_.NameLabelVisible());
  empName_->setText(ToDisplayText(logic_.NameLabel()));
  ShowBarAndPanel(logic_.SaveEnabled(), logic_.AddPanelVisible());
  // The focus request and the drop-down request are each cleared when read. A drop-down is handled
  // after the focus and moves the focus to the combo itself.
  switch (logic_.TakeFocus()) {
    case RemoteWsidLookups::Focus::WsidEdit:
      wsid_->setFocus();
      break;
    case RemoteWsidLookups::Focus::EmployeeCombo:
      empCode_->setFocus();
      break;
    case RemoteWsidLookups::Focus::None:
      break;
  }
  if (logic_.TakeDropDown()) {
    empCode_->setFocus();
    empCode_->showPopup();
  }
}

}  // namespace upfold
