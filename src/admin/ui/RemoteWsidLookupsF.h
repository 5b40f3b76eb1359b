#pragma once
// The Remote WSID Lookups window over RemoteWsidLookups: the list of remote workstations
// with their employees, and the add panel.
//
// objectNames: Panel3 with AddBB, DeleteBB, SaveBB, ExitBB; StringGrid1; Shape1; Panel2 with
// WSIDEB, AllEmpRB, OneEmpRB, EmpCodeDBLC, EmpNameL and OKBB.

#include "admin/RemoteWsidLookups.h"
#include "admin/ui/WsidListF.h"

class QComboBox;
class QLabel;
class QRadioButton;

namespace upfold {

class VantroDM;

class RemoteWsidLookupsF : public WsidListF {
  Q_OBJECT

 public:
  // Sets its window-created mark as its last step. Everything must outlive the window;
  // selectedRow is the run's selected row.
  RemoteWsidLookupsF(AppContext& ctx, VantroDM& dm, int& selectedRow, QWidget* parent);

  RemoteWsidLookups& Logic() { return logic_; }

 protected:
  void FirstActivation() override;
  void SelectCell(int row) override { logic_.SelectCell(row); }
  bool CanClose() override { return logic_.CanClose(); }
  void Refresh() override;

 private:
  void FillCombo();

  RemoteWsidLookups logic_;
  QRadioButton* allEmp_ = nullptr;
  QRadioButton* oneEmp_ = nullptr;
  QComboBox* empCode_ = nullptr;
  QLabel* empName_ = nullptr;
};

}  // namespace upfold
