#pragma once
// The Remote Conflicts Check Permissions window's logic: the list RmConIds in the data
// folder, one WSID ("%-2s") per line, of the remote workstations that may run conflict
// checks. Adding, deleting, sorting, saving and leaving, with their messages.
//
// Lines are taken as they stand (a longer line is kept whole and written back unchanged);
// blank lines hold no entry and are dropped.

#include <string>
#include <utility>
#include <vector>

namespace upfold {

struct AppContext;

class RmConCk {
 public:
  static constexpr const char* kCaption = "Remote Conflicts Check Permissions";
  static constexpr const char* kTitle = "Remote WSID";
  static constexpr int kFirstRows = 10;  // the title row included

  // selectedRow is the run's selected row, kept by the caller from one showing to the next.
  // Both must outlive this object.
  RmConCk(AppContext& ctx, int& selectedRow);

  // First activation of a showing: the title, then RmConIds read (row 1 selected), or made
  // empty when missing.
  void FormActivate();
  void AddBBClick() { addPanelVisible_ = true; }
  void OKBBClick(const std::string& wsid);
  void DeleteBBClick();
  void SaveBBClick();
  void SelectCell(int row) { selectedRow_ = row; }
  // True when the window may close: nothing changed, or Yes to dropping the changes.
  bool CanClose();

  const std::vector<std::string>& Rows() const { return rows_; }  // row 0: the title
  bool Changed() const { return changed_; }
  bool SaveEnabled() const { return saveEnabled_; }
  bool AddPanelVisible() const { return addPanelVisible_; }
  // The WSID edit should take the focus (after a refused entry); cleared when read.
  bool TakeFocusWsid() { return std::exchange(focusWsid_, false); }
  int SelectedRow() const { return selectedRow_; }
  std::string RmConIdsPath() const;

 private:
  void Sort();
  void MarkChanged();

  AppContext& ctx_;
  int& selectedRow_;
  std::vector<std::string> rows_;
  bool changed_ = false;
  bool saveEnabled_ = false;
  bool addPanelVisible_ = false;
  bool focusWsid_ = false;
};

}  // namespace upfold
