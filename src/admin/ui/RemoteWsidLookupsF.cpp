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

namespace {

QPushButton* Button(const char* name, const char* caption, QWidget* parent) {
  auto* button = new QPushButton(QString::fromLatin1(caption), parent);
  button->setObjectName(name);
  button->setAutoDefault(false);
  return button;
}

}  // namespace

RemoteWsidLookupsF::RemoteWsidLookupsF(AppContext& ctx, VantroDM& dm, int& selectedRow,
                                       QWidget* parent)
    : QDialog(parent), ctx_(ctx), logic_(ctx, dm, selectedRow) {
  setObjectName("RemoteWsidLookupsF");
  setWindowTitle(QString::fromLatin1(RemoteWsidLookups::kCaption));
  setModal(true);
  // A navy window with purple panels and white text.
  setStyleSheet(
      "QDialog#RemoteWsidLookupsF { background: #000080; }"
      "QFrame#Panel3, QFrame#Panel2 { background: #800080; }"
      "QFrame#Panel2 QLabel, QFrame#Panel2 QRadioButton { color: white; }");

  auto* layout = new QVBoxLayout(this);
  auto* bar = new QFrame(this);
  bar->setObjectName("Panel3");
  auto* barLayout = new QHBoxLayout(bar);
  QPushButton* add = Button("AddBB", "Add ", bar);
  QPushButton* del = Button("DeleteBB", "Delete", bar);
  save_ = Button("SaveBB", "Save", bar);
  save_->setEnabled(false);
  QPushButton* exit = Button("ExitBB", "Exit", bar);
  for (QPushButton* b : {add, del, save_, exit}) barLayout->addWidget(b);
  barLayout->addStretch();
  layout->addWidget(bar);

  grid_ = new QTableWidget(RemoteWsidLookups::kFirstRows - 1, 3, this);
  grid_->setObjectName("StringGrid1");
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  grid_->setColumnWidth(0, 91);
  grid_->setColumnWidth(1, 99);
  grid_->setColumnWidth(2, 238);
  grid_->verticalHeader()->hide();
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
  wsid_ = new QLineEdit(panel);
  wsid_->setObjectName("WSIDEB");
  wsid_->setMaxLength(2);
  wsid_->setMaximumWidth(40);
  connect(wsid_, &QLineEdit::textEdited, this, [this](const QString& text) {
    const int cursor = wsid_->cursorPosition();
    wsid_->setText(text.toUpper());
    wsid_->setCursorPosition(cursor);
  });
  wsidRow->addWidget(wsid_);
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
  empCode_->setEditable(true);
  empCode_->setEnabled(false);
  empCode_->setMinimumWidth(90);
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
  panel->hide();
  layout->addWidget(panel);

  Ui& ui = ctx_.ui;
  connect(add, &QPushButton::clicked, this, [this, &ui] {
    Guarded(ui, [&] { logic_.AddBBClick(); });
    Refresh();
  });
  connect(del, &QPushButton::clicked, this, [this, &ui] {
    Guarded(ui, [&] { logic_.DeleteBBClick(); });
    Refresh();
  });
  connect(save_, &QPushButton::clicked, this, [this, &ui] {
    Guarded(ui, [&] { logic_.SaveBBClick(); });
    Refresh();
  });
  connect(exit, &QPushButton::clicked, this, [this] { close(); });
  connect(ok, &QPushButton::clicked, this, [this, &ui] {
    Guarded(ui, [&] {
      logic_.OKBBClick(FromDisplayText(wsid_->text()), FromDisplayText(empCode_->currentText()));
    });
    Refresh();
  });
  connect(allEmp_, &QRadioButton::clicked, this, [this] {
    logic_.AllEmpRBClick();
    empCode_->setCurrentIndex(-1);
    empCode_->setEditText(QString());
    Refresh();
  });
  connect(oneEmp_, &QRadioButton::clicked, this, [this] {
    logic_.OneEmpRBClick();
    Refresh();
  });
  connect(empCode_, &QComboBox::activated, this, [this, &ui](int) {
    Guarded(ui, [&] { logic_.EmpCodeDBLCChange(FromDisplayText(empCode_->currentText())); });
    Refresh();
  });
  connect(grid_, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) {
    if (!refreshing_ && row >= 0) logic_.SelectCell(row + 1);
  });
  connect(grid_, &QTableWidget::cellClicked, this, [this](int row, int) {
    if (!refreshing_) logic_.SelectCell(row + 1);
  });

  SetWindowCreated();
}

bool RemoteWsidLookupsF::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate && !activated_) {
    activated_ = true;
    // After the activation itself, so that its questions open over a window that is there.
    QTimer::singleShot(0, this, [this] { FormActivate(); });
  }
  return QDialog::event(event);
}

void RemoteWsidLookupsF::FormActivate() {
  Guarded(ctx_.ui, [&] {
    if (logic_.FormActivate()) FillCombo();
  });
  Refresh();
}

void RemoteWsidLookupsF::FillCombo() {
  auto* model = static_cast<QStandardItemModel*>(empCode_->model());
  model->setHorizontalHeaderLabels({"Emp Code", "Emp Name"});
  for (const auto& [code, name] : logic_.Employees())
    model->appendRow(
        {new QStandardItem(ToDisplayText(code)), new QStandardItem(ToDisplayText(name))});
  auto* view = static_cast<QTableView*>(empCode_->view());
  const int digit = view->fontMetrics().horizontalAdvance(QLatin1Char('0'));
  view->setColumnWidth(0, 10 * digit);
  view->setColumnWidth(1, 44 * digit);
  view->setMinimumWidth(56 * digit);
  empCode_->setCurrentIndex(-1);
  empCode_->setEditText(QString());
}

void RemoteWsidLookupsF::Refresh() {
  refreshing_ = true;
  const auto& rows = logic_.Rows();
  grid_->setRowCount(static_cast<int>(rows.size()) - 1);
  QStringList titles;
  for (const std::string& title : rows[0]) titles << ToDisplayText(title);
  grid_->setHorizontalHeaderLabels(titles);
  for (std::size_t row = 1; row < rows.size(); ++row) {
    for (int col = 0; col < 3; ++col) {
      const QString text = ToDisplayText(rows[row][col]);
      QTableWidgetItem* item = grid_->item(static_cast<int>(row) - 1, col);
      if (item == nullptr)
        grid_->setItem(static_cast<int>(row) - 1, col, new QTableWidgetItem(text));
      else if (item->text() != text)
        item->setText(text);
    }
  }
  refreshing_ = false;

  save_->setEnabled(logic_.SaveEnabled());
  const bool wasVisible = addPanel_->isVisible();
  addPanel_->setVisible(logic_.AddPanelVisible());
  allEmp_->setChecked(logic_.AllEmployeesChosen());
  oneEmp_->setChecked(!logic_.AllEmployeesChosen());
  empCode_->setEnabled(logic_.ComboEnabled());
  empName_->setVisible(logic_.NameLabelVisible());
  empName_->setText(ToDisplayText(logic_.NameLabel()));
  if (wasVisible != addPanel_->isVisible()) adjustSize();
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

void RemoteWsidLookupsF::reject() {
  if (save_->isEnabled()) save_->click();
}

void RemoteWsidLookupsF::closeEvent(QCloseEvent* event) {
  bool mayClose = true;
  Guarded(ctx_.ui, [&] { mayClose = logic_.CanClose(); });
  Refresh();
  if (mayClose) {
    // Not QDialog's own closing, which would press the cancel button (Save).
    event->accept();
    done(QDialog::Accepted);
  } else {
    event->ignore();
  }
}

void RemoteWsidLookupsF::wheelEvent(QWheelEvent* event) {
  event->accept();
}

}  // namespace upfold
