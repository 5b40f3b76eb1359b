#include "FolderCopy.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <ostream>
#include <vector>

#include "platform/DataLocator.h"
#include "platform/DosFs.h"
#include "platform/DosPath.h"
#include "platform/TextEncoding.h"
#include "recman/DataFile.h"
#include "recman/DatabaseFolder.h"

namespace upfold::mfrec {

namespace {

// Records read and written in one go.
constexpr std::size_t kCopyRun = 1000;

std::string StatusMessage(RmStatus status) {
  return "Btrieve status " + std::to_string(StatusNumber(status)) + " (" + StatusText(status) + ")";
}

std::string Join(const std::string& folder, const std::string& name) {
  return folder.back() == '\\' ? folder + name : folder + "\\" + name;
}

bool SameName(const std::string& a, const std::string& b) {
  return Cp1252Upper(a) == Cp1252Upper(b);
}

struct Entry {
  std::string from, to;  // DOS paths
  bool data = false;
};

class FolderCopier {
 public:
  FolderCopier(DosFs& fs, bool replace, std::ostream& out, std::ostream& err)
      : fs_(fs), replace_(replace), out_(out), err_(err) {}

  int Run(const std::string& source, const std::string& target);

 private:
  bool Fail(const std::string& message) {
    err_ << "mfrec: " << message << "\n";
    ++failed_;
    return false;
  }
  bool OnDatabase(const std::string& dos) const {
    const std::optional<DosPath> path = ParseDosPath(dos, fs_.CurrentDirectory());
    return path && fs_.IsDatabaseDrive(path->drive);
  }
  // The database locator of a folder of a database drive, its root included.
  std::optional<std::string> FolderLocator(const std::string& dosFolder) const;
  // A folder of a database drive is there while it holds a data file. problem: why not.
  bool FolderExists(const std::string& dosFolder, std::string& problem) const;
  // Every file under the folder, its subfolders' included; the target folders to make.
  void Collect(const std::string& from, const std::string& to);
  // Data file, plain file, or a failure reported.
  bool Classify(Entry& entry);
  // Something stands at the target's name (or a failure reported).
  std::optional<bool> TargetExists(const Entry& entry);
  bool MakeFolder(const std::string& dosFolder);
  bool Remove(const std::string& dos);
  bool CopyData(const Entry& entry);
  bool CopyPlain(const Entry& entry);

  DosFs& fs_;
  bool replace_;
  std::ostream& out_;
  std::ostream& err_;
  std::vector<Entry> entries_;
  std::vector<std::string> folders_;
  int failed_ = 0;
  std::uint64_t dataFiles_ = 0, records_ = 0, plainFiles_ = 0;
};

std::optional<std::string> FolderCopier::FolderLocator(const std::string& dosFolder) const {
  // That of a name in it, without the name: a database drive's root has no locator of its own.
  const std::optional<std::string> inside = fs_.ToDataFile(Join(dosFolder, "X"));
  std::optional<DatabaseLocator> locator = inside ? ParseDatabaseLocator(*inside) : std::nullopt;
  if (!locator) return std::nullopt;
  locator->path = SplitDosPath(locator->path).folder;
  if (locator->path.empty()) locator->path = "\\";
  return FormatLocator(*locator);
}

bool FolderCopier::FolderExists(const std::string& dosFolder, std::string& problem) const {
  if (fs_.DirectoryExists(dosFolder)) return true;
  problem = "cannot find the folder " + dosFolder;
  if (!OnDatabase(dosFolder)) return false;
  const std::optional<std::string> locator = FolderLocator(dosFolder);
  DatabaseFolderEntries found;
  const RmStatus status = locator ? ListDatabaseFolder(*locator, found) : RmStatus::InvalidFileName;
  if (status != RmStatus::Success)
    problem = "cannot read " + dosFolder + ": " + StatusMessage(status);
  return status == RmStatus::Success && (!found.files.empty() || !found.folders.empty());
}

void FolderCopier::Collect(const std::string& from, const std::string& to) {
  folders_.push_back(to);
  std::vector<std::string> files, subfolders;
  for (const DirEntry& entry : fs_.List(Join(from, "*.*")))
    (entry.isDirectory ? subfolders : files).push_back(entry.name);
  // Data files of a database drive, where DosFs does not list them.
  if (OnDatabase(from)) {
    DatabaseFolderEntries found;
    const std::optional<std::string> locator = FolderLocator(from);
    const RmStatus status =
        locator ? ListDatabaseFolder(*locator, found) : RmStatus::InvalidFileName;
    if (status != RmStatus::Success) Fail("cannot list " + from + ": " + StatusMessage(status));
    const auto add = [](std::vector<std::string>& names, const std::string& utf8) {
      const std::string name = Utf8ToCp1252(utf8);
      if (std::none_of(names.begin(), names.end(),
                       [&](const std::string& n) { return SameName(n, name); }))
        names.push_back(name);
    };
    for (const std::string& name : found.files) add(files, name);
    for (const std::string& name : found.folders) add(subfolders, name);
  }
  const auto byName = [](const std::string& a, const std::string& b) {
    return Cp1252Upper(a) < Cp1252Upper(b);
  };
  std::sort(files.begin(), files.end(), byName);
  std::sort(subfolders.begin(), subfolders.end(), byName);
  for (const std::string& name : files) entries_.push_back({Join(from, name), Join(to, name)});
  for (const std::string& name : subfolders) Collect(Join(from, name), Join(to, name));
}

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

std::optional<bool> FolderCopier::TargetExists(const Entry& entry) {
  if (fs_.FileExists(entry.to)) return true;
  const std::optional<std::string> locator = fs_.ToDataFile(entry.to);
  if (!locator) {
    Fail("cannot find the place of " + entry.to + "; " + entry.from + " not copied");
    return std::nullopt;
  }
  DataFile file;
  const RmStatus status = file.Open(*locator, OpenMode::ReadOnly);
  if (status == RmStatus::FileNotFound || status == RmStatus::InvalidFileName) return false;
  if (status == RmStatus::RecordManagerInactive) {
    Fail("cannot reach " + entry.to + ": " + StatusMessage(status) + "; " + entry.from +
         " not copied");
    return std::nullopt;
  }
  return true;
}

bool FolderCopier::MakeFolder(const std::string& dosFolder) {
  if (fs_.DirectoryExists(dosFolder)) return true;
  const FsResult made = fs_.CreateDirectory(dosFolder);
  // A database drive keeps its data files without folders of their own.
  if (made || OnDatabase(dosFolder)) return true;
  return Fail("cannot make the folder " + dosFolder + ": " + made.message);
}

bool FolderCopier::Remove(const std::string& dos) {
  if (OnDatabase(dos)) {
    const std::optional<std::string> locator = fs_.ToDataFile(dos);
    const RmStatus status = locator ? RemoveDatabaseFile(*locator) : RmStatus::InvalidFileName;
    if (status == RmStatus::Success) return true;
    if (status != RmStatus::FileNotFound)
      return Fail("cannot remove " + dos + ": " + StatusMessage(status));
    if (!fs_.FileExists(dos)) return true;
  }
  const FsResult deleted = fs_.DeleteFile(dos);
  return deleted ? true : Fail("cannot remove " + dos + ": " + deleted.message);
}

bool FolderCopier::CopyData(const Entry& entry) {
  const std::string notCopied = "; " + entry.from + " not copied";
  const std::optional<std::string> from = fs_.ToDataFile(entry.from);
  const std::optional<std::string> to = fs_.ToDataFile(entry.to);
  if (!from || !to) return Fail("cannot find " + entry.to + notCopied);
  DataFile source;
  FileStat before;
  RmStatus status = source.Open(*from, OpenMode::ReadOnly);
  if (status == RmStatus::Success) status = source.Stat(before);
  if (status != RmStatus::Success)
    return Fail("cannot read " + entry.from + ": " + StatusMessage(status) + notCopied);
  if (before.recordCount > 0 && before.fileSpec.keys.empty())
    return Fail(entry.from + " has records but no key to read them by" + notCopied);

  status = DataFile::Create(*to, before.fileSpec);
  if (status != RmStatus::Success)
    return Fail("cannot create " + entry.to + ": " + StatusMessage(status) + notCopied);
  // From here on a failure takes the new file away again.
  DataFile target;
  std::uint64_t copied = 0;
  std::string problem;
  status = target.Open(*to, OpenMode::Exclusive);
  if (status == RmStatus::Success) status = target.BeginTransaction();
  if (status != RmStatus::Success)
    problem = "cannot write " + entry.to + ": " + StatusMessage(status);
  std::vector<std::string> records;
  for (GetOp op = GetOp::First; problem.empty() && before.recordCount > 0; op = GetOp::Next) {
    status = source.GetMany(op, 0, kCopyRun, records);
    if (status == RmStatus::EndOfFile) break;
    if (status != RmStatus::Success) {
      problem = "cannot read " + entry.from + ": " + StatusMessage(status);
      break;
    }
    for (std::string& record : records) {
      status = target.Insert(record);
      if (status != RmStatus::Success) {
        problem = "cannot write " + entry.to + ": " + StatusMessage(status);
        break;
      }
      ++copied;
    }
  }
  if (problem.empty()) {
    status = target.EndTransaction();
    if (status != RmStatus::Success)
      problem = "cannot write " + entry.to + ": " + StatusMessage(status);
  }
  if (problem.empty()) {
    std::uint64_t written = 0, now = 0;
    status = target.RecordCount(written);
    if (status == RmStatus::Success) status = source.RecordCount(now);
    if (status != RmStatus::Success)
      problem = "cannot count the records of " + entry.to + ": " + StatusMessage(status);
    else if (written != copied || now != copied || before.recordCount != copied)
      problem = "record counts differ: " + entry.from + " held " +
                std::to_string(before.recordCount) + " (" + std::to_string(now) + " at the end), " +
                std::to_string(copied) + " were read, " + entry.to + " holds " +
                std::to_string(written);
  }
  if (problem.empty()) {
    out_ << "copied " << entry.from << " to " << entry.to << ": " << copied
         << (copied == 1 ? " record\n" : " records\n");
    ++dataFiles_;
    records_ += copied;
    return true;
  }
  if (target.InTransaction()) static_cast<void>(target.AbortTransaction());
  static_cast<void>(target.Close());
  Fail(problem + notCopied);
  Remove(entry.to);
  return false;
}

bool FolderCopier::CopyPlain(const Entry& entry) {
  FsResult result;
  std::uint64_t size = 0;
  if (!OnDatabase(entry.from) && !OnDatabase(entry.to)) {
    // Between folders the copy keeps the last-written time, which the deletion windows go by.
    result = fs_.CopyFile(entry.from, entry.to, !replace_);
    if (const std::optional<FileStamp> stamp = fs_.Stamp(entry.to)) size = stamp->size;
  } else {
    std::string bytes;
    result = fs_.ReadFile(entry.from, bytes);
    if (result) result = fs_.ReplaceFile(entry.to, bytes);
    size = bytes.size();
  }
  if (!result) return Fail("cannot copy " + entry.from + " to " + entry.to + ": " + result.message);
  out_ << "copied " << entry.from << " to " << entry.to << ": " << size << " bytes\n";
  ++plainFiles_;
  return true;
}

// The folder under (or equal to) another: a copy into it would copy its own copies.
bool Within(const DosPath& inner, const DosPath& outer) {
  if (inner.drive != outer.drive || inner.parts.size() < outer.parts.size()) return false;
  for (std::size_t i = 0; i < outer.parts.size(); ++i)
    if (!SameName(inner.parts[i], outer.parts[i])) return false;
  return true;
}

int FolderCopier::Run(const std::string& source, const std::string& target) {
  std::optional<DosPath> from, to;
  for (const auto& [given, path] : {std::pair{&source, &from}, std::pair{&target, &to}}) {
    const bool dos = given->size() >= 2 && (*given)[1] == ':';
    const std::optional<std::string> dosPath = dos ? *given : fs_.ToDos(*given);
    if (dosPath) *path = ParseDosPath(*dosPath, fs_.CurrentDirectory());
    if (!*path) {
      err_ << "mfrec: no drive of the registry reaches " << *given << "\n";
      return 1;
    }
    const std::vector<char> drives = fs_.Drives();
    if (!fs_.IsDatabaseDrive((*path)->drive) &&
        std::find(drives.begin(), drives.end(), (*path)->drive) == drives.end()) {
      err_ << "mfrec: the drive of " << *given << " is not mapped in the registry\n";
      return 1;
    }
  }
  const std::string fromText = from->ToString(), toText = to->ToString();
  bool nested = Within(*to, *from);
  const std::optional<std::string> hostFrom = fs_.ToHost(fromText), hostTo = fs_.ToHost(toText);
  if (hostFrom && hostTo) {
    const std::string a = *hostFrom + "/", b = *hostTo + "/";
    nested = nested || b.rfind(a, 0) == 0;
  }
  if (nested) {
    err_ << "mfrec: " << toText << " is " << fromText << " or lies within it; nothing was copied\n";
    return 1;
  }
  if (std::string problem; !FolderExists(fromText, problem)) {
    err_ << "mfrec: " << problem << "\n";
    return 1;
  }

  Collect(fromText, toText);
  std::vector<Entry> ready;
  std::vector<std::string> existing;
  for (Entry& entry : entries_) {
    if (!Classify(entry)) continue;
    const std::optional<bool> exists = TargetExists(entry);
    if (!exists) continue;
    if (*exists) existing.push_back(entry.to);
    ready.push_back(entry);
  }
  if (!existing.empty() && !replace_) {
    for (const std::string& name : existing) err_ << "mfrec: " << name << " exists\n";
    err_ << "mfrec: nothing was copied: the target holds files of the same names (--replace "
            "replaces them)\n";
    return 1;
  }
  for (const std::string& folder : folders_)
    if (!MakeFolder(folder)) return 1;
  for (const Entry& entry : ready) {
    if (entry.data) {
      if (std::find(existing.begin(), existing.end(), entry.to) != existing.end() &&
          !Remove(entry.to))
        continue;
      CopyData(entry);
    } else {
      CopyPlain(entry);
    }
  }
  out_ << dataFiles_ << " data files (" << records_ << " records) and " << plainFiles_
       << " other files copied\n";
  if (failed_ == 0) return 0;
  err_ << "mfrec: " << failed_ << (failed_ == 1 ? " failure" : " failures") << "\n";
  return 1;
}

}  // namespace

int CopyFolder(DosFs& fs, const std::string& source, const std::string& target, bool replace,
               std::ostream& out, std::ostream& err) {
  return FolderCopier(fs, replace, out, err).Run(source, target);
}

}  // namespace upfold::mfrec
