#pragma once
// The Remote Conflicts Check Permissions window over RmConCk.
//
// objectNames: StringGrid1; Panel3 with AddBB, DeleteBB, SaveBB, ExitBB; Shape1; Panel2 with
// WSIDEB and OKBB.

#include <QDialog>

#include "admin/RmConCk.h"

class QLineEdit;
class QPushButton;
class QTableWidget;
class QWidget;

namespace upfold {

struct AppContext;

class RmConCkF : public QDialog {
  Q_OBJECT

 public:
  // ctx and selectedRow (the run's selected row) must outlive the window.
  RmConCkF(AppContext& ctx, int& selectedRow, QWidget* parent);

  RmConCk& Logic() { return logic_; }

  void reject() override;  // Escape presses Save, the window's cancel button

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void Refresh();

  AppContext& ctx_;
  RmConCk logic_;
  QTableWidget* grid_ = nullptr;
  QWidget* addPanel_ = nullptr;
  QPushButton* save_ = nullptr;
  QLineEdit* wsid_ = nullptr;
  bool activated_ = false;
  bool refreshing_ = false;
};

}  // namespace upfold
