/*
 * Copies a data file through the record manager. CopyDataFile maps both DOS paths to locators,
 * opens the source read-only for its definition and record count, and creates the target with that
 * definition. CopyRecords then moves the records in runs under one target transaction and compares
 * the counts. Each failure records its step and the failing call's status in a DataFileCopyResult,
 * and a failure once the target exists deletes it through fs. CopyDataFileForDosFs turns the
 * result into a file-system outcome, or nullopt for a source that is no data file.
 */
#include "recman/DataFileCopy.h"

#include <vector>

#include "recman/DataFile.h"

namespace upfold {

namespace {

// Records read and written in one go.
constexpr std::size_t kCopyRun = 1000;

using Step = DataFileCopyResult::Step;

// Lock and mode conflicts all read as in use, and any status without a case of its own becomes an
// I/O error.
FsResult AsFsResult(RmStatus status) {
  switch (status) {
    case RmStatus::FileNotFound:
      return FsResult::Fail(fsmsg::kFileNotFound);
    case RmStatus::FileExists:
      return FsResult::Fail(fsmsg::kFileExists);
    case RmStatus::FileLocked:
    case RmStatus::IncompatibleMode:
    case RmStatus::RecordLocked:
      return FsResult::Fail(fsmsg::kInUse);
    case RmStatus::DiskFull:
      return FsResult::Fail(fsmsg::kDiskFull);
    case RmStatus::AccessDenied:
    case RmStatus::CreateError:
      return FsResult::Fail(fsmsg::kAccessDenied);
    case RmStatus::RecordManagerInactive:
      return FsResult::Fail(fsmsg::kDatabaseUnreachable);
    default:
      break;
  }
  return FsResult::Fail(fsmsg::kIoError);
}

// The records of source into the new file at toLocator; result.failed tells where it stopped.
void CopyRecords(DataFile& source, const std::string& toLocator, DataFileCopyResult& result) {
  DataFile target;
  // Aborting an open transaction first keeps a partial run of inserts from being committed before
  // the step and status are recorded.
  const auto stop = [&](Step step, RmStatus status) {
    if (target.InTransaction()) static_cast<void>(target.AbortTransaction());
    result.failed = step;
    result.status = status;
  };
  // A failure to open the target or to begin its transaction counts as WriteTarget.
  RmStatus st = target.Open(toLocator, OpenMode::Exclusive);
  if (st == RmStatus::Success) st = target.BeginTransaction();
  if (st != RmStatus::Success) return stop(Step::WriteTarget, st);
  std::vector<std::string> records;
  std::vector<RmStatus> statuses;
  // An empty source (sourceBefore 0) is never read; otherwise First starts on key 0 and Next
  // continues, each call taking up to kCopyRun records until EndOfFile.
  for (GetOp op = GetOp::First; result.sourceBefore > 0; op = GetOp::Next) {
    st = source.GetMany(op, 0, kCopyRun, records);
    if (st == RmStatus::EndOfFile) break;
    if (st != RmStatus::Success) return stop(Step::ReadSource, st);
    // The call as a whole can succeed while single records are refused, so each per-record status
    // is checked as well.
    if (st = target.InsertMany(records, statuses); st != RmStatus::Success)
      return stop(Step::WriteTarget, st);
    for (RmStatus refused : statuses)
      if (refused != RmStatus::Success) return stop(Step::WriteTarget, refused);
    result.read += records.size();
  }
  if (st = target.EndTransaction(); st != RmStatus::Success) return stop(Step::WriteTarget, st);
  st = target.RecordCount(result.written);
  if (st == RmStatus::Success) st = source.RecordCount(result.sourceAfter);
  if (st != RmStatus::Success) return stop(Step::CountRecords, st);
  // All four counts must match: a source of 2500 read in runs of 1000, 1000 and 500 gives read
  // 2500, and both files must count 2500 afterwards. A source that reports EndOfFile at once
  // leaves read at 0 and fails here.
  if (result.written != result.read || result.sourceAfter != result.read ||
      result.sourceBefore != result.read)
    stop(Step::CountsDiffer, RmStatus::IoError);
}

}  // namespace

DataFileCopyResult CopyDataFile(const DosFs& fs, const std::string& from, const std::string& to) {
  DataFileCopyResult result;
  const auto stop = [&](Step step, RmStatus status) {
    result.failed = step;
    result.status = status;
    return result;
  };
  const std::optional<std::string> fromLocator = fs.ToDataFile(from);
  const std::optional<std::string> toLocator = fs.ToDataFile(to);
  // A path that maps to no data-file locator fails before anything is opened.
  if (!fromLocator || !toLocator) return stop(Step::NoPlace, RmStatus::InvalidFileName);
  DataFile source;
  FileStat before;
  RmStatus st = source.Open(*fromLocator, OpenMode::ReadOnly);
  // NotADataFile is kept apart from other open failures so that the DOS caller can copy the bytes
  // instead.
  if (st == RmStatus::NotADataFile) return stop(Step::NotADataFile, st);
  if (st == RmStatus::Success) st = source.Stat(before);
  if (st != RmStatus::Success) return stop(Step::ReadSource, st);
  result.sourceBefore = before.recordCount;
  // Records are read by key 0, so a source holding records needs a key; an empty one does not.
  if (before.recordCount > 0 && before.fileSpec.keys.empty())
    return stop(Step::NoKey, RmStatus::InvalidKeyNumber);
  // Create fails when the target exists; nothing is removed then, since this call did not make it.
  if (st = DataFile::Create(*toLocator, before.fileSpec); st != RmStatus::Success)
    return stop(Step::CreateTarget, st);

  CopyRecords(source, *toLocator, result);
  if (!result) result.removed = fs.DeleteFile(to);  // the target is closed by now
  return result;
}

std::optional<FsResult> CopyDataFileForDosFs(const DosFs& fs, const std::string& from,
                                             const std::string& to) {
  const DataFileCopyResult copied = CopyDataFile(fs, from, to);
  // NoKey and CountsDiffer map straight to an I/O error; every other failed step translates the
  // failing call's status.
  switch (copied.failed) {
    case Step::Done:
      return FsResult::Ok();
    case Step::NotADataFile:
      return std::nullopt;
    case Step::NoKey:
    case Step::CountsDiffer:
      return FsResult::Fail(fsmsg::kIoError);
    default:
      return AsFsResult(copied.status);
  }
}

}  // namespace upfold
