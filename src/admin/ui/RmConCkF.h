#pragma once
// The Remote Conflicts Check Permissions window over RmConCk.
//
// objectNames: StringGrid1; Panel3 with AddBB, DeleteBB, SaveBB, ExitBB; Shape1; Panel2 with
// WSIDEB and OKBB.

#include "admin/RmConCk.h"
#include "admin/ui/WsidListF.h"

namespace upfold {

class RmConCkF : public WsidListF {
  Q_OBJECT

 public:
  // ctx and selectedRow (the run's selected row) must outlive the window.
  RmConCkF(AppContext& ctx, int& selectedRow, QWidget* parent);

  RmConCk& Logic() { return logic_; }

 protected:
  void FirstActivation() override;
  void SelectCell(int row) override { logic_.SelectCell(row); }
  bool CanClose() override { return logic_.CanClose(); }
  void Refresh() override;

 private:
  RmConCk logic_;
};

}  // namespace upfold
