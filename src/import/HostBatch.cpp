/*
 * Prepares the workstation's host batch and its description file before an import. CheckForTrin
 * drives the work: it opens an existing Trin and deletes it when empty, unless an interrupted
 * import goes on. When Trin is missing it makes both files from the program folder's templates.
 * Otherwise it reads the description header and the batch's rows and lets the unmerged-batch
 * dialog decide: erase clears the register rows and remakes both files, and append reopens them.
 * All access goes through the VantroDM scratch tables, which PointTables re-points before each
 * open, and every failure shows its own message before returning false.
 */
#include "import/HostBatch.h"

#include "app/AppContext.h"
#include "app/DateConversions.h"
#include "data/BatchFileNames.h"
#include "data/FixedText.h"
#include "data/Table.h"
#include "data/Ui.h"
#include "import/ImportRegister.h"
#include "import/UnMergedDialog.h"
#include "import/VantroDM.h"
#include "platform/Clock.h"
#include "platform/DosFs.h"

namespace upfold {

namespace {

// Key of the batch header record in the description file, used by both FindHeader and WriteToDesc.
constexpr const char* kHeaderSequence = "XXXXXXXX";
constexpr const char* kHeaderSuffix = "X";
// Retries after the first delete attempt, so the file is deleted at most 101 times.
constexpr int kDeleteRetries = 100;

}  // namespace

HostBatch::HostBatch(AppContext& ctx, VantroDM& dm, UnMergedDialog& unMerged)
    : ctx_(ctx), dm_(dm), unMerged_(unMerged) {}

std::string HostBatch::TrinPath() const {
  return HostBatchPath(ctx_.values.DataPath, ctx_.values.WSID);
}
std::string HostBatch::DescPath() const {
  return HostDescPath(ctx_.values.DataPath, ctx_.values.WSID);
}

// Called before every open so that both scratch tables name the files of the current DataPath and
// WSID.
void HostBatch::PointTables() {
  dm_.PointHostBatchTables(TrinPath() + ";RES:Batch", DescPath() + ";RES:TrDesc");
}

bool HostBatch::OpenTrin() {
  PointTables();
  // With its backslash: the table set's diagnostic message recognises the host batch so.
  return dm_.OpenTable(dm_.TrinScratchTB, ctx_.values.DataPath, "1",
                       "\\" + HostBatchName(ctx_.values.WSID));
}

bool HostBatch::OpenDesc() {
  PointTables();
  return dm_.OpenTable(dm_.DescScratchTB, ctx_.values.DataPath, "1",
                       HostDescName(ctx_.values.WSID));
}

void HostBatch::Diagnostic(const std::string& text) {
  // Messages appear only when the diagnostic switch is exactly "X".
  if (ctx_.values.DiagnosticSwitch == "X") ctx_.ui.Plain(text);
}

bool HostBatch::CheckForRemTrinClo() {
  const std::string path = ctx_.values.PgmDir + "\\RemTrin.clo";
  if (ctx_.fs.FileExists(path)) return true;
  ctx_.ui.Plain("The file, " + path + ", does not exist." + kContactLine);
  return false;
}

bool HostBatch::DeleteEmptyTrin() {
  const std::string path = TrinPath();
  // Closed first so that this program's own table does not keep the file it is about to delete.
  dm_.TrinScratchTB.Close();
  // Another workstation may still be letting go of the file.
  ctx_.clock.Sleep(1000);
  ctx_.fs.DeleteFile(path);
  // The retries come at once, with no further sleep, and stop as soon as the file is gone.
  for (int i = 0; i < kDeleteRetries && ctx_.fs.FileExists(path); ++i) ctx_.fs.DeleteFile(path);
  if (!ctx_.fs.FileExists(path)) return true;
  ctx_.ui.Error("Unable to delete empty file " + path + ".\r\rPossible reasons:\r" +
                "   The file is being used by another workstation  (they should exit).\r" +
                "   The file is locked  (exit and re-boot).\r" +
                "   You do not have rights to delete a file." + kContactLine);
  return false;
}

bool HostBatch::CheckForTrin(bool continueInterrupted) {
  Ui& ui = ctx_.ui;
  const std::string path = TrinPath();
  // Reports a read failure itself and returns false; the emptiness goes to its parameter.
  const auto emptyTrin = [&](bool& empty) {
    try {
      empty = dm_.TrinScratchTB.RecordCount() == 0;
      return true;
    } catch (const TableError& error) {
      ui.Plain("Unable to read file " + path + ".\r\r" + error.what() + kContactLine);
      return false;
    }
  };

  // First pass: an existing batch that is empty is deleted, so the recheck below makes fresh
  // files.
  if (ctx_.fs.FileExists(path)) {
    CurrentDirectoryScope scope(ctx_.fs, ctx_.values.DataPath);
    Diagnostic("About to open " + path);
    if (!OpenTrin()) return false;
    Diagnostic("Successfully opened " + path);
    if (!continueInterrupted) {
      Diagnostic("Checking for empty host batch");
      bool empty = false;
      if (!emptyTrin(empty)) return false;
      Diagnostic("Able to count records in host batch");
      if (empty && !DeleteEmptyTrin()) return false;
    }
    Diagnostic("Finished checking for Trin file");
  }

  Diagnostic("Rechecking for existence of Trin file");
  // The file is missing either because it never existed or because it was just deleted as empty;
  // both files are then made new and left open.
  if (!ctx_.fs.FileExists(path)) {
    Diagnostic("Creating new empty trin file");
    if (!CreateNewTrin()) return false;
    Diagnostic("Creating new empty desc file");
    if (!CreateNewDesc()) return false;
    Diagnostic("End of routine CheckForTrin");
    return true;
  }

  Diagnostic("Trin file still exists");
  // The first pass normally leaves the table open; it is opened again only when it is not.
  if (!dm_.TrinScratchTB.Active() && !OpenTrin()) return false;
  bool empty = false;
  if (!continueInterrupted) {
    Diagnostic("Rechecking for empty host batch");
    if (!emptyTrin(empty)) return false;
  }
  // A continued import keeps the batch as it stands without counting, and an empty one needs no
  // question.
  if (continueInterrupted || empty) {
    Diagnostic("End of routine CheckForTrin");
    return true;
  }

  Diagnostic("found recs in host batch");
  // The header supplies the batch name and date that the dialog shows.
  if (!GetDescTB()) return false;
  ui.HourglassCursor();
  // Both are closed before ReadRows opens its own table on the Trin file and before the dialog
  // runs.
  dm_.TrinScratchTB.Close();
  dm_.DescScratchTB.Close();
  // What the register of imported transactions lets go of should the batch be erased.
  std::vector<HostRow> rows;
  if (!ReadRows(rows)) return false;
  const std::optional<UnMergedOutcome> outcome = unMerged_.Show(batchName_, batchDate_);
  ui.ArrowCursor();
  // No outcome, or a stop, ends the import.
  if (!outcome || outcome->stop) return false;

  switch (outcome->choice) {
    case kPrintAndMerge:
      // Returns false whatever runTrim does, so the import stops after the hand-off.
      if (runTrim) runTrim();
      return false;
    case kAppend:
      if (!OpenTrin()) return false;
      // If the description fails to open, Trin is closed too so that no half-open pair remains.
      if (!OpenDesc()) {
        dm_.TrinScratchTB.Close();
        dm_.DescScratchTB.Close();
        return false;
      }
      break;
    case kErase:
      if (onErased) onErased();
      // The rows read before the dialog are the ones the register lets go of, so they may be
      // imported again; only then are the files remade.
      if (!ForgetErasedRows(rows)) return false;
      if (!CreateNewTrin() || !CreateNewDesc()) return false;
      break;
    // Any other choice stops the import.
    default:
      return false;
  }
  Diagnostic("End of routine CheckForTrin");
  return true;
}

bool HostBatch::ReadRows(std::vector<HostRow>& rows) {
  Table trin(ctx_.fs, "ErasedTB");
  try {
    trin.SetTableName(TrinPath() + ";RES:Batch");
    trin.Open();
    // The loop also ends on an empty table, where First finds no record to read.
    for (trin.First(); !trin.Eof() && !trin.IsEmpty(); trin.Next())
      rows.push_back({static_cast<std::uint64_t>(trin.AsFloat("Auto")), trin.AsString("SeqNumber"),
                      trin.AsString("Client"), trin.AsString("Case")});
    return true;
  } catch (const TableError& error) {
    ctx_.ui.Plain("Unable to read file " + TrinPath() + ".\r\r" + error.what() + kContactLine);
    return false;
  }
}

bool HostBatch::ForgetErasedRows(const std::vector<HostRow>& rows) {
  ImportRegister reg(ctx_.fs, ctx_.values.DataPath);
  std::string error;
  if (!reg.Open(false, &error)) {
    ctx_.ui.Error(reg.OpenFailure(error));
    return false;
  }
  // With no register file there is nothing to forget, which counts as success.
  if (!reg.Exists() || reg.ForgetHostRows(ctx_.values.WSID, rows, &error)) return true;
  ctx_.ui.Error(
      "Unable to remove the transactions of the erased batch from the register of "
      "imported transactions " +
      reg.DosPath() + ".\r\r" + error + kContactLine);
  return false;
}

bool HostBatch::CreateNewTrin() {
  const std::string templ = ctx_.values.PgmDir + "\\Trin.clo";
  if (!ctx_.fs.FileExists(templ)) {
    ctx_.ui.Plain("The file " + templ + " is missing!" + kContactLine);
    return false;
  }
  // Closed first so that the scratch table does not hold the path the template is copied to.
  dm_.TrinScratchTB.Close();
  if (!ctx_.fs.CopyFile(templ, TrinPath(), true)) {
    ctx_.ui.Plain("The file " + TrinPath() + " file   cannot be created at this time." +
                  kContactLine);
    return false;
  }
  return OpenTrin();
}

bool HostBatch::CreateNewDesc() {
  const std::string path = DescPath();
  dm_.DescScratchTB.Close();
  // An old description file is deleted before the template is copied to its path.
  if (ctx_.fs.FileExists(path) && !ctx_.fs.DeleteFile(path)) {
    ctx_.ui.Plain("Unable to delete the existing file " + path);
    return false;
  }
  const std::string templ = ctx_.values.PgmDir + "\\Desc.clo";
  if (!ctx_.fs.FileExists(templ)) {
    ctx_.ui.Plain("The file " + templ + " is missing." + kContactLine);
    return false;
  }
  if (!ctx_.fs.CopyFile(templ, path, true)) {
    ctx_.ui.Plain("The " + path + " file   cannot be created at this time." + kContactLine);
    return false;
  }
  if (!OpenDesc()) return false;
  // The new file gets its header at once; if that fails, both tables are closed so that neither
  // stays open.
  if (WriteToDesc()) return true;
  dm_.TrinScratchTB.Close();
  dm_.DescScratchTB.Close();
  return false;
}

bool HostBatch::FindHeader(bool& found) {
  try {
    found = dm_.DescScratchTB.FindKey({kHeaderSequence, kHeaderSuffix});
    return true;
  } catch (const TableError& error) {
    ctx_.ui.Plain("Unable to read file " + DescPath() + ".\r\r" + error.what() + kContactLine);
    return false;
  }
}

bool HostBatch::WriteToDesc() {
  Table& desc = dm_.DescScratchTB;
  if (!desc.Active() && !OpenDesc()) return false;
  // Left empty so that LeftFit makes the first 40 characters of the header all blanks.
  const std::string name;
  const std::string date = DateToFileDate(ctx_.values.SystemDate, true, ctx_.formats, ctx_.ui);
  const std::string flag = "N";

  bool found = false;
  if (!FindHeader(found)) return false;
  try {
    if (found)
      desc.Edit();
    else
      desc.Append();
  } catch (const TableError&) {
    ctx_.ui.Plain(std::string("Unable to put DescScratchTB in ") + (found ? "edit" : "insert") +
                  " mode." + kContactLine);
    return false;
  }
  try {
    desc.SetAsString("SequenceNumber", kHeaderSequence);
    desc.SetAsString("SequenceSuffix", kHeaderSuffix);
    // GetDescTB reads the date back as the six characters from offset 40, right after the
    // 40-character name.
    desc.SetAsString("Description", LeftFit(name, 40) + date + flag.substr(0, 1) + " ");
    desc.Post();
  } catch (const TableError&) {
    // Cancel drops the pending edit or insert so that the table is not left in that mode.
    desc.Cancel();
    ctx_.ui.Plain("Unable to write to file " + DescPath());
    return false;
  }
  // Closed after writing; GetDescTB reopens the table to read the header back.
  desc.Close();
  return true;
}

bool HostBatch::GetDescTB() {
  const std::string path = DescPath();
  if (!ctx_.fs.FileExists(path)) {
    ctx_.ui.Plain("The file named " + path + " is missing." + kContactLine);
    return false;
  }
  if (!OpenDesc()) return false;
  Table& desc = dm_.DescScratchTB;
  bool found = false;
  if (!FindHeader(found)) return false;
  if (!found) {
    // The header is written, then read back like any other, so the values shown are the
    // ones the file holds.
    const bool written = WriteToDesc();
    // The table must be opened again because WriteToDesc closed it; if writing failed, found stays
    // false and the message below follows.
    if (written && !OpenDesc()) return false;
    if (written && !FindHeader(found)) return false;
    if (!found) {
      ctx_.ui.Plain("Unable to access or create a header record in file " + path);
      desc.Close();
      return false;
    }
  }
  const std::string description = desc.AsString("Description");
  // Only the first 39 of the 40 name characters are kept.
  batchName_ = description.substr(0, 39);
  // A Description shorter than 46 characters gives an empty file date, which is passed to the
  // conversion as it is.
  const std::string fileDate = description.size() >= 46 ? description.substr(40, 6) : "";
  desc.Close();
  batchDate_ = FileDateToDisplayDate(fileDate, true, ctx_.formats, ctx_.ui);
  return true;
}

}  // namespace upfold
