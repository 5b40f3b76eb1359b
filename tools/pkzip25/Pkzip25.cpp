/*
 * Packs DOS-path files into a zip. ParseZipRequest gathers the archive path and the file list from
 * arguments and @list files. MakeArchive reads every file into memory before writing: host-mapped
 * files are read directly, and database-drive files are read through Export, which copies them
 * into a scratch folder mapped as a free drive. A name that equals an earlier one, ignoring case,
 * is refused. Only when every file was read does it write a temporary zip beside the target, fsync
 * it and rename it over the archive; any earlier failure returns kZipFailed without renaming.
 */
#include "Pkzip25.h"

#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <exception>
#include <filesystem>
#include <memory>
#include <ostream>
#include <set>

#include "platform/DosFs.h"
#include "platform/DosPath.h"
#include "platform/ScratchFolder.h"
#include "platform/TextEncoding.h"

namespace upfold {

namespace {

bool SameNoCase(const std::string& a, const std::string& b) {
  return EqualsIgnoreAsciiCase(a, b);
}

// DOS paths are CP1252 bytes; messages show them as UTF-8.
std::string Shown(const std::string& dosPath) {
  return Cp1252ToUtf8(dosPath);
}

// For example, "  A.DAT\r" gives "A.DAT"; an all-blank text gives "".
std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The bytes stay here until zip_close, because the zip sources point into them. A modified value
// of 0 means no stamp was found.
struct Member {
  std::string name;  // the bare name, as the file is named on disk
  std::string bytes;
  std::time_t modified = 0;
};

// Flushes a finished file to disk before it is renamed into place.
bool Flush(const std::string& hostPath) {
  const int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

// The files of a database drive, taken out to a folder as they would stand in one: a data file
// becomes a data file of the embedded record manager, the kind a remote workstation opens.
class Export {
 public:
  explicit Export(const DosFs& fs) : fs_(fs) {}

  // The bytes of a database drive's file and its name as listed.
  FsResult Read(const std::string& dosPath, Member& member) {
    // Checked before anything is made, so a missing file costs no scratch folder or drive.
    if (!fs_.FileExists(dosPath)) return FsResult::Fail(fsmsg::kFileNotFound);
    // The scratch folder and its drive are made once, for the first database-drive file, and are
    // kept for the Export's life.
    if (!folder_) {
      try {
        folder_ = std::make_unique<ScratchFolder>("pkzip25-");
      } catch (const std::exception& e) {
        return FsResult::Fail(e.what());
      }
      // A returned drive of 0 is taken as no drive mapped.
      drive_ = fs_.MapFreeDrive(folder_->HostPath());
      if (drive_ == 0) return FsResult::Fail(fsmsg::kPathNotFound);
    }
    member.name = SplitDosPath(dosPath).name;
    // A folder of its own for each file: two listed files of one name are told apart later.
    const std::string folder = std::string(1, drive_) + ":\\" + std::to_string(++count_);
    const std::string copy = folder + "\\" + member.name;
    if (FsResult made = fs_.CreateDirectory(folder); !made) return made;
    if (FsResult copied = fs_.CopyFile(dosPath, copy, true); !copied) return copied;
    // The member's bytes come from the copy, so the archive holds the exported form rather than
    // the drive's own.
    return fs_.ReadFile(copy, member.bytes);
  }

 private:
  DosFs fs_;  // its own copy: the scratch folder's drive is mapped for it alone
  std::unique_ptr<ScratchFolder> folder_;
  char drive_ = 0;
  int count_ = 0;
};

}  // namespace

int ParseZipRequest(const std::vector<std::string>& args, const DosFs& fs, ZipRequest& request,
                    std::ostream& err) {
  for (const std::string& arg : args) {
    if (arg.empty()) continue;
    if (arg[0] == '-') {
      // Any other dash argument is a usage error; -add and -span are accepted but change nothing.
      if (!SameNoCase(arg, "-add") && !SameNoCase(arg, "-span")) {
        err << "pkzip25: unknown option " << Shown(arg) << "\n"
            << "usage: pkzip25 -add -span ARCHIVE @LISTFILE\n";
        return kZipUsage;
      }
    } else if (request.archive.empty()) {
      request.archive = arg;
    } else if (arg[0] == '@') {
      std::string bytes;
      const FsResult read = fs.ReadFile(arg.substr(1), bytes);
      if (!read) {
        err << "pkzip25: cannot read the list file " << Shown(arg.substr(1)) << ": " << read.message
            << "\n";
        return kZipFailed;
      }
      std::size_t start = 0;
      // The `<=` reads a final line that has no line break. For "A\r\nB": start 0 gives "A", start
      // 2 gives "" (dropped), start 3 gives "B", then start becomes 5 and the loop stops.
      while (start <= bytes.size()) {
        std::size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string::npos) end = bytes.size();
        const std::string line = Trimmed(bytes.substr(start, end - start));
        if (!line.empty()) request.files.push_back(line);
        start = end + 1;
      }
    } else {
      request.files.push_back(arg);
    }
  }
  // A missing archive is a usage error (2); an empty file list is a failure (1).
  if (request.archive.empty()) {
    err << "usage: pkzip25 -add -span ARCHIVE @LISTFILE\n";
    return kZipUsage;
  }
  if (request.files.empty()) {
    err << "pkzip25: no files to add to " << Shown(request.archive) << "\n";
    return kZipFailed;
  }
  return kZipOk;
}

int MakeArchive(const ZipRequest& request, const DosFs& fs, std::ostream& out, std::ostream& err) {
  namespace stdfs = std::filesystem;
  std::vector<Member> members;
  std::set<std::string> names;
  bool failed = false;
  Export exported(fs);
  for (const std::string& file : request.files) {
    Member member;
    const std::optional<std::string> host = fs.ToHost(file);
    FsResult read = host                       ? fs.ReadFile(file, member.bytes)
                    : fs.OnDatabaseDrive(file) ? exported.Read(file, member)
                                               : FsResult::Fail(fsmsg::kPathNotFound);
    // The loop goes on, so every unreadable file is reported before giving up.
    if (!read) {
      err << "pkzip25: cannot add " << Shown(file) << ": " << read.message << "\n";
      failed = true;
      continue;
    }
    // A host file takes its name as it is on disk; an exported file keeps the name that Export set
    // from the listed path.
    if (host) member.name = stdfs::path(*host).filename().string();
    // Nanoseconds are truncated to whole seconds.
    if (const std::optional<FileStamp> stamp = fs.Stamp(file))
      member.modified = static_cast<std::time_t>(stamp->modifiedNs / 1000000000);
    std::string folded;
    // Names are compared folded to upper case, so "a.dat" after "A.DAT" is refused.
    for (char c : member.name) folded += Cp1252Upper(c);
    if (!names.insert(folded).second) {
      err << "pkzip25: cannot add " << Shown(file) << ": a file named " << member.name
          << " is already in the archive\n";
      failed = true;
      continue;
    }
    members.push_back(std::move(member));
  }
  const std::string archive = Shown(request.archive);
  if (failed) {
    err << "pkzip25: " << archive << " was not written\n";
    return kZipFailed;
  }

  const std::optional<std::string> target = fs.ToHost(request.archive);
  std::error_code ec;
  // The archive must map to a host path whose folder exists; a database-drive target gets its own
  // message.
  if (!target || !stdfs::is_directory(stdfs::path(*target).parent_path(), ec)) {
    err << "pkzip25: cannot write " << archive << ": "
        << (fs.OnDatabaseDrive(request.archive) ? fsmsg::kDatabaseDrive : fsmsg::kPathNotFound)
        << "\n";
    return kZipFailed;
  }
  const stdfs::path targetPath(*target);
  // For /x/OUT.ZIP and pid 42 this is /x/.OUT.ZIP.42.tmp, in the same folder so that the rename
  // stays on one filesystem.
  const std::string temp = (targetPath.parent_path() / ("." + targetPath.filename().string() + "." +
                                                        std::to_string(::getpid()) + ".tmp"))
                               .string();
  // Clears a leftover file of the same name; a failure is ignored through ec.
  stdfs::remove(temp, ec);

  int zipError = 0;
  zip_t* zip = zip_open(temp.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &zipError);
  if (zip == nullptr) {
    zip_error_t error;
    zip_error_init_with_code(&error, zipError);
    err << "pkzip25: cannot write " << archive << ": " << zip_error_strerror(&error) << "\n";
    zip_error_fini(&error);
    return kZipFailed;
  }
  for (const Member& member : members) {
    // With freep 0, libzip does not take the bytes, and it reads them at zip_close, so members
    // must stay unchanged until then.
    zip_source_t* source = zip_source_buffer(zip, member.bytes.data(), member.bytes.size(), 0);
    const zip_int64_t index =
        source == nullptr ? -1 : zip_file_add(zip, member.name.c_str(), source, ZIP_FL_ENC_GUESS);
    if (index < 0) {
      // A source that zip_file_add refused still belongs to the caller.
      if (source != nullptr) zip_source_free(source);
      err << "pkzip25: cannot add " << member.name << ": " << zip_strerror(zip) << "\n";
      // zip_discard closes the archive without writing it.
      zip_discard(zip);
      stdfs::remove(temp, ec);
      return kZipFailed;
    }
    if (member.modified != 0)
      zip_file_set_mtime(zip, static_cast<zip_uint64_t>(index), member.modified, 0);
    out << "  Adding: " << member.name << "\n";
  }
  // Everything is written here; if it fails, the handle is still open and must be discarded.
  if (zip_close(zip) != 0) {
    err << "pkzip25: cannot write " << archive << ": " << zip_strerror(zip) << "\n";
    zip_discard(zip);
    stdfs::remove(temp, ec);
    return kZipFailed;
  }
  // Complete on disk before it takes the archive's name.
  if (!Flush(temp) || ::rename(temp.c_str(), target->c_str()) != 0) {
    // errno comes from whichever of open, fsync or rename failed.
    err << "pkzip25: cannot write " << archive << ": " << std::strerror(errno) << "\n";
    stdfs::remove(temp, ec);
    return kZipFailed;
  }
  out << "Done: " << members.size() << " files in " << archive << "\n";
  return kZipOk;
}

}  // namespace upfold
