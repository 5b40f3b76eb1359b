#include "admin/ui/RmConCkF.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "admin/ui/GuardedHandler.h"
#include "app/AppContext.h"
#include "app/ui/QtUi.h"

namespace upfold {

RmConCkF::RmConCkF(AppContext& ctx, int& selectedRow, QWidget* parent)
    : QDialog(parent), ctx_(ctx), logic_(ctx, selectedRow) {
  setObjectName("RmConCkF");
  setWindowTitle(QString::fromLatin1(RmConCk::kCaption));
  setModal(true);
  setStyleSheet(
      "QFrame#Panel3, QFrame#Panel2 { background: #008080; }"
      "QFrame#Panel2 QLabel { color: white; }");

  auto* layout = new QVBoxLayout(this);
  grid_ = new QTableWidget(RmConCk::kFirstRows - 1, 1, this);
  grid_->setObjectName("StringGrid1");
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setColumnWidth(0, 91);
  grid_->verticalHeader()->hide();
  grid_->setHorizontalHeaderLabels({""});
  grid_->setFixedWidth(91 + 2 * grid_->frameWidth() + 20);
  layout->addWidget(grid_, 0, Qt::AlignHCenter);

  auto* bar = new QFrame(this);
  bar->setObjectName("Panel3");
  auto* barLayout = new QHBoxLayout(bar);
  QPushButton* buttons[4];
  const char* names[4][2] = {
      {"AddBB", "Add "}, {"DeleteBB", "Delete"}, {"SaveBB", "Save"}, {"ExitBB", "Exit"}};
  for (int i = 0; i < 4; ++i) {
    buttons[i] = new QPushButton(QString::fromLatin1(names[i][1]), bar);
    buttons[i]->setObjectName(names[i][0]);
    buttons[i]->setAutoDefault(false);
    barLayout->addWidget(buttons[i]);
  }
  save_ = buttons[2];
  save_->setEnabled(false);
  layout->addWidget(bar);

  auto* line = new QFrame(this);
  line->setObjectName("Shape1");
  line->setFrameShape(QFrame::HLine);
  layout->addWidget(line);

  auto* panel = new QFrame(this);
  panel->setObjectName("Panel2");
  addPanel_ = panel;
  auto* panelLayout = new QHBoxLayout(panel);
  panelLayout->addWidget(new QLabel(QStringLiteral("WSID"), panel));
  wsid_ = new QLineEdit(panel);
  wsid_->setObjectName("WSIDEB");
  wsid_->setMaxLength(2);
  wsid_->setMaximumWidth(40);
  connect(wsid_, &QLineEdit::textEdited, this, [this](const QString& text) {
    const int cursor = wsid_->cursorPosition();
    wsid_->setText(text.toUpper());
    wsid_->setCursorPosition(cursor);
  });
  panelLayout->addWidget(wsid_);
  auto* ok = new QPushButton(QStringLiteral("Add to grid"), panel);
  ok->setObjectName("OKBB");
  ok->setDefault(true);
  panelLayout->addWidget(ok);
  panel->hide();
  layout->addWidget(panel);

  Ui& ui = ctx_.ui;
  connect(buttons[0], &QPushButton::clicked, this, [this] {
    logic_.AddBBClick();
    Refresh();
    wsid_->setFocus();
  });
  connect(buttons[1], &QPushButton::clicked, this, [this, &ui] {
    Guarded(ui, [&] { logic_.DeleteBBClick(); });
    Refresh();
  });
  connect(save_, &QPushButton::clicked, this, [this, &ui] {
    Guarded(ui, [&] { logic_.SaveBBClick(); });
    Refresh();
  });
  connect(buttons[3], &QPushButton::clicked, this, [this] { close(); });
  connect(ok, &QPushButton::clicked, this, [this, &ui] {
    Guarded(ui, [&] { logic_.OKBBClick(FromDisplayText(wsid_->text())); });
    Refresh();
  });
  connect(grid_, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) {
    if (!refreshing_ && row >= 0) logic_.SelectCell(row + 1);
  });
  connect(grid_, &QTableWidget::cellClicked, this, [this](int row, int) {
    if (!refreshing_) logic_.SelectCell(row + 1);
  });
}

bool RmConCkF::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate && !activated_) {
    // Only the showing's first activation reads the list: a message box closing over the
    // window must not bring back what was read.
    activated_ = true;
    QTimer::singleShot(0, this, [this] {
      Guarded(ctx_.ui, [&] { logic_.FormActivate(); });
      Refresh();
    });
  }
  return QDialog::event(event);
}

void RmConCkF::Refresh() {
  refreshing_ = true;
  const auto& rows = logic_.Rows();
  grid_->setRowCount(static_cast<int>(rows.size()) - 1);
  grid_->setHorizontalHeaderLabels({ToDisplayText(rows[0])});
  for (std::size_t row = 1; row < rows.size(); ++row) {
    const QString text = ToDisplayText(rows[row]);
    QTableWidgetItem* item = grid_->item(static_cast<int>(row) - 1, 0);
    if (item == nullptr)
      grid_->setItem(static_cast<int>(row) - 1, 0, new QTableWidgetItem(text));
    else if (item->text() != text)
      item->setText(text);
  }
  refreshing_ = false;
  save_->setEnabled(logic_.SaveEnabled());
  const bool wasVisible = addPanel_->isVisible();
  addPanel_->setVisible(logic_.AddPanelVisible());
  if (wasVisible != addPanel_->isVisible()) adjustSize();
  if (logic_.TakeFocusWsid()) wsid_->setFocus();
}

void RmConCkF::reject() {
  if (save_->isEnabled()) save_->click();
}

void RmConCkF::closeEvent(QCloseEvent* event) {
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

void RmConCkF::wheelEvent(QWheelEvent* event) {
  event->accept();
}

}  // namespace upfold
