#pragma once
// The "Copy validation files" dialog over CopyVal: where the package of master files goes.
//
// objectNames: TargetPathL, DriveComboBox1, DirectoryListBox1 (an item's data holds its DOS
// folder; activating it opens the folder), FileListBox1, OkBB, CancelBB, the status bar
// StatusBar with Panel5 and Panel6.

#include <QDialog>
#include <functional>

#include "admin/CopyVal.h"
#include "app/ui/CreatedWindow.h"

class QComboBox;
class QLabel;
class QListWidget;
class QListWidgetItem;

namespace upfold {

struct AppContext;
class ProcessLauncher;

class CopyValF : public QDialog, public CreatedWindow {
  Q_OBJECT

 public:
  // Sets its window-created mark as its last step. ctx and launcher must outlive the dialog.
  CopyValF(AppContext& ctx, ProcessLauncher& launcher, std::function<bool()> terminating,
           QWidget* parent);

  CopyVal& Logic() { return logic_; }
  // Opens a folder of the directory list, as a double-click on it does.
  void OpenDirectory(const std::string& dosDir);

  void reject() override;  // Escape and the close button: not while the archiver runs

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Refresh();

  AppContext& ctx_;
  CopyVal logic_;
  QLabel* targetPath_ = nullptr;
  QComboBox* drives_ = nullptr;
  QListWidget* directories_ = nullptr;
  QListWidget* files_ = nullptr;
  QLabel* panel5_ = nullptr;
  QLabel* panel6_ = nullptr;
  bool refreshing_ = false;
};

}  // namespace upfold
