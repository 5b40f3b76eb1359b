#pragma once
// A batch viewer's logic, without Qt: choosing a remote batch or a reject file and opening it
// with its description file on the table set's tables, the texts of the caption and status
// panels, the sort by a column title, the navigator's bookmark, and (reject files) the reasons
// of a row and the deletion of a reject. The file stays open while it is shown, so nothing
// deletes, renames or replaces it meanwhile.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "viewers/BatchRows.h"
#include "viewers/Navigator.h"
#include "viewers/ViewerKind.h"

namespace upfold {

struct AppContext;
class Table;
class VantroDM;

enum class ChooseResult {
  Unchanged,  // cancelled, or a name refused: what was shown stays shown
  Shown,      // the chosen file is shown
  Failed,     // the chosen file could not be shown; nothing is open or shown now
};

class BatchViewer {
 public:
  // startDir: the folder the file dialog starts in (DefaultRemotePath for remote batches;
  // a reject viewer starts in DataPath when given none). Everything given must outlive this.
  BatchViewer(AppContext& ctx, VantroDM& dm, const ViewerKind& kind, std::string startDir = {});
  ~BatchViewer();  // Close()
  BatchViewer(const BatchViewer&) = delete;
  BatchViewer& operator=(const BatchViewer&) = delete;

  const ViewerKind& Kind() const { return kind_; }

  // The window's first activation: the diagnostic data-path box, then a choice.
  ChooseResult FirstActivation();
  // "View other batches"/"View other rejects" and File > Open: the file dialog, the checks,
  // the tables opened, the rows made.
  ChooseResult Choose();
  // Opens a chosen DOS path as Choose does after its dialog.
  ChooseResult Open(const std::string& chosenPath);
  // File > Close: nothing is shown, the tables stay open.
  void Hide() { shown_ = false; }
  // The window closes: both tables are closed (and their index names cleared).
  void Close();

  bool Shown() const { return shown_ && rows_ != nullptr; }
  std::string Caption() const;
  const std::string& Path() const { return path_; }
  std::string CountText() const;  // "N records "
  BatchRows* Rows() { return rows_.get(); }

  // A column title was clicked: true when the order changed (the rows start again).
  bool SortByColumn(int column);
  int SortKey();  // the key number shown; 0 when nothing is open

  // The navigator's bookmark, kept as the record's identity.
  void SetBookmark(std::uint64_t row);
  bool HasBookmark() const { return bookmark_ != 0; }
  std::optional<std::uint64_t> BookmarkRow();

  // Reject files: the reasons panel's text for a row (empty when there is no such row).
  std::string Reasons(std::uint64_t row);
  // Reject files: asks, then deletes the row's reject record; true when it was deleted (the
  // rows start again, one fewer). Failures are reported here.
  bool DeleteRow(std::uint64_t row);

 private:
  Table& BatchTable();
  Table& DescTable();
  void CloseTables();
  ChooseResult FailOpen();

  AppContext& ctx_;
  VantroDM& dm_;
  const ViewerKind& kind_;
  std::string startDir_;
  std::string path_;
  std::unique_ptr<BatchRows> rows_;
  bool shown_ = false;
  RecordId bookmark_ = 0;
};

// The confirmation before a reject record is deleted.
inline constexpr const char* kDeleteQuestion = "Delete record?";

}  // namespace upfold
