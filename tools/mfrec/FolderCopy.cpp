/*
 * Copies a folder tree between drives the registry maps, from a plain drive or a database drive to
 * either. Run checks both paths, refuses a target inside the source, and lists every file and
 * target folder first. Classify then splits the files into data files, copied record by record
 * through CopyDataFile, and plain files, copied by the file system. When any target name already
 * exists and replacing is off, nothing at all is written. Each failure is written to err and
 * counted in failed_, and the exit code is 1 when that count is not zero.
 */
#include "FolderCopy.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <ostream>
#include <vector>

#include "platform/DosFs.h"
#include "platform/DosPath.h"
#include "platform/TextEncoding.h"
#include "recman/DataFile.h"
#include "recman/DataFileCopy.h"

namespace upfold::mfrec {

namespace {

// Turns a record-manager status into text with its number and description, for appending to
// failure lines.
std::string StatusMessage(RmStatus status) {
  return "Btrieve status " + std::to_string(StatusNumber(status)) + " (" + StatusText(status) + ")";
}

// Adds a separator only when the folder lacks a trailing one, so "C:\" and "A" give "C:\A", not
// "C:\\A".
std::string Join(const std::string& folder, const std::string& name) {
  return folder.back() == '\\' ? folder + name : folder + "\\" + name;
}

// DOS names compare without case, upper-cased as Windows-1252 text so accented letters match too.
bool SameName(const std::string& a, const std::string& b) {
  return Cp1252Upper(a) == Cp1252Upper(b);
}

// One file to copy; data is set by Classify and picks CopyData or CopyPlain.
struct Entry {
  std::string from, to;  // DOS paths
  bool data = false;
};

// Holds the state of one run: the lists Collect fills, the counts the summary prints and failed_,
// which decides the exit code.
class FolderCopier {
 public:
  FolderCopier(DosFs& fs, bool replace, std::ostream& out, std::ostream& err)
      : fs_(fs), replace_(replace), out_(out), err_(err) {}

  int Run(const std::string& source, const std::string& target);

 private:
  // Returns false so callers can write "return Fail(...)"; every call adds one to failed_.
  bool Fail(const std::string& message) {
    err_ << "mfrec: " << message << "\n";
    ++failed_;
    return false;
  }
  // Relative paths resolve against the file system's current directory, and an unparsable path
  // counts as not on a database drive.
  bool OnDatabase(const std::string& dos) const {
    const std::optional<DosPath> path = ParseDosPath(dos, fs_.CurrentDirectory());
    return path && fs_.IsDatabaseDrive(path->drive);
  }
  // A database drive whose server does not answer: the failure reported.
  bool Unreachable(const std::string& dosFolder, const char* what);
  // Every file under the folder, its subfolders' included; the target folders to make.
  void Collect(const std::string& from, const std::string& to);
  // Data file, plain file, or a failure reported.
  bool Classify(Entry& entry);
  // A folder of the target; on a database drive the folders on the way are made too.
  bool MakeFolder(const std::string& dosFolder);
  // Reports a failure and returns false when the file system refuses the deletion.
  bool Remove(const std::string& dos);
  bool CopyData(const Entry& entry);
  bool CopyPlain(const Entry& entry);

  DosFs& fs_;
  bool replace_;
  std::ostream& out_;
  std::ostream& err_;
  std::vector<Entry> entries_;
  std::vector<std::string> folders_;
  // Counts the failures reported so far; Run returns 0 only when it is still zero.
  int failed_ = 0;
  std::uint64_t dataFiles_ = 0, records_ = 0, plainFiles_ = 0;
};

// A path on a plain drive is never unreachable here; only a database drive's readiness is asked.
bool FolderCopier::Unreachable(const std::string& dosFolder, const char* what) {
  if (!OnDatabase(dosFolder) || fs_.DriveReady(dosFolder[0])) return false;
  err_ << "mfrec: cannot " << what << " " << dosFolder << ": " << fsmsg::kDatabaseUnreachable
       << "\n";
  return true;
}

// The target folder is pushed before its subfolders are walked, so folders_ lists each parent
// ahead of its children and MakeFolder can follow that order. A folder's files come before its
// subfolders' files.
void FolderCopier::Collect(const std::string& from, const std::string& to) {
  folders_.push_back(to);
  std::vector<std::string> subfolders;
  for (const DirEntry& entry : fs_.List(Join(from, "*.*"))) {
    if (entry.isDirectory)
      subfolders.push_back(entry.name);
    else
      entries_.push_back({Join(from, entry.name), Join(to, entry.name)});
  }
  for (const std::string& name : subfolders) Collect(Join(from, name), Join(to, name));
}

// Opens the source read-only only to learn its kind. Success marks a data file; NotADataFile, or
// FileNotFound for a name that still exists, marks a plain file. Any other status fails, and Run
// then leaves the entry out.
bool FolderCopier::Classify(Entry& entry) {
  const std::optional<std::string> locator = fs_.ToDataFile(entry.from);
  if (!locator) return Fail("cannot find " + entry.from);
  DataFile file;
  const RmStatus status = file.Open(*locator, OpenMode::ReadOnly);
  entry.data = status == RmStatus::Success;
  // A name a database drive lists but keeps no data file under is one of its plain files.
  if (entry.data || status == RmStatus::NotADataFile ||
      (status == RmStatus::FileNotFound && fs_.FileExists(entry.from)))
    return true;
  return Fail("cannot open " + entry.from + ": " + StatusMessage(status) + "; not copied");
}

// Each missing parent on a database drive is made first, recursively. The loop stops at a path of
// one part, so the drive's root is never made.
bool FolderCopier::MakeFolder(const std::string& dosFolder) {
  if (fs_.DirectoryExists(dosFolder)) return true;
  // A database drive's folders are rows, made with the copy like the files in them.
  if (OnDatabase(dosFolder)) {
    const std::optional<DosPath> path = ParseDosPath(dosFolder, fs_.CurrentDirectory());
    // For C:\A\B the parent C:\A is made first; C:\A itself has one part and stops the walk.
    if (path && path->parts.size() > 1) {
      DosPath parent = *path;
      parent.parts.pop_back();
      if (!MakeFolder(parent.ToString())) return false;
    }
  }
  const FsResult made = fs_.CreateDirectory(dosFolder);
  return made ? true : Fail("cannot make the folder " + dosFolder + ": " + made.message);
}

bool FolderCopier::Remove(const std::string& dos) {
  const FsResult deleted = fs_.DeleteFile(dos);
  return deleted ? true : Fail("cannot remove " + dos + ": " + deleted.message);
}

// On success the count read goes to the summary, with "record" for exactly one and "records"
// otherwise.
bool FolderCopier::CopyData(const Entry& entry) {
  const DataFileCopyResult copied = CopyDataFile(fs_, entry.from, entry.to);
  if (copied) {
    out_ << "copied " << entry.from << " to " << entry.to << ": " << copied.read
         << (copied.read == 1 ? " record\n" : " records\n");
    ++dataFiles_;
    records_ += copied.read;
    return true;
  }
  using Step = DataFileCopyResult::Step;
  const std::string status = StatusMessage(copied.status);
  std::string problem;
  // Each failed step becomes one message; NotADataFile and ReadSource share one, and so do
  // WriteTarget and Done.
  switch (copied.failed) {
    case Step::NoPlace:
      problem = "cannot find " + entry.to;
      break;
    case Step::NotADataFile:
    case Step::ReadSource:
      problem = "cannot read " + entry.from + ": " + status;
      break;
    case Step::NoKey:
      problem = entry.from + " has records but no key to read them by";
      break;
    case Step::CreateTarget:
      problem = "cannot create " + entry.to + ": " + status;
      break;
    case Step::WriteTarget:
    case Step::Done:
      problem = "cannot write " + entry.to + ": " + status;
      break;
    case Step::CountRecords:
      problem = "cannot count the records of " + entry.to + ": " + status;
      break;
    case Step::CountsDiffer:
      problem = "record counts differ: " + entry.from + " held " +
                std::to_string(copied.sourceBefore) + " (" + std::to_string(copied.sourceAfter) +
                " at the end), " + std::to_string(copied.read) + " were read, " + entry.to +
                " holds " + std::to_string(copied.written);
      break;
  }
  Fail(problem + "; " + entry.from + " not copied");
  // A partly written target that could not be removed is reported as a second failure of its own.
  if (!copied.removed) Fail("cannot remove " + entry.to + ": " + copied.removed.message);
  return false;
}

bool FolderCopier::CopyPlain(const Entry& entry) {
  // The copy keeps the last-written time, which the deletion windows go by, between folders
  // and within a database drive.
  const FsResult result = fs_.CopyFile(entry.from, entry.to, true);
  // Only a successful copy is counted; a failed one is reported and the next entry goes on.
  if (!result) return Fail("cannot copy " + entry.from + " to " + entry.to + ": " + result.message);
  // The size is read back from the target and printed as 0 when no stamp is returned.
  const std::optional<FileStamp> stamp = fs_.Stamp(entry.to);
  out_ << "copied " << entry.from << " to " << entry.to << ": " << (stamp ? stamp->size : 0)
       << " bytes\n";
  ++plainFiles_;
  return true;
}

// The folder under (or equal to) another: a copy into it would copy its own copies.
bool Within(const DosPath& inner, const DosPath& outer) {
  // Equal paths count as within; C:\A\B lies within C:\A, and names match without case.
  if (inner.drive != outer.drive || inner.parts.size() < outer.parts.size()) return false;
  for (std::size_t i = 0; i < outer.parts.size(); ++i)
    if (!SameName(inner.parts[i], outer.parts[i])) return false;
  return true;
}

int FolderCopier::Run(const std::string& source, const std::string& target) {
  std::optional<DosPath> from, to;
  // Each argument is taken as a DOS path when its second character is ':'; otherwise it is a host
  // path turned into a DOS one.
  for (const auto& [given, path] : {std::pair{&source, &from}, std::pair{&target, &to}}) {
    const bool dos = given->size() >= 2 && (*given)[1] == ':';
    const std::optional<std::string> dosPath = dos ? *given : fs_.ToDos(*given);
    if (dosPath) *path = ParseDosPath(*dosPath, fs_.CurrentDirectory());
    if (!*path) {
      err_ << "mfrec: no drive of the registry reaches " << *given << "\n";
      return 1;
    }
    const std::vector<char> drives = fs_.Drives();
    // A database drive need not appear in the list of mapped drives; any other drive must.
    if (!fs_.IsDatabaseDrive((*path)->drive) &&
        std::find(drives.begin(), drives.end(), (*path)->drive) == drives.end()) {
      err_ << "mfrec: the drive of " << *given << " is not mapped in the registry\n";
      return 1;
    }
  }
  const std::string fromText = from->ToString(), toText = to->ToString();
  // Nesting is checked on the DOS paths, and again on the host paths, which catches two drives
  // that map onto the same host folder.
  bool nested = Within(*to, *from);
  const std::optional<std::string> hostFrom = fs_.ToHost(fromText), hostTo = fs_.ToHost(toText);
  if (hostFrom && hostTo) {
    // The trailing '/' keeps "/x/ab" from being taken as inside "/x/a", since "/x/ab/" does not
    // begin with "/x/a/".
    const std::string a = *hostFrom + "/", b = *hostTo + "/";
    nested = nested || b.rfind(a, 0) == 0;
  }
  if (nested) {
    err_ << "mfrec: " << toText << " is " << fromText << " or lies within it; nothing was copied\n";
    return 1;
  }
  if (Unreachable(fromText, "read") || Unreachable(toText, "write")) return 1;
  if (!fs_.DirectoryExists(fromText)) {
    err_ << "mfrec: cannot find the folder " << fromText << "\n";
    return 1;
  }

  // Everything is listed and classified before any folder is made, so a refusal below leaves the
  // target untouched.
  Collect(fromText, toText);
  std::vector<Entry> ready;
  std::vector<std::string> existing;
  for (Entry& entry : entries_) {
    if (!Classify(entry)) continue;
    if (fs_.Exists(entry.to)) existing.push_back(entry.to);
    ready.push_back(entry);
  }
  if (!existing.empty() && !replace_) {
    for (const std::string& name : existing) err_ << "mfrec: " << name << " exists\n";
    err_ << "mfrec: nothing was copied: the target holds files of the same names (--replace "
            "replaces them)\n";
    return 1;
  }
  // folders_ is in parent-first order, and the first folder that cannot be made stops the run with
  // nothing copied.
  for (const std::string& folder : folders_)
    if (!MakeFolder(folder)) return 1;
  for (const Entry& entry : ready) {
    // An existing target is removed just before its copy; if the removal fails, that entry is
    // skipped and counted as a failure.
    if (std::find(existing.begin(), existing.end(), entry.to) != existing.end() &&
        !Remove(entry.to))
      continue;
    if (entry.data)
      CopyData(entry);
    else
      CopyPlain(entry);
  }
  out_ << dataFiles_ << " data files (" << records_ << " records) and " << plainFiles_
       << " other files copied\n";
  // A run that copied some files but failed on others still returns 1 after the summary.
  if (failed_ == 0) return 0;
  err_ << "mfrec: " << failed_ << (failed_ == 1 ? " failure" : " failures") << "\n";
  return 1;
}

}  // namespace

// Each call builds a new copier, so lists and counts never carry over from an earlier run.
int CopyFolder(DosFs& fs, const std::string& source, const std::string& target, bool replace,
               std::ostream& out, std::ostream& err) {
  return FolderCopier(fs, replace, out, err).Run(source, target);
}

}  // namespace upfold::mfrec
