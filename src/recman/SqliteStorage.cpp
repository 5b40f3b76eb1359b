#include "recman/SqliteStorage.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "recman/Catalogue.h"
#include "recman/StorageSettings.h"

namespace upfold {

namespace {

constexpr bool Ok(RmStatus s) {
  return s == RmStatus::Success;
}

void RemoveFileAndJournal(const std::string& path) {
  ::unlink(path.c_str());
  ::unlink((path + "-journal").c_str());
}

// Makes the file at path, which must not exist yet, and writes its catalogue.
RmStatus CreateAt(const std::string& path, const FileSpec& fileSpec) {
  int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (errno == EEXIST) return RmStatus::FileExists;
    if (errno == EACCES || errno == EROFS || errno == EPERM) return RmStatus::AccessDenied;
    return RmStatus::CreateError;
  }
  ::close(fd);
  sqlite::Db db;
  RmStatus st = RmStatus::CreateError;
  if (db.Open(path) == SQLITE_OK && ApplyStorageSettings(db.Get()) == SQLITE_OK)
    st = catalogue::Write(db, fileSpec);
  db.Close();
  if (!Ok(st)) RemoveFileAndJournal(path);
  return st;
}

// The name a file is made under before it takes its own: hidden, beside it (so that the link
// stays on one file system), and this process's own.
std::string BuildingName(const std::string& hostPath) {
  const std::size_t slash = hostPath.rfind('/');
  const std::size_t at = slash == std::string::npos ? 0 : slash + 1;
  return hostPath.substr(0, at) + "." + hostPath.substr(at) + "." + std::to_string(::getpid()) +
         ".new";
}

}  // namespace

RmStatus SqliteStorage::Create(const std::string& hostPath, const FileSpec& fileSpec) {
  // The file is made whole under another name and then linked to its own, which fails if the
  // name was taken meanwhile. Made in place, a program killed part way would leave a file
  // that is not yet a data file under the name, which every later open and create refuses.
  if (::access(hostPath.c_str(), F_OK) == 0) return RmStatus::FileExists;
  const std::string building = BuildingName(hostPath);
  RemoveFileAndJournal(building);  // left by a killed process that had this number
  RmStatus st = CreateAt(building, fileSpec);
  if (!Ok(st)) return st;
  const int linked = ::link(building.c_str(), hostPath.c_str()) == 0 ? 0 : errno;
  ::unlink(building.c_str());
  if (linked == 0) return RmStatus::Success;
  if (linked == EEXIST) return RmStatus::FileExists;
  // A file system without hard links (some network shares) gets the file made in place.
  if (linked == EPERM || linked == ENOTSUP || linked == EOPNOTSUPP || linked == ENOSYS)
    return CreateAt(hostPath, fileSpec);
  return linked == EACCES || linked == EROFS ? RmStatus::AccessDenied : RmStatus::CreateError;
}

RmStatus SqliteStorage::Open(const std::string& hostPath, OpenMode mode,
                             std::unique_ptr<Storage>& out) {
  out.reset();
  auto s = std::make_unique<SqliteStorage>();
  RmStatus st = s->locks_.Open(hostPath, mode == OpenMode::Exclusive);
  if (Ok(st)) st = catalogue::CheckHeader(s->locks_.Descriptor());
  if (Ok(st)) {
    int rc = s->db_.Open(hostPath);
    if (rc == SQLITE_OK)
      rc = mode == OpenMode::ReadOnly ? ApplyReadOnlySettings(s->db_.Get())
                                      : ApplyStorageSettings(s->db_.Get());
    st = sqlite::ToStatus(rc);
  }
  if (Ok(st)) st = catalogue::Read(s->db_, s->locks_.Descriptor(), s->fileSpec_);
  if (!Ok(st)) return st;
  s->table_.emplace(s->db_.Get(), s->fileSpec_);
  // A program killed while it began a change can leave a journal that never became hot; the
  // read above has rolled back any hot one. With nobody else holding the file, what is left is
  // stale and would otherwise stay beside the file for good.
  const std::string journal = hostPath + "-journal";
  if (!FileHold::IsHeld(hostPath) && ::access(journal.c_str(), F_OK) == 0)
    ::unlink(journal.c_str());
  // DosFs probes a hold with a brief exclusive lock of its own; try again past one.
  for (int attempt = 0; attempt < 3 && !s->hold_.Held(); ++attempt) s->hold_ = FileHold(hostPath);
  out = std::move(s);
  return RmStatus::Success;
}

void SqliteStorage::WidenCache() {
  // A cache that cannot be widened only costs reads again.
  static_cast<void>(ApplyWideCache(db_.Get()));
}

}  // namespace upfold
