#pragma once
// "Import history": the office's import history as a table, one row per batch of each run,
// with the columns of upfold-import --history, newest run last. Read when it opens and again
// after "Undo import", which takes back the run of the selected row (UndoImport).

#include <QDialog>

class QPushButton;
class QTableWidget;

namespace upfold {

struct AppContext;

class HistoryF : public QDialog {
  Q_OBJECT

 public:
  // ctx must outlive the window. A history that cannot be read is reported in an error box
  // and the table stays empty.
  explicit HistoryF(AppContext& ctx, QWidget* parent = nullptr);

  // "Undo import": the selected row's run, after the flow's confirmation.
  void UndoBBClick();

 private:
  void Load();
  void SelectionChanged();

  AppContext& ctx_;
  QTableWidget* grid_ = nullptr;  // HistorySG
  QPushButton* undo_ = nullptr;   // UndoBB
};

}  // namespace upfold
