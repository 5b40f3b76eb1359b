// The file operations of DosFs on a database drive, with the rules they follow on a folder:
// no silent overwriting, and no deleting, renaming or replacing of a data file that someone
// holds open.

#include <functional>
#include <system_error>

#include "platform/AtomicFile.h"
#include "platform/DataLocator.h"
#include "platform/DatabaseDrive.h"
#include "platform/DosFs.h"
#include "platform/DosPath.h"
#include "platform/FileHold.h"
#include "platform/LockedAppend.h"
#include "platform/TextEncoding.h"

namespace upfold {

namespace {

using Kind = DatabaseDrive::Kind;

// Null until SetDataFileCopier sets it. While it is null, DatabaseCopy never treats a cross-drive
// source as a data file and copies it as bytes.
DosFs::DataFileCopier dataFileCopier = nullptr;

// Folded paths use backslashes: "DIR\SUB\TRIN01.S" gives "DIR\SUB". A name directly under the
// drive's root gives "", the root's own path.
std::string FolderOf(const std::string& path) {
  const std::size_t cut = path.rfind('\\');
  return cut == std::string::npos ? "" : path.substr(0, cut);
}

// Looks up the folder of path; the message for a path whose folder is not there.
FsResult InFolder(DatabaseDrive& drive, const std::string& path) {
  DatabaseDrive::Entry folder;
  if (FsResult looked = drive.Look(FolderOf(path), folder); !looked) return looked;
  return folder.kind == Kind::Folder ? FsResult::Ok() : FsResult::Fail(fsmsg::kPathNotFound);
}

// Chooses between kFileNotFound (the folder is there) and kPathNotFound (it is not). Any other
// lookup failure, such as an unreachable server, is passed on with its own message.
FsResult Missing(DatabaseDrive& drive, const std::string& path) {
  const FsResult folder = InFolder(drive, path);
  if (!folder && folder.message != fsmsg::kPathNotFound) return folder;
  return FsResult::Fail(folder ? fsmsg::kFileNotFound : fsmsg::kPathNotFound);
}

// Names on a database drive are kept in UTF-8, so they are turned back into Windows-1252 before
// the DOS name rules are applied. A folder drive checks the same rules on the Windows-1252 name.
bool ValidName(const std::string& utf8Name) {
  return IsValidDosName(Utf8ToCp1252(utf8Name));
}

}  // namespace

// The copier is one value shared by every DosFs object, not a setting of this one.
void DosFs::SetDataFileCopier(DataFileCopier copier) {
  dataFileCopier = copier;
}

// When both paths are on the same database drive, the catalogue does the whole copy. Otherwise the
// copy either goes through the record manager's copier or reads and rewrites the bytes.
FsResult DosFs::DatabaseCopy(const std::string& from, const std::string& to,
                             bool failIfExists) const {
  const std::optional<OnDatabase> source = Database(from);
  const std::optional<OnDatabase> target = Database(to);
  if (source && target && source->drive == target->drive) {
    DatabaseDrive& drive = *source->drive;
    DatabaseDrive::Entry in, out;
    // A failed lookup, such as an unreachable server, is returned as it is rather than taken for a
    // missing file.
    if (FsResult looked = drive.Look(source->path, in); !looked) return looked;
    if (in.kind == Kind::None) return Missing(drive, source->path);
    if (in.kind == Kind::Folder) return FsResult::Fail(fsmsg::kAccessDenied);
    // An empty folded path is the drive's root, which can never be a file's name.
    if (target->path.empty()) return FsResult::Fail(fsmsg::kAccessDenied);
    if (FsResult folder = InFolder(drive, target->path); !folder) return folder;
    if (!ValidName(target->name)) return FsResult::Fail(fsmsg::kBadName);
    if (FsResult looked = drive.Look(target->path, out); !looked) return looked;
    if (out.kind != Kind::None) {
      if (failIfExists) return FsResult::Fail(fsmsg::kFileExists);
      if (out.kind == Kind::Folder) return FsResult::Fail(fsmsg::kAccessDenied);
      // Copying a file onto itself, or onto a data file someone holds open, gives kInUse, as
      // SameFile and FileHold do on a folder drive.
      if (target->path == source->path || (out.kind == Kind::DataFile && drive.IsHeld(out.fileId)))
        return FsResult::Fail(fsmsg::kInUse);
    }
    // The last argument tells Copy that an existing plain file is to be replaced.
    return drive.Copy(in, source->path, target->path, target->name, out.kind != Kind::None);
  }

  // Between two drives, one of them a database: a data file by the record manager, a plain
  // file as its bytes.
  const std::optional<std::string> fromLocator = ToDataFile(from);
  // Both locators must exist before anything is copied, so an unmapped source or target fails here
  // with Unresolved.
  const std::optional<std::string> toLocator = ToDataFile(to);
  // The target's parent folder is kept so it can be checked before the copier is called, because
  // the copier expects its target to be missing.
  std::optional<DosPath> parent = ParseDosPath(to, currentDir_);
  if (!fromLocator) return Unresolved(from);
  if (!parent || parent->parts.empty() || !toLocator) return Unresolved(to);
  parent->parts.pop_back();
  // On a folder drive only the copier can tell whether the file is a data file; it returns nullopt
  // for a plain one.
  bool dataFile = dataFileCopier != nullptr && FileExists(from);  // maybe: the copier knows
  if (source && dataFile) {
    DatabaseDrive::Entry in;
    // On a database source the catalogue decides: only an entry of kind DataFile goes to the
    // copier, and a plain file falls through to the byte copy.
    dataFile = source->drive->Look(source->path, in) && in.kind == Kind::DataFile;
  }
  if (dataFile) {
    // The copier's precondition is that the target does not exist. An existing target is therefore
    // deleted first, which refuses a held one; a missing target instead needs its folder to exist.
    if (FileExists(to)) {
      if (failIfExists) return FsResult::Fail(fsmsg::kFileExists);
      if (FsResult gone = DeleteFile(to); !gone) return gone;
    } else if (!DirectoryExists(parent->ToString())) {
      return FsResult::Fail(fsmsg::kPathNotFound);
    }
    // nullopt means the source turned out to be no data file, so the byte copy below handles it.
    if (std::optional<FsResult> copied = dataFileCopier(*this, from, to)) return *copied;
  }
  std::string bytes;
  // ReadFile refuses a database data file's bytes with kAccessDenied, so a data file that reaches
  // this point without a copier fails here.
  if (FsResult read = ReadFile(from, bytes); !read) return read;
  // This check comes after the read, so a missing source reports kFileNotFound even when the
  // target exists.
  if (failIfExists && Exists(to)) return FsResult::Fail(fsmsg::kFileExists);
  return ReplaceFile(to, bytes);
}

// The same-drive case is one Rename in the catalogue. Across drives, a file is copied and then
// deleted.
FsResult DosFs::DatabaseMove(const std::string& from, const std::string& to) const {
  const std::optional<OnDatabase> source = Database(from);
  const std::optional<OnDatabase> target = Database(to);
  if (source && target && source->drive == target->drive) {
    DatabaseDrive& drive = *source->drive;
    DatabaseDrive::Entry in, out;
    if (FsResult looked = drive.Look(source->path, in); !looked) return looked;
    if (in.kind == Kind::None) return Missing(drive, source->path);
    // The root can neither be moved nor be a move's target.
    if (source->path.empty() || target->path.empty()) return FsResult::Fail(fsmsg::kAccessDenied);
    if (in.kind == Kind::DataFile && drive.IsHeld(in.fileId)) return FsResult::Fail(fsmsg::kInUse);
    if (FsResult folder = InFolder(drive, target->path); !folder) return folder;
    if (!ValidName(target->name)) return FsResult::Fail(fsmsg::kBadName);
    // Different folded paths make a real move. Equal folded paths are the same entry, with the
    // name spelt in another case.
    if (target->path != source->path) {
      if (FsResult looked = drive.Look(target->path, out); !looked) return looked;
      if (out.kind != Kind::None) return FsResult::Fail(fsmsg::kAlreadyExists);
      // Refuses moving a folder into its own subtree. For source "A" and target "A\B" the prefix
      // "A\" matches; the trailing backslash keeps "AB" from matching.
      if (in.kind == Kind::Folder && target->path.rfind(source->path + "\\", 0) == 0)
        return FsResult::Fail(fsmsg::kAccessDenied);  // into itself
    } else if (in.kind == Kind::DataFile || (in.kind == Kind::Folder && in.name.empty())) {
      // A data file's name is listed in upper case anyway, so a change of case leaves nothing to
      // respell.
      return FsResult::Ok();  // a change of case of a name kept folded
    }
    // The target's name is passed as written, so a change of case of a plain file or folder is
    // kept.
    return drive.Rename(source->path, in, target->path, target->name);
  }

  // To another drive: a file is copied, then removed here.
  if (DirectoryExists(from)) return FsResult::Fail(fsmsg::kNotSameDevice);
  // A held source is refused before anything is copied, so no copy is made of a file that could
  // not be removed afterwards.
  if (IsHeld(from)) return FsResult::Fail(fsmsg::kInUse);
  // With failIfExists set the move never overwrites anything. kFileExists becomes kAlreadyExists,
  // the text MoveFile gives on a folder drive.
  if (FsResult copied = DatabaseCopy(from, to, true); !copied)
    return copied.message == fsmsg::kFileExists ? FsResult::Fail(fsmsg::kAlreadyExists) : copied;
  // The source is removed only after the copy succeeded. If this delete fails, the copy stays and
  // its error is returned.
  return DeleteFile(from);
}

// One definition serves both kinds of drive: a folder drive through AppendLineLocked on the host
// path, a database drive through the drive's Append.
FsResult DosFs::AppendLine(
    const std::string& dosPath,
    const std::function<std::string(const std::string& current)>& makeLine) const {
  const std::optional<OnDatabase> on = Database(dosPath);
  if (!on) {
    const std::optional<std::string> host = ToHost(dosPath);
    if (!host) return Unresolved(dosPath);
    try {
      // Failures of the locked append arrive as system_error, and their text becomes the message.
      // Any other exception, such as one thrown by makeLine, goes on to the caller.
      AppendLineLocked(*host, makeLine);
      return FsResult::Ok();
    } catch (const std::system_error& e) {
      return FsResult::Fail(e.what());
    }
  }
  // The file stands for its folder, as a folder drive makes it.
  if (on->path.empty() || !ValidName(on->name)) return FsResult::Fail(fsmsg::kBadName);
  DatabaseDrive::Entry entry;
  if (FsResult looked = on->drive->Look(on->path, entry); !looked) return looked;
  // Only a plain file or a missing one can be appended to; Append makes a missing file.
  if (entry.kind == Kind::Folder || entry.kind == Kind::DataFile)
    return FsResult::Fail(fsmsg::kAccessDenied);
  return on->drive->Append(on->path, on->name, makeLine);
}

// A lookup that fails, or an entry that is not a data file, counts as not held.
bool DosFs::IsHeld(const std::string& dosPath) const {
  if (const std::optional<OnDatabase> on = Database(dosPath)) {
    DatabaseDrive::Entry entry;
    return on->drive->Look(on->path, entry) && entry.kind == Kind::DataFile &&
           on->drive->IsHeld(entry.fileId);
  }
  const std::optional<std::string> host = ToHost(dosPath);
  // On a folder drive an unmapped path counts as not held; otherwise FileHold decides from the
  // host path.
  return host && FileHold::IsHeld(*host);
}

FsResult DosFs::DatabaseDelete(const OnDatabase& on) const {
  DatabaseDrive::Entry entry;
  if (FsResult looked = on.drive->Look(on.path, entry); !looked) return looked;
  if (entry.kind == Kind::None) return Missing(*on.drive, on.path);
  // DeleteFile removes files only. Folders are refused, as on a folder drive.
  if (entry.kind == Kind::Folder) return FsResult::Fail(fsmsg::kAccessDenied);
  // Plain files have no open lock here; only data files are checked for holders.
  if (entry.kind == Kind::DataFile && on.drive->IsHeld(entry.fileId))
    return FsResult::Fail(fsmsg::kInUse);
  return on.drive->Remove(on.path, entry);
}

FsResult DosFs::DatabaseCreateDirectory(const OnDatabase& on) const {
  // The root always exists.
  if (on.path.empty()) return FsResult::Fail(fsmsg::kAlreadyExists);
  if (FsResult folder = InFolder(*on.drive, on.path); !folder) return folder;
  DatabaseDrive::Entry entry;
  if (FsResult looked = on.drive->Look(on.path, entry); !looked) return looked;
  if (entry.kind != Kind::None) return FsResult::Fail(fsmsg::kAlreadyExists);
  // The name is checked after the lookup, so an existing entry reports kAlreadyExists even when
  // its name would be invalid.
  if (!ValidName(on.name)) return FsResult::Fail(fsmsg::kBadName);
  return on.drive->MakeFolder(on.path, on.name);
}

FsResult DosFs::DatabaseRead(const OnDatabase& on, std::string& bytes) const {
  DatabaseDrive::Entry entry;
  if (FsResult looked = on.drive->Look(on.path, entry); !looked) return looked;
  if (entry.kind == Kind::None) return Missing(*on.drive, on.path);
  // Only a plain file's bytes can be read. A folder or a data file gives kAccessDenied.
  if (entry.kind != Kind::PlainFile) return FsResult::Fail(fsmsg::kAccessDenied);
  return on.drive->Read(on.path, bytes);
}

// Replacing the root, a folder or a data file is refused; a plain file is created or rewritten
// through Write.
FsResult DosFs::DatabaseReplace(const OnDatabase& on, const std::string& bytes) const {
  if (on.path.empty()) return FsResult::Fail(fsmsg::kAccessDenied);
  if (FsResult folder = InFolder(*on.drive, on.path); !folder) return folder;
  if (!ValidName(on.name)) return FsResult::Fail(fsmsg::kBadName);
  DatabaseDrive::Entry entry;
  if (FsResult looked = on.drive->Look(on.path, entry); !looked) return looked;
  if (entry.kind == Kind::Folder) return FsResult::Fail(fsmsg::kAccessDenied);
  // A held data file reports kInUse, like a folder drive. An unheld one still gets kAccessDenied,
  // because its bytes are never written as a plain file's.
  if (entry.kind == Kind::DataFile)
    return FsResult::Fail(on.drive->IsHeld(entry.fileId) ? fsmsg::kInUse : fsmsg::kAccessDenied);
  return on.drive->Write(on.path, on.name, bytes);
}

std::optional<FileStamp> DosFs::DatabaseStamp(const OnDatabase& on) const {
  DatabaseDrive::Entry entry;
  // A failed lookup is reported as a missing file, since Stamp has no room for an error.
  if (!on.drive->Look(on.path, entry)) return std::nullopt;
  if (entry.kind != Kind::PlainFile && entry.kind != Kind::DataFile) return std::nullopt;
  // A plain file's version is drawn afresh by every write; a data file is told by its number.
  const auto identity = entry.kind == Kind::PlainFile
                            ? static_cast<std::uint64_t>(entry.version)
                            : std::uint64_t{1} << 62 | static_cast<std::uint32_t>(entry.fileId);
  // The device is a hash of the drive's URI, so every entry of one database shares it. A data
  // file's identity sets bit 62 above its number: fileId 5 gives 2^62 + 5.
  return FileStamp{std::hash<std::string>()(on.drive->Uri()), identity, entry.size,
                   entry.modifiedNs};
}

}  // namespace upfold
