/*
 * Builds the conflict-check permissions window: a one-column grid whose header is the logic's
 * first row, the shared button bar, and a hidden add panel holding the WSID edit and OKBB. Each
 * button passes its click to RmConCk, most of them inside Guarded, and then calls Refresh, which
 * redraws the grid, the bar and the panel from the logic's rows and flags. The first activation
 * runs FormActivate on the logic, and the window-created mark is set only after everything is
 * built.
 */
#include "admin/ui/RmConCkF.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "admin/ui/GuardedHandler.h"
#include "app/AppContext.h"
#include "app/ui/QtUi.h"

namespace upfold {

RmConCkF::RmConCkF(AppContext& ctx, int& selectedRow, QWidget* parent)
    : WsidListF(ctx, parent), logic_(ctx, selectedRow) {
  setObjectName("RmConCkF");
  setWindowTitle(QString::fromLatin1(RmConCk::kCaption));
  setStyleSheet(
      "QFrame#Panel3, QFrame#Panel2 { background: #008080; }"
      "QFrame#Panel2 QLabel { color: white; }");

  auto* layout = new QVBoxLayout(this);
  // The logic's rows include the header at index 0, so the grid holds one row fewer than
  // kFirstRows; 91 is the width of its single column.
  MakeGrid(RmConCk::kFirstRows - 1, {91});
  grid_->setHorizontalHeaderLabels({""});
  // The fixed width is the column plus both frame edges plus 20 spare pixels, so the 91-pixel
  // column fits without being squeezed.
  grid_->setFixedWidth(91 + 2 * grid_->frameWidth() + 20);
  layout->addWidget(grid_, 0, Qt::AlignHCenter);

  const ButtonBar bar = MakeButtonBar();
  layout->addWidget(bar.panel);

  auto* line = new QFrame(this);
  line->setObjectName("Shape1");
  line->setFrameShape(QFrame::HLine);
  layout->addWidget(line);

  auto* panel = new QFrame(this);
  panel->setObjectName("Panel2");
  addPanel_ = panel;
  auto* panelLayout = new QHBoxLayout(panel);
  panelLayout->addWidget(new QLabel(QStringLiteral("WSID"), panel));
  panelLayout->addWidget(MakeWsidEdit(panel));
  auto* ok = new QPushButton(QStringLiteral("Add to grid"), panel);
  ok->setObjectName("OKBB");
  ok->setDefault(true);
  panelLayout->addWidget(ok);
  panel->hide();
  layout->addWidget(panel);

  Ui& ui = ctx_.ui;
  connect(bar.add, &QPushButton::clicked, this, [this] {
    logic_.AddBBClick();
    Refresh();
    // Focus goes to the WSID edit so the user can type straight into the add panel.
    wsid_->setFocus();
  });
  connect(bar.del, &QPushButton::clicked, this, [this, &ui] {
    Guarded(ui, [&] { logic_.DeleteBBClick(); });
    Refresh();
  });
  connect(save_, &QPushButton::clicked, this, [this, &ui] {
    Guarded(ui, [&] { logic_.SaveBBClick(); });
    Refresh();
  });
  connect(bar.exit, &QPushButton::clicked, this, [this] { close(); });
  connect(ok, &QPushButton::clicked, this, [this, &ui] {
    // The edit's display text is converted back to the logic's string form before it is handed to
    // OKBBClick.
    Guarded(ui, [&] { logic_.OKBBClick(FromDisplayText(wsid_->text())); });
    Refresh();
  });

  SetWindowCreated();
}

void RmConCkF::FirstActivation() {
  Guarded(ctx_.ui, [&] { logic_.FormActivate(); });
  Refresh();
}

void RmConCkF::Refresh() {
  // This flag tells the grid's selection handlers to ignore the signals fired while setRowCount
  // and ShowCell run.
  refreshing_ = true;
  const auto& rows = logic_.Rows();
  // Rows() must hold at least the header row. For example, five rows give a header and four grid
  // rows.
  grid_->setRowCount(static_cast<int>(rows.size()) - 1);
  grid_->setHorizontalHeaderLabels({ToDisplayText(rows[0])});
  // ShowCell takes 1-based rows, so the logic's index can be passed as it stands.
  for (std::size_t row = 1; row < rows.size(); ++row) ShowCell(static_cast<int>(row), 0, rows[row]);
  refreshing_ = false;
  ShowBarAndPanel(logic_.SaveEnabled(), logic_.AddPanelVisible());
  // Focus moves to the WSID edit only when the logic asks for it.
  if (logic_.TakeFocusWsid()) wsid_->setFocus();
}

}  // namespace upfold
