#pragma once
// The window shared by the two batch viewers (ViewRemF, ViewRejF): a modal window made for
// one showing over a BatchViewer. Its first activation asks for a file; the grid, navigator,
// red line and status panel show only while a file is shown.
//
// objectNames: Panel1 with the choose button and ExitSB; the grid; the navigator with its
// buttons named navigator + First, PriorPage, Prior, Next, NextPage, Last, SaveBookmark,
// RestoreBookmark; Shape1; Panel2 holding Panel4 (path), Panel5 (reasons, reject files only)
// and Panel3 (count); the menu MainMenu1 with File1 (Open1, Close1, Exit1) and Edit1 (Copy1).

#include <QDialog>
#include <array>
#include <memory>

#include "app/ui/CreatedWindow.h"
#include "viewers/BatchViewer.h"

class QFrame;
class QLabel;
class QTableView;
class QToolButton;

namespace upfold {

struct AppContext;
class BatchRowsModel;
class VantroDM;

struct ViewerNames {
  const char* window;
  const char* chooseButton;
  const char* chooseText;
  const char* chooseHint;
  const char* grid;
  const char* gridHint;
  const char* navigator;
};

class BatchViewF : public QDialog, public CreatedWindow {
  Q_OBJECT

 public:
  // Sets its window-created mark as its last step. Everything given must outlive the window.
  BatchViewF(AppContext& ctx, VantroDM& dm, const ViewerKind& kind, const ViewerNames& names,
             std::string startDir, QWidget* parent);
  ~BatchViewF() override;

  BatchViewer& Viewer() { return viewer_; }
  // The grid's current row; -1 when there is none.
  int CurrentRow() const;

 public slots:
  void done(int result) override;  // every way the window closes: the tables are closed

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ChooseClick();  // the choose button and File > Open
  void CloseClick();   // File > Close
  void Apply(ChooseResult result);
  void ShowBatch(bool visible);
  void TitleClick(int column);
  void NavigatorClick(NavButton button);
  void GoToRow(std::uint64_t row);
  void RowChanged();
  void DeleteCurrent();

  AppContext& ctx_;
  BatchViewer viewer_;
  BatchRowsModel* model_ = nullptr;
  QTableView* grid_ = nullptr;
  QWidget* navigator_ = nullptr;
  std::array<QToolButton*, 8> navButtons_{};
  QFrame* shape1_ = nullptr;
  QFrame* panel2_ = nullptr;
  QLabel* panel3_ = nullptr;
  QLabel* panel4_ = nullptr;
  QLabel* panel5_ = nullptr;
  bool activated_ = false;
};

// TViewRemF: the remote batch viewer. startDir: the folder its file dialog starts in.
class ViewRemF : public BatchViewF {
  Q_OBJECT
 public:
  ViewRemF(AppContext& ctx, VantroDM& dm, std::string startDir, QWidget* parent = nullptr);
};

// TViewRejF: the reject file viewer; its file dialog starts in the data folder.
class ViewRejF : public BatchViewF {
  Q_OBJECT
 public:
  ViewRejF(AppContext& ctx, VantroDM& dm, QWidget* parent = nullptr);
};

}  // namespace upfold
