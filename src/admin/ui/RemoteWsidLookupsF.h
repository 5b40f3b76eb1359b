#pragma once
// The Remote WSID Lookups window over RemoteWsidLookups: the list of remote workstations
// with their employees, and the add panel.
//
// objectNames: Panel3 with AddBB, DeleteBB, SaveBB, ExitBB; StringGrid1; Shape1; Panel2 with
// WSIDEB, AllEmpRB, OneEmpRB, EmpCodeDBLC, EmpNameL and OKBB.

#include <QDialog>

#include "admin/RemoteWsidLookups.h"
#include "app/ui/CreatedWindow.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QWidget;

namespace upfold {

struct AppContext;
class VantroDM;

class RemoteWsidLookupsF : public QDialog, public CreatedWindow {
  Q_OBJECT

 public:
  // Sets its window-created mark as its last step. Everything must outlive the window;
  // selectedRow is the run's selected row.
  RemoteWsidLookupsF(AppContext& ctx, VantroDM& dm, int& selectedRow, QWidget* parent);

  RemoteWsidLookups& Logic() { return logic_; }

  void reject() override;  // Escape presses Save, the window's cancel button

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void FormActivate();
  void Refresh();
  void FillCombo();

  AppContext& ctx_;
  RemoteWsidLookups logic_;
  QTableWidget* grid_ = nullptr;
  QWidget* addPanel_ = nullptr;
  QPushButton* save_ = nullptr;
  QLineEdit* wsid_ = nullptr;
  QRadioButton* allEmp_ = nullptr;
  QRadioButton* oneEmp_ = nullptr;
  QComboBox* empCode_ = nullptr;
  QLabel* empName_ = nullptr;
  bool activated_ = false;
  bool refreshing_ = false;
};

}  // namespace upfold
