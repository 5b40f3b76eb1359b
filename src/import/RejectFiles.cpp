// Reject files: a rejected remote transaction is copied, with its reject mask, into the
// batch's numbered reject file pair TRINws.Rnn / Descws.Rnn in the data directory. New names
// for reject files and for renamed batches come from GetNewFileName.

#include <cctype>
#include <cstdio>

#include "app/AppContext.h"
#include "data/FixedText.h"
#include "data/Table.h"
#include "data/Ui.h"
#include "import/ImportRun.h"
#include "import/ImportText.h"
#include "import/RejectAndBackupNames.h"
#include "import/RunData.h"
#include "platform/DosFs.h"

namespace upfold {

void ImportRun::WriteToRejectFile() {
  const std::string& dataPath = ctx_.values.DataPath;
  const std::string& pgmDir = ctx_.values.PgmDir;
  RunTables& t = T();
  if (!rejectFileMade_) {
    // Naming and copying the new pair may ask, delete and show: nothing stays uncommitted
    // meanwhile.
    if (!CommitGroup()) return;
    rejectFileName_ = GetNewFileName("R", remoteFileName_);
    if (rejectFileName_.empty()) {
      Fail(Scope::Batch);
      return;
    }
    const std::string rejectName = FileNameOf(rejectFileName_);
    rejectDescName_ = dataPath + "\\" + PairedDescFileName(rejectName);
    // A check makes the pair in its own folder under the same names.
    const std::string& writeDir = WriteDir();
    const std::string rejectTarget = CheckOnly() ? writeDir + "\\" + rejectName : rejectFileName_;
    const std::string descTarget =
        CheckOnly() ? writeDir + "\\" + FileNameOf(rejectDescName_) : rejectDescName_;
    const auto copy = [&](const std::string& tmpl, const std::string& target) {
      const std::string from = pgmDir + "\\" + tmpl;
      if (ctx_.fs.CopyFile(from, target, true)) return true;
      ctx_.ui.Information("Unable to create the file " + target + "! " +
                          "The CopyFile function failed while attempting to copy file " + from +
                          " to " + target + ". " + kContactLine);
      Fail(Scope::Batch);
      return false;
    };
    if (!copy("Remtrin.clo", rejectTarget)) return;
    rejectFileMade_ = true;
    CloseAndForgetTable(t.RejectFileTB);
    t.RejectFileTB.SetTableName(rejectTarget + ";RES:RemBatch");
    if (!copy("Remdesc.clo", descTarget)) return;
    CloseAndForgetTable(t.RejectDescFileTB);
    t.RejectDescFileTB.SetTableName(descTarget + ";RES:RemBatchD");
    if (!data_.OpenTable(t.RejectFileTB, writeDir, "1", rejectName) ||
        !data_.OpenTable(t.RejectDescFileTB, writeDir, "1", FileNameOf(rejectDescName_))) {
      Fail(Scope::Batch);
      return;
    }
  }

  // The reject is numbered within its file; the remote sequence number is not kept.
  const std::string seq = RightJust(std::to_string(fileRejects_ + 1), 8);
  std::string record = wv_.rawRecord;
  const bool ok = AppendRecord(
      t.RejectFileTB, rejectFileName_,
      [&](Table& table) {
        record.resize(table.Record().size(), ' ');
        record.replace(0, 4, 4, '\0');  // a new auto-increment value
        table.SetRecord(record);
        table.SetAsString("SequenceNumber", seq);
        table.SetAsString("Unassigned2", LeftFit("+++" + std::to_string(wv_.rejectMask), 7));
      },
      &rejectHigh_);
  if (!ok) return;
  ++fileRejects_;
  ++runRejects_;
  WriteDescriptionLines(t.RejectDescFileTB, rejectDescName_, seq, true, &rejectDescHigh_);
}

std::string ImportRun::GetNewFileName(const std::string& kind, const std::string& source) {
  const bool reject = kind == "R";
  const std::string& dir = reject ? ctx_.values.DataPath : remoteDir_;
  const int limit = reject ? 99 : 999;
  const std::string stem = StemOf(FileNameOf(source));
  for (int n = 1; n <= limit; ++n) {
    char ext[8];
    std::snprintf(ext, sizeof ext, "%03d", n);
    const std::string name = reject ? upfold::RejectFileName(stem, n) : stem + "." + ext;
    const std::string candidate = dir + "\\" + name;
    if (ctx_.fs.Exists(candidate) || claimed_.count(UpperAscii(candidate))) continue;
    // A reject number whose description file alone remains is not reused either.
    if (reject && ctx_.fs.Exists(dir + "\\" + PairedDescFileName(name))) continue;
    // A check makes no file under the name; the run's later batches must not take it too.
    if (CheckOnly()) claimed_.insert(UpperAscii(candidate));
    return candidate;
  }
  if (!reject) {
    ctx_.ui.Information("Error!!\r\rUnable to get new file name in order to rename file " + source +
                        kContactLine);
    return {};
  }
  const std::string path = FindOldestRejectFileAndReuse(stem);
  if (path.empty()) return {};
  const std::string ws = stem.size() > 4 ? stem.substr(4, 2) : std::string();
  if (!reuseMessageShown_) {
    reuseMessageShown_ = true;
    ctx_.ui.Information(
        "Marrowfield has reached its limit of 99 unique reject file names for workstation " + ws +
        " and, as a result, has deleted the oldest reject file to allow for the creation "
        "of the current one.\r\rTo prevent this message from recurring, you are advised to go "
        "to 'Remote Data Utility|Options|Delete Old Reject Files' at your "
        "earliest convenience to manually delete old, unneeded reject files for workstation " +
        ws + ".");
  }
  return path;
}

std::string ImportRun::FindOldestRejectFileAndReuse(const std::string& stem) {
  const std::string& dataPath = ctx_.values.DataPath;
  const std::string ws = stem.size() > 4 ? stem.substr(4, 2) : std::string();
  const std::vector<DirEntry> entries = ctx_.fs.List(dataPath + "\\" + stem + ".R??");
  const DirEntry* oldest = nullptr;
  for (const DirEntry& e : entries) {
    // The pattern also takes TRIN01.RME or TRIN01.RXY: only true reject files are reused.
    if (e.isDirectory || !IsRejectFileNameOf(stem, e.name)) continue;
    // A pair a check has already taken would be the newest file by now.
    if (claimed_.count(UpperAscii(dataPath + "\\" + e.name))) continue;
    if (!oldest || e.lastWrite < oldest->lastWrite) oldest = &e;
  }
  if (!oldest) {
    // Every number is blocked by description files alone: nothing can be reused.
    ctx_.ui.Information("Marrowfield was unable to find a reject file to reuse for workstation " +
                        ws + " in " + dataPath + "." + kContactLine);
    return {};
  }
  const std::string path = UpperAscii(dataPath + "\\" + oldest->name);
  std::string descPath = path;
  const std::string from = "TRIN" + UpperAscii(ws) + ".R";
  if (const std::size_t at = descPath.find(from); at != std::string::npos)
    descPath.replace(at, from.size(), "DESC" + UpperAscii(ws) + ".R");
  batch_.rejectFileKind = "reused";
  if (CheckOnly()) {
    claimed_.insert(path);
    return path;
  }
  FsResult result = ctx_.fs.DeleteFile(path);
  // A description file that is already gone is what the deletion wants.
  if (result && ctx_.fs.Exists(descPath)) result = ctx_.fs.DeleteFile(descPath);
  if (!result) {
    // Why, too: the pair may be open in a viewer or on another workstation.
    ctx_.ui.Error("Marrowfield was unable to delete the oldest reject file " + path +
                  " and/or its matching DESC file.\r\r" + result.message +
                  "\r\rThe remote batch cannot be successfully imported at this time." +
                  kContactLine);
    // The pair that is still there is not written into: the batch stops at this message.
    return {};
  }
  return path;
}

}  // namespace upfold
