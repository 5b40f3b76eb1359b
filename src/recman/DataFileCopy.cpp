#include "recman/DataFileCopy.h"

#include <vector>

#include "recman/DataFile.h"

namespace upfold {

namespace {

FsResult Failed(RmStatus status) {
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

}  // namespace

std::optional<FsResult> CopyDataFile(const std::string& fromLocator, const std::string& toLocator) {
  DataFile source;
  if (RmStatus st = source.Open(fromLocator, OpenMode::ReadOnly); st != RmStatus::Success)
    return st == RmStatus::NotADataFile ? std::nullopt : std::optional(Failed(st));
  if (RmStatus st = DataFile::Create(toLocator, source.Definition()); st != RmStatus::Success)
    return Failed(st);
  if (source.Definition().keys.empty()) return FsResult::Ok();
  DataFile target;
  RmStatus st = target.Open(toLocator, OpenMode::Exclusive);
  if (st == RmStatus::Success) st = target.BeginTransaction();
  std::vector<std::string> records;
  for (GetOp op = GetOp::First; st == RmStatus::Success; op = GetOp::Next) {
    st = source.GetMany(op, 0, 1000, records);
    for (std::size_t i = 0; st == RmStatus::Success && i < records.size(); ++i)
      st = target.Insert(records[i]);
  }
  if (st != RmStatus::EndOfFile) {
    if (target.InTransaction()) static_cast<void>(target.AbortTransaction());
    return Failed(st);
  }
  st = target.EndTransaction();
  return st == RmStatus::Success ? FsResult::Ok() : Failed(st);
}

}  // namespace upfold
