/*
 * Keeps the list of remote workstations that may run conflict checks in rows_, with row 0 as the
 * title. The list is loaded from the data folder's RmConIds through ReadWsidList and written back
 * through WriteWsidList. Each add or delete sets changed_ and saveEnabled_, and both stay set
 * until a save succeeds or a close is accepted. After every add or delete, Sort packs the
 * non-blank entries right below the title in WsidTextLess order. selectedRow_ refers to the
 * caller's int, so the selection lasts from one showing to the next.
 */
#include "admin/RmConCk.h"

#include <algorithm>

#include "admin/WsidListFile.h"
#include "app/AppContext.h"
#include "data/FixedText.h"
#include "data/Ui.h"

namespace upfold {

// rows_ begins with kFirstRows empty strings: the title and nine blank rows.
RmConCk::RmConCk(AppContext& ctx, int& selectedRow)
    : ctx_(ctx), selectedRow_(selectedRow), rows_(kFirstRows) {}

std::string RmConCk::RmConIdsPath() const {
  return ctx_.values.DataPath + "\\RmConIds";
}

void RmConCk::FormActivate() {
  Ui& ui = ctx_.ui;
  rows_[0] = kTitle;
  const std::string path = RmConIdsPath();
  // When the file is missing, an empty file is written and nothing is listed, and selectedRow_ is
  // left as it was.
  if (!ctx_.fs.FileExists(path)) {
    const FsResult made = WriteWsidList(ctx_.fs, path, {});
    if (!made)
      ui.Error(made.message + "\r\rUnable to rewrite the file \r(" + path + ")." + kContactLine);
    return;
  }
  std::vector<std::string> lines;
  const FsResult read = ReadWsidList(ctx_.fs, path, lines);
  if (!read) {
    ui.Error(read.message + "\r\rUnable to read the file \r(" + path + ")." + kContactLine);
    return;
  }
  // Entries fill rows from 1, and five rows are added whenever the grid is full. For example, with
  // ten rows the tenth entry would land at row 10, so rows_ grows to 15 first.
  std::size_t row = 1;
  for (const std::string& line : lines) {
    // Lines that Trim leaves empty hold no entry and take no row.
    if (Trim(line).empty()) continue;
    if (row >= rows_.size()) rows_.resize(rows_.size() + 5);
    rows_[row++] = line;
  }
  // Row 1 is selected even when the file held no entries.
  selectedRow_ = 1;
}

void RmConCk::OKBBClick(const std::string& wsid) {
  Ui& ui = ctx_.ui;
  if (Trim(wsid).empty()) {
    ui.Information("Please enter a WSID.");
    focusWsid_ = true;
    return;
  }
  // The duplicate test compares trimmed texts byte for byte, so "a1" and "A1" both pass.
  for (std::size_t row = 1; row < rows_.size(); ++row) {
    if (!Trim(rows_[row]).empty() && Trim(rows_[row]) == Trim(wsid)) {
      ui.Error("An entry with the WSID of " + wsid + " already exists.");
      focusWsid_ = true;
      return;
    }
  }
  MarkChanged();
  // The first blank row below the title is reused, and a row is appended only when none is blank.
  auto free = std::find_if(rows_.begin() + 1, rows_.end(),
                           [](const std::string& cell) { return Trim(cell).empty(); });
  if (free == rows_.end())
    rows_.push_back(LeftJust(wsid, 2));
  else
    *free = LeftJust(wsid, 2);
  Sort();
}

void RmConCk::DeleteBBClick() {
  addPanelVisible_ = false;
  // A selection is usable only when it is past the title, inside the grid and on a non-blank row.
  const bool selected = selectedRow_ > 0 && static_cast<std::size_t>(selectedRow_) < rows_.size();
  if (!selected || Trim(rows_[selectedRow_]).empty()) {
    ctx_.ui.Information("Please select a row to delete.");
    return;
  }
  if (ctx_.ui.Confirm("Are you sure you want to delete " + Trim(rows_[selectedRow_]) + "?")) {
    MarkChanged();
    rows_[selectedRow_].clear();
  }
  // This runs after a No as well. After a Yes it moves the later entries up over the cleared row,
  // and selectedRow_ then points at whichever entry took that place.
  Sort();
}

void RmConCk::SaveBBClick() {
  // With no changes nothing is written, and only the flags are cleared.
  if (changed_) {
    std::vector<std::string> lines;
    for (std::size_t row = 1; row < rows_.size(); ++row)
      if (!Trim(rows_[row]).empty()) lines.push_back(LeftJust(rows_[row], 2));
    const std::string path = RmConIdsPath();
    // A path that leads nowhere cannot be bound to the file; anything else fails the rewrite.
    const bool bound = ctx_.fs.ToHost(path).has_value() || ctx_.fs.OnDatabaseDrive(path);
    const FsResult written =
        bound ? WriteWsidList(ctx_.fs, path, lines) : FsResult::Fail(fsmsg::kPathNotFound);
    // On failure the flags stay set, so Save remains enabled for another try.
    if (!written) {
      ctx_.ui.Error(written.message + "\r\r" +
                    (bound ? "Unable to rewrite the file " : "Unable to access the file ") + "\r(" +
                    path + ")." + kContactLine);
      return;
    }
  }
  changed_ = false;
  saveEnabled_ = false;
}

bool RmConCk::CanClose() {
  if (changed_ && !ctx_.ui.Confirm("All changes will be ignored. Is this ok?")) return false;
  changed_ = false;
  saveEnabled_ = false;
  return true;
}

void RmConCk::Sort() {
  // Non-blank rows are gathered and cleared, sorted, then copied back from row 1, so the blanks
  // end up at the bottom. For example, rows "B", "", "A" become "A", "B", "".
  std::vector<std::string> texts;
  for (std::size_t row = 1; row < rows_.size(); ++row) {
    if (Trim(rows_[row]).empty()) continue;
    texts.push_back(LeftJust(rows_[row], 2));
    rows_[row].clear();
  }
  std::stable_sort(texts.begin(), texts.end(), WsidTextLess);
  std::copy(texts.begin(), texts.end(), rows_.begin() + 1);
}

void RmConCk::MarkChanged() {
  changed_ = true;
  saveEnabled_ = true;
}

}  // namespace upfold
