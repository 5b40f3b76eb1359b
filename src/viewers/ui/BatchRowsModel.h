#pragma once
// The grid's model over a viewer's rows: the cells of the rows the view asks for, read through
// BatchRows as they are shown; rows shaded silver and white by turns.

#include <QAbstractTableModel>

namespace upfold {

class BatchViewer;

class BatchRowsModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  // viewer must outlive the model.
  BatchRowsModel(BatchViewer& viewer, QObject* parent);

  // The viewer's rows were made or started again: the view forgets what it had.
  void Refresh();

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  BatchViewer& viewer_;
};

}  // namespace upfold
