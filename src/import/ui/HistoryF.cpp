#include "import/ui/HistoryF.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/AppContext.h"
#include "app/RunValues.h"
#include "data/Ui.h"
#include "import/ImportHistory.h"

namespace upfold {

HistoryF::HistoryF(AppContext& ctx, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("HistoryF"));
  setWindowTitle(QStringLiteral("Import history"));

  std::vector<HistoryEntry> entries;
  std::string error;
  ImportHistory history(ctx.fs, ctx.values.DataPath);
  if (!history.ReadLast(0, entries, &error))
    ctx.ui.Error("Unable to read the import history " + history.DosPath() + ".\r\r" + error);
  const std::vector<HistoryRow> rows = HistoryRows(entries);

  grid_ =
      new QTableWidget(static_cast<int>(rows.size()), static_cast<int>(kHistoryHeadings.size()));
  grid_->setObjectName(QStringLiteral("HistorySG"));
  QStringList headings;
  for (const char* heading : kHistoryHeadings) headings << QString::fromLatin1(heading);
  grid_->setHorizontalHeaderLabels(headings);
  grid_->verticalHeader()->hide();
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      // The history keeps the data files' 8-bit text.
      auto* item = new QTableWidgetItem(QString::fromLatin1(rows[r][c].c_str()));
      if (c == 0 || (c >= 4 && c <= 6)) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      grid_->setItem(static_cast<int>(r), static_cast<int>(c), item);
    }
  }
  grid_->resizeColumnsToContents();
  grid_->horizontalHeader()->setStretchLastSection(true);
  if (!rows.empty()) grid_->scrollToBottom();

  auto* close = new QPushButton(QStringLiteral("Close"));
  close->setObjectName(QStringLiteral("CloseBB"));
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(grid_);
  layout->addLayout(buttons);
  resize(900, 420);
}

}  // namespace upfold
