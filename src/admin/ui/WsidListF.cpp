/*
 * Holds the widgets and behaviour shared by the two WSID-list windows. Subclasses build their
 * layout with MakeGrid, MakeButtonBar and MakeWsidEdit, which fill grid_, save_ and wsid_. They
 * must also set addPanel_ before calling ShowBarAndPanel. The grid reports rows to the logic
 * through SelectCell using 1-based numbers. Escape and closing are redirected, so closing goes
 * through the subclass's CanClose.
 */
#include "admin/ui/WsidListF.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QWheelEvent>

#include "admin/ui/GuardedHandler.h"
#include "app/AppContext.h"
#include "app/ui/QtUi.h"

namespace upfold {

WsidListF::WsidListF(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
  setModal(true);
}

WsidListF::ButtonBar WsidListF::MakeButtonBar() {
  auto* panel = new QFrame(this);
  panel->setObjectName("Panel3");
  auto* layout = new QHBoxLayout(panel);
  const auto button = [&](const char* name, const char* caption) {
    auto* b = new QPushButton(QString::fromLatin1(caption), panel);
    b->setObjectName(name);
    // Without this, a focused bar button would become the dialog's default button and take Enter
    // away from OKBB.
    b->setAutoDefault(false);
    layout->addWidget(b);
    return b;
  };
  ButtonBar bar{panel, button("AddBB", "Add "), button("DeleteBB", "Delete"),
                button("SaveBB", "Save"), button("ExitBB", "Exit")};
  save_ = bar.save;
  save_->setEnabled(false);
  return bar;
}

QTableWidget* WsidListF::MakeGrid(int rows, std::initializer_list<int> columnWidths) {
  grid_ = new QTableWidget(rows, static_cast<int>(columnWidths.size()), this);
  grid_->setObjectName("StringGrid1");
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  int column = 0;
  for (int width : columnWidths) grid_->setColumnWidth(column++, width);
  grid_->verticalHeader()->hide();
  connect(grid_, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) {
    // Grid rows start at 0 and logic rows at 1, so grid row 0 becomes SelectCell(1). A row of -1,
    // sent when no cell is current, is dropped.
    if (!refreshing_ && row >= 0) SelectCell(row + 1);
  });
  // Clicking a row that is already current fires no currentCellChanged signal, so the click is
  // forwarded as well.
  connect(grid_, &QTableWidget::cellClicked, this, [this](int row, int) {
    if (!refreshing_) SelectCell(row + 1);
  });
  return grid_;
}

QLineEdit* WsidListF::MakeWsidEdit(QWidget* parent) {
  wsid_ = new QLineEdit(parent);
  wsid_->setObjectName("WSIDEB");
  wsid_->setMaxLength(2);
  wsid_->setMaximumWidth(40);
  // textEdited fires only for the user's typing and not for setText, so this upper-casing does not
  // re-trigger itself. The cursor is restored because setText moves it to the end.
  connect(wsid_, &QLineEdit::textEdited, this, [this](const QString& text) {
    const int cursor = wsid_->cursorPosition();
    wsid_->setText(text.toUpper());
    wsid_->setCursorPosition(cursor);
  });
  return wsid_;
}

void WsidListF::ShowCell(int row, int column, const std::string& text) {
  const QString shown = ToDisplayText(text);
  // Cells are created on first use. An existing cell is rewritten only when its text differs.
  QTableWidgetItem* item = grid_->item(row - 1, column);
  if (item == nullptr)
    grid_->setItem(row - 1, column, new QTableWidgetItem(shown));
  else if (item->text() != shown)
    item->setText(shown);
}

void WsidListF::ShowBarAndPanel(bool saveEnabled, bool addPanelVisible) {
  save_->setEnabled(saveEnabled);
  const bool wasVisible = addPanel_->isVisible();
  addPanel_->setVisible(addPanelVisible);
  // The window is resized only when the panel's visibility actually changed.
  if (wasVisible != addPanel_->isVisible()) adjustSize();
}

bool WsidListF::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate && !activated_) {
    activated_ = true;
    // The zero-delay timer runs FirstActivation after this activation event is done. Because
    // activated_ is never cleared, a later reactivation, for example after a message box closes,
    // does not run it again.
    QTimer::singleShot(0, this, [this] { FirstActivation(); });
  }
  return QDialog::event(event);
}

void WsidListF::reject() {
  // Escape reaches reject. It never closes the window; it only presses Save when Save is enabled.
  if (save_->isEnabled()) save_->click();
}

void WsidListF::closeEvent(QCloseEvent* event) {
  bool mayClose = true;
  Guarded(ctx_.ui, [&] { mayClose = CanClose(); });
  // Refresh shows whatever CanClose changed, whether or not the window closes.
  Refresh();
  if (mayClose) {
    // Not QDialog's own closing, which would press the cancel button (Save).
    event->accept();
    // done ends the exec loop with Accepted.
    done(QDialog::Accepted);
  } else {
    event->ignore();
  }
}

void WsidListF::wheelEvent(QWheelEvent* event) {
  // Accepting the wheel event keeps it from passing on to the parent widget.
  event->accept();
}

}  // namespace upfold
