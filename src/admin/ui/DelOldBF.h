#pragma once
// The deletion windows: "Delete reject files..." (objectName DelOldBF, over DelOldB) and
// "Delete Backups of Imported Remote Batches" (DelImpBF, over DelImpB). Made once at start
// and shown modally again and again; each showing lists the folder afresh once the window is
// up. The logic lives in the flow; this window shows its lines and forwards its events.
//
// objectNames: SortByL and ComboBox1 ("Date", "WSID"), Heading1..Heading3, Label1 ("Select
// files for deletion:"), ListBox1 (several lines selectable, fixed-width font), DeleteBB
// ("Delete", the default button) and CancelBB.

#include <QDialog>

#include "admin/DelOldB.h"

class QComboBox;
class QListWidget;

namespace upfold {

class DelOldBF : public QDialog {
  Q_OBJECT

 public:
  // flow must outlive the window; objectName "DelOldBF" or "DelImpBF".
  DelOldBF(DelOldB& flow, const char* objectName, QWidget* parent);

  DelOldB& Flow() { return flow_; }
  // True once the showing's list is in place.
  bool Listed() const { return listed_; }

  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FormActivate();
  void ComboBox1Change(int index);
  void DeleteBBClick();
  void ShowLines();

  DelOldB& flow_;
  QComboBox* sort_ = nullptr;
  QListWidget* list_ = nullptr;
  bool listed_ = false;
};

}  // namespace upfold
