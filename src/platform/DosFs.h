#pragma once
// The program keeps its Windows paths (C:\MFW\DATA\Trin01.s). This layer maps them onto the
// host file system: drive letters through the registry's DOS Devices key (C: is / when not
// mapped) and every path component matched without regard to case. A new file takes the case
// the program writes. Relative DOS paths are taken from the current directory. "\" and "/"
// both separate components. DOS paths and names are Windows-1252 text, host paths UTF-8.
//
// Database drives. A DOS Devices value that is a libpq connection URI
// ("M:"="postgresql:///office?host=/run/postgresql") makes its drive a database drive: its data
// files are tables of that database, reached through ToDataFile (platform/DataLocator.h), and
// its plain files and folders are rows of a table there (platform/DatabaseCatalogue.h). Every
// file operation below works on such a drive as on a folder, data files included (a rename,
// delete or copy of one goes through the catalogue), with these differences: a data file's
// bytes cannot be read or written as a plain file's (kAccessDenied), its name is listed in
// upper case and its time is when it was made or copied. ToHost gives nothing for such a
// drive, so what needs a host file (printing, reports) says fsmsg::kDatabaseDrive there; no
// host folder is ever made or looked for under the URI's name.

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace upfold {

class DatabaseDrive;
class Registry;

// The Windows system texts that FsResult carries.
namespace fsmsg {
inline constexpr char kFileNotFound[] = "The system cannot find the file specified.";
inline constexpr char kPathNotFound[] = "The system cannot find the path specified.";
inline constexpr char kAccessDenied[] = "Access is denied.";
inline constexpr char kFileExists[] = "The file exists.";
inline constexpr char kAlreadyExists[] = "Cannot create a file when that file already exists.";
inline constexpr char kInUse[] =
    "The process cannot access the file because it is being used by another process.";
inline constexpr char kNotSameDevice[] =
    "The system cannot move the file to a different disk drive.";
inline constexpr char kDiskFull[] = "There is not enough space on the disk.";
inline constexpr char kBadName[] =
    "The filename, directory name, or volume label syntax is incorrect.";
inline constexpr char kDirNotEmpty[] = "The directory is not empty.";
inline constexpr char kIoError[] =
    "The request could not be performed because of an I/O device error.";
inline constexpr char kDatabaseDrive[] =
    "The drive is a database drive, which keeps no host files: this file cannot be kept there.";
inline constexpr char kDatabaseUnreachable[] =
    "The database server of the drive cannot be reached.";
}  // namespace fsmsg

// Outcome of a file operation; message is the error text to show after the file name,
// in the manner of the Windows system messages (fsmsg above).
struct FsResult {
  bool ok = true;
  std::string message;
  explicit operator bool() const { return ok; }
  static FsResult Ok() { return {}; }
  static FsResult Fail(std::string text) { return {false, std::move(text)}; }
};

// What tells one version of a file from another: a file replaced by a rename or rewritten
// gets another stamp.
struct FileStamp {
  std::uint64_t device = 0, inode = 0, size = 0;
  std::int64_t modifiedNs = 0;  // last-written time, nanoseconds
  bool operator==(const FileStamp&) const = default;
};

struct DirEntry {
  std::string name;  // name as it stands on disk
  bool isDirectory = false;
  std::uint64_t size = 0;
  std::time_t lastWrite = 0;  // last-written time stamp
};

class DosFs {
 public:
  // Reads the drive mapping from the key
  // HKEY_LOCAL_MACHINE\System\CurrentControlSet\Control\Session Manager\DOS Devices
  // ("C:"="/", "A:"="/media/floppy"; values of other names are ignored). C: maps to / unless
  // the key says otherwise; registry may be null. A damaged registry file raises
  // RegistryError. The current directory starts as the process's own, as a DOS path (the
  // root of C: when no drive reaches it).
  explicit DosFs(const Registry* registry);

  // Host path for a DOS path: existing components are found without regard to case
  // (several matches: the exact spelling, else the first in byte order), the rest keep the
  // case given. nullopt for an unmapped drive, a database drive or a UNC path.
  std::optional<std::string> ToHost(const std::string& dosPath) const;
  // Where the record manager finds the data file of a DOS path (platform/DataLocator.h): its
  // host path, as ToHost gives it, on a folder drive; a database locator on a database drive.
  // nullopt where ToHost gives nothing on a folder drive, and for a database drive's root.
  std::optional<std::string> ToDataFile(const std::string& dosPath) const;
  bool IsDatabaseDrive(char drive) const;
  // The path is on a database drive (ToHost gives nothing for it).
  bool OnDatabaseDrive(const std::string& dosPath) const { return Database(dosPath).has_value(); }
  // DOS path ("C:\DIR\FILE", the root "C:\") for a host path (relative to the process's
  // folder when not absolute), through the mapping whose host folder is the longest prefix.
  // nullopt when no drive reaches it or a name cannot be written in Windows-1252 or holds "\".
  std::optional<std::string> ToDos(const std::string& hostPath) const;
  // When a file of the path is not found because its drive takes no folder from the registry's
  // DOS Devices key (the key is missing, so C: stands for /, or it names no folder for that
  // drive): the text that says so and how to mend it. Empty when the drive is mapped.
  std::string DriveMappingProblem(const std::string& dosPath) const;
  // The folder of the running program as a DOS path, without trailing backslash ("C:\APPS",
  // or "C:" for a drive's root); empty when no drive reaches it.
  std::string ProgramDir() const;

  bool Exists(const std::string& dosPath) const;
  bool FileExists(const std::string& dosPath) const;
  bool DirectoryExists(const std::string& dosPath) const;

  // Copies contents, permissions and last-written time. Fails when the target exists and
  // failIfExists is set (as Windows CopyFile does), and never replaces a target that is
  // held (see FileHold) or is the source itself. The target appears complete or not at all.
  FsResult CopyFile(const std::string& from, const std::string& to, bool failIfExists) const;
  // Rename or move (a file also to another file system); refuses an existing target and a
  // source that is held. A change of case only ("trin01.rme" to "TRIN01.RME") is a rename.
  FsResult MoveFile(const std::string& from, const std::string& to) const;
  // A file only (a folder is refused); refuses a file that is held.
  FsResult DeleteFile(const std::string& dosPath) const;
  // One folder; its parent must exist.
  FsResult CreateDirectory(const std::string& dosPath) const;
  // The whole file into bytes.
  FsResult ReadFile(const std::string& dosPath, std::string& bytes) const;
  // Writes a whole file, creating or replacing it: a temporary file in the same folder is
  // flushed and renamed over the name, so that a reader or a crash sees the old contents or
  // the new, never a mixture. The folder must exist; a held file is refused.
  FsResult ReplaceFile(const std::string& dosPath, const std::string& bytes) const;
  // nullopt when the file is not there.
  std::optional<FileStamp> Stamp(const std::string& dosPath) const;
  // Somebody (this process included) has the data file open (FileHold; on a database drive the
  // file's open lock), so that it cannot be deleted, renamed or replaced.
  bool IsHeld(const std::string& dosPath) const;
  // Adds a line to a log that several programs share: under the file's lock, makeLine gets the
  // file's bytes (empty when it is missing: it is made, with its folder) and what it returns is
  // added with a newline, after a newline closing a torn last line. On a folder drive through
  // AppendLineLocked (platform/LockedAppend.h; its error text as the message), on a database
  // drive in one transaction. An exception of makeLine goes to the caller, nothing added.
  FsResult AppendLine(const std::string& dosPath,
                      const std::function<std::string(const std::string& current)>& makeLine) const;

  // Copies a data file between a folder drive and a database drive (or two databases), which
  // a copy of bytes cannot do: the record manager sets it (recman/DataFile.cpp). It gets the
  // DOS paths, returns nullopt when the source is no data file, to be copied as plain bytes,
  // and takes away a target it made when the copy fails; the target does not exist when it is
  // called.
  using DataFileCopier = std::optional<FsResult> (*)(const DosFs& fs, const std::string& from,
                                                     const std::string& to);
  static void SetDataFileCopier(DataFileCopier copier);

  // Entries of the folder of pattern whose names match its last component with the Windows
  // '?' and '*' rules ("*.*" matches every name), without "." and "..". Sorted by name,
  // case-insensitively. Empty when the folder does not exist.
  std::vector<DirEntry> List(const std::string& dosPattern) const;
  // Wildcard match of one file name, without regard to case: '*' any run of characters
  // (none included), '?' exactly one character; a pattern ending in ".*" also matches the
  // name without any extension, so "*.*" matches every name, with or without a dot.
  // "trin??.R??" takes TRIN01.R07 but not trin01.r7.
  static bool WildcardMatch(const std::string& pattern, const std::string& name);

  // This object's current directory, a DOS path; the process's own folder is not changed.
  std::string CurrentDirectory() const;
  // False (and no change) when the folder does not exist.
  bool SetCurrentDirectory(const std::string& dosPath);

  // Folder drives' letters, upper case, in order; database drives (IsDatabaseDrive) are not
  // among them, since what lists these drives (drive boxes, the file dialog) shows host folders.
  std::vector<char> Drives() const;
  // Maps the last free letter (Z: down to D:) to a host folder for this object only (the
  // registry is not changed); 0 when every letter is taken. UnmapDrive takes it away again.
  char MapFreeDrive(const std::string& hostFolder);
  void UnmapDrive(char drive);
  // Mapped, and its host folder is there (a database drive: its server answers). Drive letters
  // in either case.
  bool DriveReady(char drive) const;
  std::optional<std::uint64_t> DriveSize(char drive) const;  // total bytes
  std::optional<std::uint64_t> DriveFree(char drive) const;  // bytes available to this user

 private:
  friend class DatabaseFileIo;
  std::optional<std::string> DriveRoot(char drive) const;
  // Host path of a DOS path and whether every component but the last was found.
  std::optional<std::string> Resolve(const std::string& dosPath, bool* parentExists) const;
  // The failure of an operation on a path that Resolve could not map.
  FsResult Unresolved(const std::string& dosPath) const;

  // A path on a database drive: the drive, the path folded (DatabaseDrive.h) and its last name
  // as written, in UTF-8.
  struct OnDatabase {
    DatabaseDrive* drive = nullptr;
    std::string path;
    std::string name;
  };
  std::optional<OnDatabase> Database(const std::string& dosPath) const;
  DatabaseDrive* DatabaseOf(char drive) const;
  // The operations when a path is on a database drive.
  FsResult DatabaseCopy(const std::string& from, const std::string& to, bool failIfExists) const;
  FsResult DatabaseMove(const std::string& from, const std::string& to) const;
  FsResult DatabaseDelete(const OnDatabase& on) const;
  FsResult DatabaseCreateDirectory(const OnDatabase& on) const;
  FsResult DatabaseRead(const OnDatabase& on, std::string& bytes) const;
  FsResult DatabaseReplace(const OnDatabase& on, const std::string& bytes) const;
  std::optional<FileStamp> DatabaseStamp(const OnDatabase& on) const;

  std::vector<std::pair<char, std::string>> drives_;  // letter, host folder, sorted by letter
  // letter, the drive (shared by copies of this object)
  std::vector<std::pair<char, std::shared_ptr<DatabaseDrive>>> databases_;
  bool dosDevicesKey_ = false;  // the registry has the DOS Devices key
  bool defaultC_ = false;       // C: is / because the key names no folder for it
  std::string currentDir_;      // DOS path
};

// Makes a folder current for the life of the object and restores the one before in every case.
class CurrentDirectoryScope {
 public:
  CurrentDirectoryScope(DosFs& fs, const std::string& dosDir)
      : fs_(fs), saved_(fs.CurrentDirectory()) {
    fs_.SetCurrentDirectory(dosDir);
  }
  ~CurrentDirectoryScope() { fs_.SetCurrentDirectory(saved_); }
  CurrentDirectoryScope(const CurrentDirectoryScope&) = delete;
  CurrentDirectoryScope& operator=(const CurrentDirectoryScope&) = delete;

 private:
  DosFs& fs_;
  std::string saved_;
};

}  // namespace upfold
