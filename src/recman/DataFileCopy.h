#pragma once
// Copying a data file, between folders or stores of either kind (a file in a folder, a table
// of a database drive): its definition first, then its records in key 0 order, read in runs
// and written in one transaction on the target. Afterwards the record counts must agree: the
// source's before and after, the records read, and the copy's. A copy that fails after the
// target was made takes the target away again, so a target is a whole copy or nothing.
// DosFs::CopyFile calls it for data files between stores (DosFs::DataFileCopier); mfrec copy
// for every data file it copies.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/DosFs.h"
#include "recman/Status.h"

namespace upfold {

struct DataFileCopyResult {
  enum class Step {
    Done,
    NoPlace,       // a path that no drive reaches (status 11)
    NotADataFile,  // the source is no data file (status 30)
    ReadSource,    // opening, counting or reading the source
    NoKey,         // the source holds records but has no key to read them by
    CreateTarget,  // the target could not be made (59: it exists)
    WriteTarget,   // opening or writing the target, or committing its records
    CountRecords,  // counting the records of either afterwards
    CountsDiffer,  // the counts do not agree
  };
  Step failed = Step::Done;
  RmStatus status = RmStatus::Success;  // of the call that failed
  std::uint64_t sourceBefore = 0, sourceAfter = 0, read = 0, written = 0;
  // A failure after the target was made: the removal of the target (a failure when it stays).
  FsResult removed;
  explicit operator bool() const { return failed == Step::Done; }
};

// from and to are DOS paths through fs; the target must not exist.
DataFileCopyResult CopyDataFile(const DosFs& fs, const std::string& from, const std::string& to);

// The copier DosFs::CopyFile calls: nullopt when the source is no data file (its bytes are
// then copied as a plain file's), else the outcome in the file system's terms.
std::optional<FsResult> CopyDataFileForDosFs(const DosFs& fs, const std::string& from,
                                             const std::string& to);

}  // namespace upfold
