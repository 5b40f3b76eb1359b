#pragma once
// Deleting what the person chose in a deletion window, a file and its description file at a
// time, and only when it is still what the list showed: the chosen line names a file of the
// kind, the file is still there, unchanged since it was read, and neither file of the pair is
// held open by another program (a viewer, an import). Otherwise both files are kept and the
// person is told why. Every problem is one information box naming the file.

#include <string>

#include "admin/OldFileScan.h"
#include "data/DirectAccess.h"

namespace upfold {

struct AppContext;

class OldFileDeleter {
 public:
  // folder: where the files are, with or without its trailing backslash. ctx must outlive this.
  OldFileDeleter(AppContext& ctx, const OldFileKind& kind, std::string folder);

  // line: the chosen listing line, whose first ten characters name the file; file: what the
  // scan found for that line. True when the file itself was deleted (its description file
  // may still have failed, which counts as a failure).
  bool Delete(const std::string& line, const OldFile& file);

  int Deleted() const { return deleted_; }
  bool Failed() const { return failed_; }

 private:
  // "The reject file <path> could not be deleted." and the like; notes a failure.
  void Report(const std::string& text);
  // Why the pair must be kept, or empty when it may go.
  std::string ReasonToKeep(const OldFile& file, const std::string& path,
                           const std::string& descPath);

  AppContext& ctx_;
  const OldFileKind& kind_;
  std::string folder_;
  DirectAccess access_;
  int deleted_ = 0;
  bool failed_ = false;
};

}  // namespace upfold
