#pragma once
// The window for deleting reject files ("Delete reject files..."), without Qt: every reject
// file of every workstation in the data folder is listed with its range of transaction dates
// and its record count, and the chosen ones are deleted with their description files. The
// window is made once and shown again and again; each showing lists the folder afresh.
// DelImpB (backups of imported remote batches) works the same way with its own folder, files
// and closing messages.
//
// Files that cannot be read are listed too, marked, and named in one message; they are
// deleted only when chosen and confirmed. See OldFileDeletion.h for what is checked before a
// file goes.

#include <array>
#include <string>
#include <vector>

#include "admin/OldFileScan.h"

namespace upfold {

struct AppContext;

class DelOldB {
 public:
  static constexpr const char* kCaption = "Delete reject files...";
  static constexpr std::array<const char*, 3> kHeadings = {"File Name", "Transaction Date Range",
                                                           "# Items"};
  static constexpr std::array<const char*, 2> kSortChoices = {"Date", "WSID"};

  // ctx must outlive this object.
  explicit DelOldB(AppContext& ctx);
  virtual ~DelOldB() = default;
  DelOldB(const DelOldB&) = delete;
  DelOldB& operator=(const DelOldB&) = delete;

  virtual const char* Caption() const { return kCaption; }
  virtual std::array<const char*, 3> Headings() const { return kHeadings; }

  // The main window's marking at its creation: the next showing is a first one.
  void MarkForFirstShow() { firstShow_ = true; }
  // True until the first showing has begun, or again after MarkForFirstShow.
  bool FirstShow() const { return firstShow_; }

  // The folder of the files, handed over before showing (the data folder here).
  void SetFolder(std::string folder) { folder_ = std::move(folder); }
  const std::string& Folder() const { return folder_; }

  // Each showing: "Date" order, the folder scanned and listed under the hourglass, then one
  // message naming the files that could not be read.
  void FormActivate();
  // The sort drop-down; choosing the order shown already does nothing.
  void ComboBox1Change(SortOrder order);
  // "Delete" with the list's selected rows. True when the window closes.
  bool DeleteBClick(const std::vector<int>& selectedRows);
  // The window closes (also through Cancel): the list is dropped and "Date" chosen again.
  void FormClose();

  const std::vector<std::string>& Lines() const { return lines_; }
  const std::vector<OldFile>& Files() const { return files_; }  // in line order
  SortOrder Order() const { return order_; }

 protected:
  DelOldB(AppContext& ctx, const OldFileKind& kind);
  // After the chosen files were dealt with: the closing message; true when the window closes.
  virtual bool Finish(int deleted, bool failed);
  // "reject files" / "backup files" for the messages about unreadable files.
  std::string FilesWord() const;

  AppContext& ctx_;

 private:
  void FillLines();
  // The person's Yes for deleting chosen files that could not be read; true when none is.
  bool ConfirmUnreadable(const std::vector<int>& rows);

  const OldFileKind& kind_;
  std::string folder_;
  std::vector<OldFile> files_;
  std::vector<std::string> lines_;
  SortOrder order_ = SortOrder::Date;
  bool firstShow_ = true;
};

}  // namespace upfold
