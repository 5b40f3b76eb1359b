// The file operations of DosFs, with the Windows rules: no silent overwriting, and no
// deleting, renaming or replacing of a file that someone holds open (FileHold).

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/AtomicFile.h"
#include "platform/DosFs.h"
#include "platform/DosPath.h"
#include "platform/FileHold.h"
#include "platform/TextEncoding.h"

namespace upfold {

namespace {

// Turns errno into the Windows text of fsmsg. An error not listed gets strerror's text with a
// closing period.
FsResult FromErrno(int err) {
  switch (err) {
    case ENOENT:
      return FsResult::Fail(fsmsg::kFileNotFound);
    case ENOTDIR:
      return FsResult::Fail(fsmsg::kPathNotFound);
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return FsResult::Fail(fsmsg::kAccessDenied);
    case EEXIST:
      return FsResult::Fail(fsmsg::kFileExists);
    case EBUSY:
    case ETXTBSY:
      return FsResult::Fail(fsmsg::kInUse);
    case EXDEV:
      return FsResult::Fail(fsmsg::kNotSameDevice);
    case ENOSPC:
    case EDQUOT:
      return FsResult::Fail(fsmsg::kDiskFull);
    case ENAMETOOLONG:
    case EINVAL:
      return FsResult::Fail(fsmsg::kBadName);
    case ENOTEMPTY:
      return FsResult::Fail(fsmsg::kDirNotEmpty);
    case EIO:
      return FsResult::Fail(fsmsg::kIoError);
  }
  return FsResult::Fail(std::string(std::strerror(err)) + ".");
}

// The message for a path that is not there: the file, or a folder on the way.
FsResult Missing(bool parentExists) {
  // parentExists comes from Resolve: true means every folder on the way was found, so only the
  // file itself is missing.
  return FsResult::Fail(parentExists ? fsmsg::kFileNotFound : fsmsg::kPathNotFound);
}

// The name a DOS path ends in ("" for a drive's root).
std::string LastName(const std::string& dosPath, const std::string& currentDir) {
  // The path is parsed against the current directory, so relative DOS paths give their last name
  // too. The root gives "", which IsValidDosName then judges.
  auto path = ParseDosPath(dosPath, currentDir);
  return path && !path->parts.empty() ? path->parts.back() : "";
}

// "/data/TRIN01.S" gives "/data", and "/TRIN01.S" gives "/", so a file at the host root keeps a
// usable folder.
std::string HostFolderOf(const std::string& hostPath) {
  std::size_t cut = hostPath.rfind('/');
  return cut == 0 ? "/" : hostPath.substr(0, cut);
}

// Renames without ever replacing an existing target; EEXIST when there is one.
int RenameNoReplace(const std::string& from, const std::string& to) {
  // RENAME_NOREPLACE makes the existence check and the rename one step, so nothing that appears at
  // the target meanwhile is overwritten.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  // Only these three errors mean the file system lacks the flag; every other failure is returned.
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
  // A file system without the flag: a hard link is just as exclusive, for files.
  struct stat st {};
  // A hard link fails with EEXIST when the target exists. The source's name is removed after the
  // link succeeds; folders cannot be linked.
  if (::lstat(from.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
    if (::link(from.c_str(), to.c_str()) == 0) return ::unlink(from.c_str()) == 0 ? 0 : errno;
    if (errno == EEXIST) return EEXIST;
  }
  // For folders, or when linking fails in another way, an existing target is refused by a check,
  // followed by a plain rename.
  if (::lstat(to.c_str(), &st) == 0) return EEXIST;
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// Copies the contents, permissions and time stamps of the open file `in` into `out` and
// flushes them; 0 or the errno of the failure.
int CopyContents(int in, int out) {
  int err = 0;
  char buffer[1 << 16];
  while (err == 0) {
    ssize_t n = ::read(in, buffer, sizeof buffer);
    // A read cut short by a signal is retried; 0 bytes ends the loop at the end of the file.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n < 0) err = errno;
      break;
    }
    // write may take only part of the buffer, so the loop writes the rest. A write interrupted by
    // a signal is tried again.
    for (ssize_t done = 0; done < n && err == 0;) {
      ssize_t w = ::write(out, buffer + done, static_cast<std::size_t>(n - done));
      if (w < 0 && errno != EINTR) err = errno;
      if (w > 0) done += w;
    }
  }
  struct stat st {};
  if (err == 0 && ::fstat(in, &st) != 0) err = errno;
  if (err == 0) {
    // The source's access and last-written times are set on the copy; futimens takes them in that
    // order.
    const timespec times[2] = {st.st_atim, st.st_mtim};
    // 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type bits.
    // fsync puts the contents on disk before the copy gets its name.
    if (::fchmod(out, st.st_mode & 07777) != 0 || ::futimens(out, times) != 0 || ::fsync(out) != 0)
      err = errno;
  }
  return err;
}

// Copies source into the file `target` in folder. The copy is made in a file without a name
// (O_TMPFILE) that is linked in only when complete, so a copy cut short by a crash or a kill
// leaves nothing behind and never a half file under the target's name. With failIfExists the
// link itself refuses an existing target; otherwise the copy replaces it by a rename. File
// systems without unnamed files get a named temporary file instead.
int CopyInto(const std::string& source, const std::string& folder, const std::string& target,
             bool failIfExists) {
  int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return errno;
  int err = 0;
  // The unnamed file is created with 0600, and CopyContents then gives it the source's
  // permissions.
  int out = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (out >= 0) {
    err = CopyContents(in, out);
    ::close(in);
    // The /proc link of the descriptor is what linkat uses to give the unnamed file a name;
    // AT_SYMLINK_FOLLOW makes it link the file, not the link.
    const std::string self = "/proc/self/fd/" + std::to_string(out);
    if (err == 0 && failIfExists) {
      // linkat fails with EEXIST when the target exists, so the check and the creation are one
      // step.
      if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) != 0)
        err = errno;
    } else if (err == 0) {
      // Linked under a passing name first, then renamed over the target in one step.
      std::string temp;
      // Up to 100 names made of the process id and the attempt number, e.g.
      // "/data/.upfold-copy-1234-0", are tried until one is free.
      for (int attempt = 0; attempt < 100; ++attempt) {
        temp = folder + (folder == "/" ? "" : "/") + ".upfold-copy-" + std::to_string(::getpid()) +
               "-" + std::to_string(attempt);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) == 0) break;
        temp.clear();
        if (errno != EEXIST) break;
      }
      // Every attempt failed, or one failed with an error other than EEXIST.
      if (temp.empty())
        err = errno ? errno : EEXIST;
      else if (::rename(temp.c_str(), target.c_str()) != 0) {
        err = errno;
        ::unlink(temp.c_str());
      }
    }
    // An unnamed file that was never linked vanishes when it is closed, which is how a failed copy
    // leaves nothing behind.
    if (::close(out) != 0 && err == 0) err = errno;
    return err;
  }
  // These errors mean the file system or kernel has no unnamed files, so the named temporary below
  // is used; any other error is a real failure.
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
    err = errno;
    ::close(in);
    return err;
  }

  // mkostemp replaces the XXXXXX with a unique suffix and creates the file.
  std::string temp = folder + (folder == "/" ? "" : "/") + ".upfold-copy-XXXXXX";
  out = ::mkostemp(temp.data(), O_CLOEXEC);
  if (out < 0) {
    err = errno;
    ::close(in);
    return err;
  }
  err = CopyContents(in, out);
  ::close(in);
  if (::close(out) != 0 && err == 0) err = errno;
  // With failIfExists the temporary file is renamed only when no target exists; otherwise it
  // replaces the target.
  if (err == 0)
    err = failIfExists ? RenameNoReplace(temp, target)
                       : (::rename(temp.c_str(), target.c_str()) == 0 ? 0 : errno);
  // A failed copy removes its temporary file, so no stray ".upfold-copy-" file stays in the
  // folder.
  if (err != 0) ::unlink(temp.c_str());
  return err;
}

// Device and inode identify a file, whatever its path or spelling.
bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

FsResult DosFs::CopyFile(const std::string& from, const std::string& to, bool failIfExists) const {
  // Either path on a database drive sends the whole copy there, including copies between a folder
  // drive and a database.
  if (Database(from) || Database(to)) return DatabaseCopy(from, to, failIfExists);
  bool sourceFolderExists = false, targetFolderExists = false;
  auto source = Resolve(from, &sourceFolderExists);
  if (!source) return Unresolved(from);
  struct stat src {};
  // stat follows symbolic links, so a link is copied as the file it points to.
  if (::stat(source->c_str(), &src) != 0)
    return errno == ENOENT ? Missing(sourceFolderExists) : FromErrno(errno);
  if (S_ISDIR(src.st_mode)) return FsResult::Fail(fsmsg::kAccessDenied);

  auto target = Resolve(to, &targetFolderExists);
  if (!target) return Unresolved(to);
  if (!targetFolderExists) return FsResult::Fail(fsmsg::kPathNotFound);
  // The name is checked as the program wrote it, in Windows-1252, not as its host spelling.
  if (!IsValidDosName(LastName(to, currentDir_))) return FsResult::Fail(fsmsg::kBadName);
  struct stat dst {};
  if (::stat(target->c_str(), &dst) == 0) {
    if (failIfExists) return FsResult::Fail(fsmsg::kFileExists);
    if (S_ISDIR(dst.st_mode)) return FsResult::Fail(fsmsg::kAccessDenied);
    // Copying a file onto itself, e.g. "trin01.s" onto "TRIN01.S" found case-insensitively, would
    // empty it, so it gives kInUse like a held target.
    if (SameFile(src, dst) || FileHold::IsHeld(*target)) return FsResult::Fail(fsmsg::kInUse);
  }

  // The copy is made in the target's own folder so the final rename or link stays on one file
  // system.
  int err = CopyInto(*source, HostFolderOf(*target), *target, failIfExists);
  return err == 0 ? FsResult::Ok() : FromErrno(err);
}

FsResult DosFs::MoveFile(const std::string& from, const std::string& to) const {
  if (Database(from) || Database(to)) return DatabaseMove(from, to);
  bool sourceFolderExists = false, targetFolderExists = false;
  auto source = Resolve(from, &sourceFolderExists);
  if (!source) return Unresolved(from);
  struct stat src {};
  // lstat does not follow links, so a symbolic link is moved itself.
  if (::lstat(source->c_str(), &src) != 0)
    return errno == ENOENT ? Missing(sourceFolderExists) : FromErrno(errno);
  // A held source is refused before the target is looked at.
  if (FileHold::IsHeld(*source)) return FsResult::Fail(fsmsg::kInUse);

  auto target = Resolve(to, &targetFolderExists);
  if (!target) return Unresolved(to);
  if (!targetFolderExists) return FsResult::Fail(fsmsg::kPathNotFound);
  std::string newName = LastName(to, currentDir_);
  if (!IsValidDosName(newName)) return FsResult::Fail(fsmsg::kBadName);
  struct stat dst {};
  if (::lstat(target->c_str(), &dst) == 0) {
    // The target's name can resolve, case-insensitively, to the source itself; only a different
    // file counts as taken.
    if (!SameFile(src, dst)) return FsResult::Fail(fsmsg::kAlreadyExists);
    // The same file under another spelling: a change of case, spelt as the caller wrote it.
    std::string respelt = HostFolderOf(*target) + "/" + Cp1252ToUtf8(newName);
    // Identical spelling: nothing changes.
    if (respelt == *source) return FsResult::Ok();
    return ::rename(source->c_str(), respelt.c_str()) == 0 ? FsResult::Ok() : FromErrno(errno);
  }

  // Across file systems the rename fails with EXDEV.
  int err = RenameNoReplace(*source, *target);
  // Only regular files are copied across file systems. A folder or link keeps EXDEV and reports
  // kNotSameDevice.
  if (err == EXDEV && S_ISREG(src.st_mode)) {
    // Another file system: copy, then remove the original.
    err = CopyInto(*source, HostFolderOf(*target), *target, true);
    if (err != 0) return err == EEXIST ? FsResult::Fail(fsmsg::kAlreadyExists) : FromErrno(err);
    // The original is removed only after the copy is complete. If the unlink fails, the copy stays
    // and the error is returned.
    err = ::unlink(source->c_str()) == 0 ? 0 : errno;
  }
  if (err == EEXIST) return FsResult::Fail(fsmsg::kAlreadyExists);
  return err == 0 ? FsResult::Ok() : FromErrno(err);
}

FsResult DosFs::DeleteFile(const std::string& dosPath) const {
  if (const std::optional<OnDatabase> on = Database(dosPath)) return DatabaseDelete(*on);
  bool folderExists = false;
  auto host = Resolve(dosPath, &folderExists);
  if (!host) return Unresolved(dosPath);
  struct stat st {};
  // lstat makes a symbolic link be deleted itself, not the file it points to.
  if (::lstat(host->c_str(), &st) != 0)
    return errno == ENOENT ? Missing(folderExists) : FromErrno(errno);
  // Folders are never deleted here, not even empty ones.
  if (S_ISDIR(st.st_mode)) return FsResult::Fail(fsmsg::kAccessDenied);
  if (FileHold::IsHeld(*host)) return FsResult::Fail(fsmsg::kInUse);
  return ::unlink(host->c_str()) == 0 ? FsResult::Ok() : FromErrno(errno);
}

FsResult DosFs::CreateDirectory(const std::string& dosPath) const {
  if (const std::optional<OnDatabase> on = Database(dosPath)) return DatabaseCreateDirectory(*on);
  bool parentExists = false;
  auto host = Resolve(dosPath, &parentExists);
  if (!host) return Unresolved(dosPath);
  if (!parentExists) return FsResult::Fail(fsmsg::kPathNotFound);
  struct stat st {};
  // Any existing entry, file or folder, counts as already there.
  if (::lstat(host->c_str(), &st) == 0) return FsResult::Fail(fsmsg::kAlreadyExists);
  if (!IsValidDosName(LastName(dosPath, currentDir_))) return FsResult::Fail(fsmsg::kBadName);
  // mkdir's 0777 is narrowed by the process's umask. EEXIST below covers a folder made by another
  // process since the check.
  if (::mkdir(host->c_str(), 0777) == 0) return FsResult::Ok();
  return errno == EEXIST ? FsResult::Fail(fsmsg::kAlreadyExists) : FromErrno(errno);
}

FsResult DosFs::ReadFile(const std::string& dosPath, std::string& bytes) const {
  if (const std::optional<OnDatabase> on = Database(dosPath)) return DatabaseRead(*on, bytes);
  bool folderExists = false;
  auto host = Resolve(dosPath, &folderExists);
  if (!host) return Unresolved(dosPath);
  struct stat st {};
  if (::stat(host->c_str(), &st) != 0)
    return errno == ENOENT ? Missing(folderExists) : FromErrno(errno);
  if (S_ISDIR(st.st_mode)) return FsResult::Fail(fsmsg::kAccessDenied);
  try {
    std::optional<std::string> read = ReadWholeFile(*host);
    // The file was there at stat but gone when it was read, so it is reported as not found.
    if (!read) return Missing(true);
    bytes = std::move(*read);
    return FsResult::Ok();
  } catch (const std::system_error& error) {
    // The error code of the system_error is taken as the errno to translate.
    return FromErrno(error.code().value());
  }
}

FsResult DosFs::ReplaceFile(const std::string& dosPath, const std::string& bytes) const {
  if (const std::optional<OnDatabase> on = Database(dosPath)) return DatabaseReplace(*on, bytes);
  bool folderExists = false;
  auto host = Resolve(dosPath, &folderExists);
  if (!host) return Unresolved(dosPath);
  if (!folderExists) return FsResult::Fail(fsmsg::kPathNotFound);
  if (!IsValidDosName(LastName(dosPath, currentDir_))) return FsResult::Fail(fsmsg::kBadName);
  struct stat st {};
  // A missing file is simply created. An existing one must be neither a folder nor held.
  if (::lstat(host->c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return FsResult::Fail(fsmsg::kAccessDenied);
    if (FileHold::IsHeld(*host)) return FsResult::Fail(fsmsg::kInUse);
  }
  try {
    ReplaceFileAtomically(*host, bytes);
    return FsResult::Ok();
  } catch (const std::system_error& error) {
    return FromErrno(error.code().value());
  }
}

std::optional<FileStamp> DosFs::Stamp(const std::string& dosPath) const {
  if (const std::optional<OnDatabase> on = Database(dosPath)) return DatabaseStamp(*on);
  // No folder result is needed: a missing file and an unmapped path both give nullopt.
  auto host = Resolve(dosPath, nullptr);
  struct stat st {};
  // Only regular files have a stamp; a folder gives nullopt.
  if (!host || ::stat(host->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  // modifiedNs joins seconds and nanoseconds: 2 s and 500 ns give 2000000500.
  return FileStamp{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                   static_cast<std::uint64_t>(st.st_size),
                   static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

}  // namespace upfold
