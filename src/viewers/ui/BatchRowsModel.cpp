/*
 * Presents a BatchViewer's rows to a Qt view: counts and titles come from the viewer's kind and
 * rows, and each visible cell is fetched through BatchRows::At, which reads its block on first
 * use.
 */
#include "viewers/ui/BatchRowsModel.h"

#include <QColor>
#include <limits>

#include "app/ui/QtUi.h"
#include "viewers/BatchViewer.h"

namespace upfold {

BatchRowsModel::BatchRowsModel(BatchViewer& viewer, QObject* parent)
    : QAbstractTableModel(parent), viewer_(viewer) {}

void BatchRowsModel::Refresh() {
  // Nothing lies between the two calls: the data lives in the viewer, and the reset makes views
  // ask for counts and cells again.
  beginResetModel();
  endResetModel();
}

int BatchRowsModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid() || !viewer_.Shown()) return 0;
  const std::uint64_t count = viewer_.Rows()->Count();
  // Rows past INT_MAX are not offered to the view.
  return static_cast<int>(std::min<std::uint64_t>(count, std::numeric_limits<int>::max()));
}

int BatchRowsModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(viewer_.Kind().columns.size());
}

QVariant BatchRowsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || !viewer_.Shown()) return {};
  // Data rows start in the grid's first row under the titles, an odd row: silver.
  if (role == Qt::BackgroundRole)
    return QColor(index.row() % 2 == 0 ? QColor(192, 192, 192) : QColor(Qt::white));
  // Alignment follows the column's field kind, decided once when the rows were made.
  if (role == Qt::TextAlignmentRole)
    return viewer_.Rows()->NumberColumn(static_cast<std::size_t>(index.column()))
               ? int(Qt::AlignRight | Qt::AlignVCenter)
               : int(Qt::AlignLeft | Qt::AlignVCenter);
  if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
  const BatchRow* row = viewer_.Rows()->At(static_cast<std::uint64_t>(index.row()));
  // A row whose block failed or is short shows empty cells.
  if (row == nullptr || index.column() >= static_cast<int>(row->cells.size())) return {};
  const std::string& cell = row->cells[static_cast<std::size_t>(index.column())];
  // A tooltip appears only on cells holding kUnreadableField.
  if (role == Qt::ToolTipRole)
    return cell == kUnreadableField ? QStringLiteral("This field holds no readable value")
                                    : QVariant();
  return ToDisplayText(cell);
}

QVariant BatchRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
      section >= static_cast<int>(viewer_.Kind().columns.size()))
    return {};
  return QString::fromLatin1(viewer_.Kind().columns[static_cast<std::size_t>(section)].title);
}

}  // namespace upfold
