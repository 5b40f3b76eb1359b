/*
 * Shows the import history in a read-only grid where one row can be selected. Load reads the
 * history through ImportHistory, builds the rows with HistoryRows and fills the grid. Selection
 * enables "Undo import" only on rows whose second column reads "import". A click takes the run
 * number from the first column, runs UndoImport on it and reloads the grid.
 */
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
#include "import/UndoImport.h"

namespace upfold {

HistoryF::HistoryF(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
  setObjectName(QStringLiteral("HistoryF"));
  setWindowTitle(QStringLiteral("Import history"));

  // The column count comes from kHistoryHeadings, the same list that supplies the heading texts.
  grid_ = new QTableWidget(0, static_cast<int>(kHistoryHeadings.size()));
  grid_->setObjectName(QStringLiteral("HistorySG"));
  QStringList headings;
  for (const char* heading : kHistoryHeadings) headings << QString::fromLatin1(heading);
  grid_->setHorizontalHeaderLabels(headings);
  grid_->verticalHeader()->hide();
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  connect(grid_, &QTableWidget::itemSelectionChanged, this, &HistoryF::SelectionChanged);

  undo_ = new QPushButton(QStringLiteral("Undo import"));
  undo_->setObjectName(QStringLiteral("UndoBB"));
  // The button stays disabled until SelectionChanged finds an import row.
  undo_->setEnabled(false);
  connect(undo_, &QPushButton::clicked, this, &HistoryF::UndoBBClick);
  auto* close = new QPushButton(QStringLiteral("Close"));
  close->setObjectName(QStringLiteral("CloseBB"));
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(undo_);
  buttons->addStretch();
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(grid_);
  layout->addLayout(buttons);
  resize(900, 420);
  // Load runs last, because it ends in SelectionChanged, which needs undo_ to exist.
  Load();
}

void HistoryF::Load() {
  std::vector<HistoryEntry> entries;
  std::string error;
  ImportHistory history(ctx_.fs, ctx_.values.DataPath);
  // A failed read is reported, and the grid is still built from whatever entries holds.
  if (!history.ReadLast(0, entries, &error))
    ctx_.ui.Error("Unable to read the import history " + history.DosPath() + ".\r\r" + error);
  const std::vector<HistoryRow> rows = HistoryRows(entries);
  grid_->clearSelection();
  grid_->setRowCount(static_cast<int>(rows.size()));
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      // The history keeps the data files' 8-bit text.
      auto* item = new QTableWidgetItem(QString::fromLatin1(rows[r][c].c_str()));
      // Column 0 holds the run number that UndoBBClick reads. It and columns 4 to 6 are
      // right-aligned.
      if (c == 0 || (c >= 4 && c <= 6)) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      grid_->setItem(static_cast<int>(r), static_cast<int>(c), item);
    }
  }
  grid_->resizeColumnsToContents();
  grid_->horizontalHeader()->setStretchLastSection(true);
  // The newest run is last, so the view scrolls down to it.
  if (!rows.empty()) grid_->scrollToBottom();
  // Refilling the grid need not emit a selection change, so the button state is set here.
  SelectionChanged();
}

void HistoryF::SelectionChanged() {
  const int row = grid_->currentRow();
  // After clearSelection the current row can still be valid with nothing selected, so both
  // conditions are tested.
  const bool selected = row >= 0 && !grid_->selectedItems().isEmpty();
  // Only an import can be undone; the flow says why when it cannot.
  undo_->setEnabled(selected && grid_->item(row, 1) != nullptr &&
                    grid_->item(row, 1)->text() == QStringLiteral("import"));
}

void HistoryF::UndoBBClick() {
  const int row = grid_->currentRow();
  if (row < 0 || grid_->item(row, 0) == nullptr) return;
  // toULongLong gives 0 for text that is not a number, and the next line treats that like a
  // missing row.
  const std::uint64_t run = grid_->item(row, 0)->text().toULongLong();
  if (run == 0) return;
  ctx_.ui.HourglassCursor();
  UndoImport(ctx_).Undo(run);
  ctx_.ui.ArrowCursor();
  // The grid is reloaded so it shows the history as the undo left it.
  Load();
}

}  // namespace upfold
