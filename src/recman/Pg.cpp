#include "recman/Pg.h"

namespace upfold::pg {

RmStatus ToStatus(Outcome outcome) {
  switch (outcome) {
    case Outcome::Ok:
      return RmStatus::Success;
    case Outcome::Unreachable:
      return RmStatus::RecordManagerInactive;
    case Outcome::Duplicate:
      return RmStatus::DuplicateKey;
    case Outcome::Locked:
      return RmStatus::FileLocked;
    case Outcome::DiskFull:
      return RmStatus::DiskFull;
    case Outcome::AccessDenied:
      return RmStatus::AccessDenied;
    case Outcome::Failed:
      break;
  }
  return RmStatus::IoError;
}

}  // namespace upfold::pg
