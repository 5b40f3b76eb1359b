#pragma once
// "Import history": the office's import history as a table, one row per batch of each run,
// with the columns of upfold-import --history, newest run last. Read once when it opens.

#include <QDialog>

class QTableWidget;

namespace upfold {

struct AppContext;

class HistoryF : public QDialog {
  Q_OBJECT

 public:
  // ctx must outlive the window. A history that cannot be read is reported in an error box
  // and the table stays empty.
  explicit HistoryF(AppContext& ctx, QWidget* parent = nullptr);

 private:
  QTableWidget* grid_ = nullptr;  // HistorySG
};

}  // namespace upfold
