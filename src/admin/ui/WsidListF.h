#pragma once
// What the two workstation-list windows (the WSID lookups and the conflict-check permissions)
// share: the button bar Panel3 (AddBB, DeleteBB, SaveBB, ExitBB), the grid StringGrid1 of whole
// rows, the add panel Panel2 with its upper-casing WSIDEB, and the way they close: Escape
// presses Save, their cancel button, and every way of closing asks the logic first. Only a
// showing's first activation reads the list: a message box closing over the window must not
// bring back what was read.

#include <QDialog>
#include <string>

#include "app/ui/CreatedWindow.h"

class QCloseEvent;
class QFrame;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QWheelEvent;
class QWidget;

namespace upfold {

struct AppContext;

class WsidListF : public QDialog, public CreatedWindow {
  Q_OBJECT

 public:
  void reject() override;

 protected:
  // ctx must outlive the window.
  WsidListF(AppContext& ctx, QWidget* parent);

  // The logic's steps: the first activation (after the activation itself, so that its
  // questions open over a window that is there), a grid row chosen (1 is the first), the
  // answer to closing (it may ask). Refresh shows the logic's state.
  virtual void FirstActivation() = 0;
  virtual void SelectCell(int row) = 0;
  virtual bool CanClose() = 0;
  virtual void Refresh() = 0;

  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

  // Panel3 with its four buttons; Save starts disabled.
  struct ButtonBar {
    QFrame* panel;
    QPushButton *add, *del, *save, *exit;
  };
  ButtonBar MakeButtonBar();
  // StringGrid1: whole rows selected one at a time, read-only, without row numbers; a row the
  // user chooses goes to SelectCell.
  QTableWidget* MakeGrid(int rows, std::initializer_list<int> columnWidths);
  // The two-character WSID edit, which writes what is typed in upper case.
  QLineEdit* MakeWsidEdit(QWidget* parent);
  // A grid cell (row 1 is the grid's first) shows text; unchanged cells are left alone.
  void ShowCell(int row, int column, const std::string& text);
  // The bar and the add panel as the logic has them; the window fits a panel that appears.
  void ShowBarAndPanel(bool saveEnabled, bool addPanelVisible);

  AppContext& ctx_;
  QTableWidget* grid_ = nullptr;
  QWidget* addPanel_ = nullptr;
  QPushButton* save_ = nullptr;
  QLineEdit* wsid_ = nullptr;
  bool refreshing_ = false;  // the grid is being filled: its selection signals are not the user's

 private:
  bool activated_ = false;
};

}  // namespace upfold
