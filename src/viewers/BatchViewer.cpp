/*
 * Drives one batch viewer over the table set's shared tables, picked by whether the kind is for
 * rejects. Open checks the name, closes what was open, opens the description table and then the
 * batch table on key 1, checks the batch's marker and makes the BatchRows the grid reads. Any
 * failure after the close goes through FailOpen, which leaves nothing open or shown. Sorting,
 * deleting and the bookmark work through those rows, and each change of order or count resets
 * them.
 */
#include "viewers/BatchViewer.h"

#include "app/AppContext.h"
#include "data/Ui.h"
#include "import/ImportText.h"
#include "import/VantroDM.h"
#include "platform/DosFs.h"
#include "viewers/RejectReasons.h"

namespace upfold {

BatchViewer::BatchViewer(AppContext& ctx, VantroDM& dm, const ViewerKind& kind,
                         std::string startDir)
    : ctx_(ctx), dm_(dm), kind_(kind), startDir_(std::move(startDir)) {}

BatchViewer::~BatchViewer() {
  Close();
}

Table& BatchViewer::BatchTable() {
  // The tables belong to dm_; this viewer only opens and closes them.
  return kind_.reject ? dm_.RejectFileTB : dm_.Remote2TB;
}
Table& BatchViewer::DescTable() {
  return kind_.reject ? dm_.RejectDescFileTB : dm_.RemoteDescTB;
}

ChooseResult BatchViewer::FirstActivation() {
  if (kind_.reject && startDir_.empty()) startDir_ = ctx_.values.DataPath;
  if (ctx_.values.DiagnosticSwitch == "G") ctx_.ui.Information(ctx_.values.DataPath);
  return Choose();
}

ChooseResult BatchViewer::Choose() {
  OpenFilesRequest request;
  request.initialDir = startDir_;
  request.filter = kind_.dialogFilter;
  request.mustExist = true;
  const std::vector<std::string> chosen = ctx_.ui.OpenFiles(request);
  if (chosen.empty()) return ChooseResult::Unchanged;
  return Open(chosen.front());
}

void BatchViewer::CloseTables() {
  // The rows go first, so no cached row of the old file outlives it; clearing the index name lets
  // Open set key 1 afresh.
  rows_.reset();
  bookmark_ = 0;
  for (Table* table : {&BatchTable(), &DescTable()}) {
    table->Close();
    table->SetIndexName("");
  }
}

ChooseResult BatchViewer::FailOpen() {
  // Nothing half-open stays behind a failed choice, and nothing stale stays shown.
  CloseTables();
  shown_ = false;
  path_.clear();
  ctx_.ui.ArrowCursor();
  return ChooseResult::Failed;
}

ChooseResult BatchViewer::Open(const std::string& chosenPath) {
  Ui& ui = ctx_.ui;
  // Upper-cased once, so the name rule, the description path and the caption all see the same
  // text.
  const std::string path = UpperAscii(chosenPath);
  // A refused name is refused before anything closes, so the batch shown stays usable.
  if (!kind_.NameAccepted(FileNameOf(path))) {
    ui.Plain(kind_.nameRefused);
    ui.ArrowCursor();
    return ChooseResult::Unchanged;
  }
  CloseTables();
  shown_ = false;
  ui.HourglassCursor();

  const std::string descPath = ViewerDescPath(path);
  // A missing file is only reported; opening is still tried, and only its error ends the choice.
  if (!ctx_.fs.FileExists(descPath))
    ui.Plain("The description file (" + descPath + kind_.descMissingTail);
  Table& desc = DescTable();
  desc.SetTableName(descPath + ";RES:RemBatchD");
  try {
    desc.Open();
    // Index names are key numbers as text; "1" is the client order that SortKeyOfField also maps.
    desc.SetIndexName("1");
  } catch (const TableError& e) {
    ui.ArrowCursor();
    ui.Plain(std::string(e.what()) + "\r\rUnable to open " + kind_.descTableName + " \r(" +
             descPath + ")." + kContactLine);
    return FailOpen();
  }

  Table& batch = BatchTable();
  batch.SetTableName(path + ";RES:RemBatch");
  if (!ctx_.fs.FileExists(path)) ui.Plain("The file (" + path + kind_.fileMissingTail);
  try {
    batch.Open();
    batch.SetIndexName("1");
  } catch (const TableError& e) {
    ui.ArrowCursor();
    ui.Plain(std::string(e.what()) + "\r\rUnable to open file\r(" + chosenPath + ")." +
             kContactLine);
    return FailOpen();
  }
  // The batch is checked on the record it stands on after opening; compare reads at most three
  // characters, so a shorter or empty marker also fails.
  if (batch.AsString("Unassigned2").compare(0, 3, "+++") != 0) {
    ui.Plain(kind_.notValid);
    return FailOpen();
  }

  std::vector<std::string> fields;
  for (const ViewerColumn& column : kind_.columns) fields.emplace_back(column.field);
  // The description table goes in as an also-table, so its reads are held with the batch's while a
  // block is read.
  rows_ = std::make_unique<BatchRows>(batch, std::vector<Table*>{&desc}, std::move(fields));
  path_ = path;
  shown_ = true;
  ui.ArrowCursor();
  return ChooseResult::Shown;
}

void BatchViewer::Close() {
  CloseTables();
  shown_ = false;
}

std::string BatchViewer::Caption() const {
  return Shown() ? kind_.shownCaption + path_ : kind_.emptyCaption;
}

std::string BatchViewer::CountText() const {
  return rows_ ? std::to_string(rows_->Count()) + " records " : std::string();
}

int BatchViewer::SortKey() {
  return rows_ ? BatchTable().KeyNumber() : 0;
}

bool BatchViewer::SortByColumn(int column) {
  // Only columns whose field has a sort key can sort; SortKeyOfField returns 0 for the rest.
  if (!rows_ || column < 0 || column >= static_cast<int>(kind_.columns.size())) return false;
  const int key = SortKeyOfField(kind_.columns[static_cast<std::size_t>(column)].field);
  if (key == 0) return false;
  try {
    BatchTable().SetIndexName(std::to_string(key));
  } catch (const TableError& e) {
    ctx_.ui.Plain(e.what());
    return false;
  }
  rows_->Reset();
  return true;
}

void BatchViewer::SetBookmark(std::uint64_t row) {
  if (!rows_) return;
  if (const BatchRow* r = rows_->At(row)) bookmark_ = r->id;
}

std::optional<std::uint64_t> BatchViewer::BookmarkRow() {
  std::uint64_t row = 0;
  // Identity 0 stands for no bookmark; a deleted record gives no row.
  if (!rows_ || bookmark_ == 0 || !rows_->RowOf(bookmark_, row)) return std::nullopt;
  return row;
}

std::string BatchViewer::Reasons(std::uint64_t row) {
  const BatchRow* r = rows_ ? rows_->At(row) : nullptr;
  return r ? RejectReasonsText(r->unassigned2) : std::string();
}

bool BatchViewer::DeleteRow(std::uint64_t row) {
  const BatchRow* r = rows_ ? rows_->At(row) : nullptr;
  if (!kind_.reject || !r) return false;
  // The identity is copied now: r points into the row cache, which Reset clears.
  const RecordId id = r->id;
  // Enter answers No: the reject stays.
  if (ctx_.ui.Ask(MessageKind::Question, kDeleteQuestion, Buttons::YesNoDefaultNo) != Answer::Yes)
    return false;
  Table& batch = BatchTable();
  try {
    batch.GotoBookmark(id);
    batch.Delete();
  } catch (const TableError& e) {
    ctx_.ui.Error("Unable to delete the record from " + path_ + ".\r\r" + e.what() + kContactLine);
    rows_->Reset();  // it may be gone already: show the file as it stands
    return false;
  }
  // A deleted bookmarked record would find no row, so the bookmark is dropped.
  if (bookmark_ == id) bookmark_ = 0;
  rows_->Reset();
  return true;
}

}  // namespace upfold
