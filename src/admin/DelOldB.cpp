/*
 * Drives the deletion window. Each showing scans the folder under the hourglass into files_ and
 * builds one listing line per file into lines_, which always shares indices with files_. It then
 * warns once about the files that could not be read. Sorting reorders files_ and rebuilds lines_.
 * Delete cleans up the selected rows, asks about unreadable ones, deletes through an
 * OldFileDeleter and lets Finish decide whether the window closes; if it stays open, the deleted
 * rows leave both vectors.
 */
#include "admin/DelOldB.h"

#include <algorithm>

#include "admin/OldFileDeletion.h"
#include "app/AppContext.h"
#include "data/Ui.h"

namespace upfold {

namespace {

// The hourglass for the life of the object, the arrow again on every way out.
class Hourglass {
 public:
  explicit Hourglass(Ui& ui) : ui_(ui) { ui_.HourglassCursor(); }
  ~Hourglass() { ui_.ArrowCursor(); }
  Hourglass(const Hourglass&) = delete;
  Hourglass& operator=(const Hourglass&) = delete;

 private:
  Ui& ui_;
};

// A failure message on one line: its own line breaks become blanks.
std::string OneLine(std::string text) {
  // Carriage returns and line feeds become blanks, then runs of blanks collapse to one, so
  // "a\r\nb" ends as "a b".
  std::replace(text.begin(), text.end(), '\r', ' ');
  std::replace(text.begin(), text.end(), '\n', ' ');
  std::string out;
  for (char c : text)
    if (c != ' ' || out.empty() || out.back() != ' ') out += c;
  return out;
}

}  // namespace

DelOldB::DelOldB(AppContext& ctx) : DelOldB(ctx, kRejectFiles) {}

DelOldB::DelOldB(AppContext& ctx, const OldFileKind& kind) : ctx_(ctx), kind_(kind) {}

std::string DelOldB::FilesWord() const {
  return std::string(kind_.fileWord) + " files";
}

void DelOldB::FormActivate() {
  firstShow_ = false;
  order_ = SortOrder::Date;
  files_.clear();
  lines_.clear();
  {
    Hourglass hourglass(ctx_.ui);
    // The scan returns its files already in Date order, which matches the order_ set above.
    files_ = ScanOldFiles(ctx_, kind_, folder_);
    FillLines();
  }
  std::string unreadable;
  // Each unreadable file adds its path and its one-line reason to a single text, so one warning
  // covers all of them.
  for (const OldFile& file : files_)
    if (!file.readable)
      unreadable += "\r\r" + PathInFolder(folder_, file.diskName) + "\r" + OneLine(file.failure);
  if (!unreadable.empty())
    ctx_.ui.Warning("These " + FilesWord() + " could not be read. They are listed, marked \"" +
                    kUnreadableMark + "\", and are deleted only if you select them." + unreadable);
}

void DelOldB::FillLines() {
  lines_.clear();
  for (const OldFile& file : files_) lines_.push_back(ListingLine(file, ctx_.formats, ctx_.ui));
}

void DelOldB::ComboBox1Change(SortOrder order) {
  if (order == order_) return;
  order_ = order;
  SortOldFiles(files_, order_);
  FillLines();
}

bool DelOldB::ConfirmUnreadable(const std::vector<int>& rows) {
  std::string names;
  // DeleteBClick passes only in-range, unique rows, so files_ is indexed directly here.
  for (int row : rows)
    if (!files_[static_cast<std::size_t>(row)].readable)
      names += "\r" + PathInFolder(folder_, files_[static_cast<std::size_t>(row)].diskName);
  if (names.empty()) return true;
  return ctx_.ui.Ask(MessageKind::Question,
                     "These selected " + FilesWord() +
                         " could not be read, so what they hold is not known:" + names +
                         "\r\rDelete them anyway?",
                     Buttons::YesNoDefaultNo) == Answer::Yes;
}

bool DelOldB::DeleteBClick(const std::vector<int>& selectedRows) {
  std::vector<int> rows;
  // Out-of-range rows are dropped, then sort and unique remove duplicates: selecting [3,1,3,9]
  // with five files gives [1,3].
  for (int row : selectedRows)
    if (row >= 0 && static_cast<std::size_t>(row) < files_.size()) rows.push_back(row);
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  if (rows.empty()) {
    ctx_.ui.Information("No files were selected for deletion. Nothing to do!");
    return false;
  }
  if (!ConfirmUnreadable(rows)) return false;

  OldFileDeleter deleter(ctx_, kind_, folder_);
  std::vector<int> gone;
  for (int row : rows) {
    const auto i = static_cast<std::size_t>(row);
    // lines_ and files_ share indices, so the line and the scanned file of a row describe the same
    // entry.
    if (deleter.Delete(lines_[i], files_[i])) gone.push_back(row);
  }
  if (Finish(deleter.Deleted(), deleter.Failed())) return true;
  // The window stays: files that are gone leave the list, the rest stays as it was.
  for (auto it = gone.rbegin(); it != gone.rend(); ++it) {
    files_.erase(files_.begin() + *it);
    lines_.erase(lines_.begin() + *it);
  }
  return false;
}

bool DelOldB::Finish(int deleted, bool failed) {
  if (!failed) {
    ctx_.ui.Information(deleted == 1 ? std::string("The selected file was successfully deleted.")
                                     : "All " + std::to_string(deleted) +
                                           " selected files were successfully deleted.");
    return true;
  }
  // After a failure, only two or more deletions get a closing message; with one or none the window
  // stays open and the list is corrected.
  if (deleted >= 2) {
    ctx_.ui.Information(std::to_string(deleted) + " files were successfully deleted.");
    return true;
  }
  return false;
}

void DelOldB::FormClose() {
  files_.clear();
  lines_.clear();
  order_ = SortOrder::Date;
}

}  // namespace upfold
