/*
 * Serves HostIo calls on plain files stored as rows of a database drive's fs_file table. Open
 * resolves a DOS path through DosFs to a drive and a folded path, checks the entry's kind with
 * Look, creates or empties the file through DosFs::ReplaceFile, and hands out a slot of open_ as
 * the descriptor. ReadAt, WriteAt and Truncate each run one statement on the drive's shared
 * connection, and each finds its row by path, so every call acts on whatever row has that path
 * when it runs. LockRange opens a separate session per open file and takes advisory locks on it,
 * which Close gives up by destroying the OpenFile. Failures return -1 with errno set.
 */
#include "platform/DatabaseFileIo.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>

#include "platform/DatabaseCatalogue.h"
#include "platform/DatabaseDrive.h"
#include "platform/Pg.h"

namespace upfold {

namespace {

constexpr int kLockWaitMs = 10000;  // for a range lock waited for: held for moments only

// Matches the message text of the result exactly against known messages; any other message becomes
// EIO.
int Errno(const FsResult& result) {
  const std::string& m = result.message;
  if (m == fsmsg::kFileNotFound || m == fsmsg::kPathNotFound) return ENOENT;
  if (m == fsmsg::kAccessDenied) return EACCES;
  if (m == fsmsg::kDiskFull) return ENOSPC;
  if (m == fsmsg::kInUse) return EBUSY;
  return EIO;
}

// The bytes padded with zero bytes to at least `at` ($n names the length wanted).
std::string PaddedTo(const std::string& n) {
  // n is spliced in twice as SQL text, so callers pass a parameter reference such as $3::int8, not
  // a value. With 4 stored bytes and n = 10, repeat('00', 6) decoded from hex adds six zero bytes,
  // giving 10.
  return "(CASE WHEN octet_length(bytes) < " + n + " THEN bytes || decode(repeat('00', (" + n +
         " - octet_length(bytes))::int4), 'hex') ELSE bytes END)";
}

}  // namespace

// One per descriptor. path is the folded form from DosFs::Database, and locks stays closed until
// the first LockRange on this descriptor.
struct DatabaseFileIo::OpenFile {
  DatabaseDrive* drive = nullptr;
  std::string path;   // folded
  pg::Session locks;  // opened with the first range lock

  // The server lets go of a closed session's locks only when it has seen it close: they are
  // let go first, so that a lock taken right after the close, here or by another process, is
  // not turned away.
  ~OpenFile() {
    if (locks.IsOpen()) static_cast<void>(locks.Exec("SELECT pg_advisory_unlock_all()"));
  }
};

DatabaseFileIo::DatabaseFileIo(const DosFs& fs) : fs_(fs) {}

DatabaseFileIo::~DatabaseFileIo() = default;

// Refuses negative, out-of-range and closed descriptors with EBADF. The pointer is owned by open_
// and lasts until Close of that descriptor.
DatabaseFileIo::OpenFile* DatabaseFileIo::Find(int fd) {
  if (fd < 0 || static_cast<std::size_t>(fd) >= open_.size() || !open_[fd]) {
    errno = EBADF;
    return nullptr;
  }
  return open_[static_cast<std::size_t>(fd)].get();
}

int DatabaseFileIo::Open(const std::string& dosPath, int flags, int) {
  const std::optional<DosFs::OnDatabase> on = fs_.Database(dosPath);
  // An empty folded path is the drive's root, which is no file.
  if (!on || on->path.empty()) {
    errno = ENOENT;
    return -1;
  }
  DatabaseDrive::Entry entry;
  if (FsResult looked = on->drive->Look(on->path, entry); !looked) {
    errno = Errno(looked);
    return -1;
  }
  // Only plain files open: data files are refused like folders.
  if (entry.kind == DatabaseDrive::Kind::Folder || entry.kind == DatabaseDrive::Kind::DataFile) {
    errno = EISDIR;
    return -1;
  }
  // A missing file with O_CREAT, or any existing plain file with O_TRUNC, is replaced by an empty
  // one before it is handed out.
  if (entry.kind == DatabaseDrive::Kind::None || (flags & O_TRUNC) != 0) {
    if (entry.kind == DatabaseDrive::Kind::None && (flags & O_CREAT) == 0) {
      errno = ENOENT;
      return -1;
    }
    if (FsResult made = fs_.ReplaceFile(dosPath, ""); !made) {
      errno = Errno(made);
      return -1;
    }
  }
  auto file = std::make_unique<OpenFile>();
  file->drive = on->drive;
  file->path = on->path;
  // The lowest closed slot is reused: with 0 and 1 open and 0 closed, the next Open returns 0.
  for (std::size_t fd = 0; fd < open_.size(); ++fd)
    if (!open_[fd]) {
      open_[fd] = std::move(file);
      return static_cast<int>(fd);
    }
  open_.push_back(std::move(file));
  return static_cast<int>(open_.size() - 1);
}

long long DatabaseFileIo::ReadAt(int fd, void* data, std::size_t size, long long offset) {
  OpenFile* file = Find(fd);
  if (!file) return -1;
  pg::Session* session = file->drive->Connected();
  pg::Result r;
  // substring counts from 1, hence offset + 1. A read past the end yields fewer bytes or none, so
  // the result can be below size and is 0 at the end.
  if (!session ||
      session->Run(
          "SELECT substring(bytes FROM ($2::int8 + 1)::int4 FOR ($3::int8)::int4) FROM fs_file"
          " WHERE path = $1 AND NOT is_dir",
          pg::Params().Text(file->path).Int8(offset).Int8(static_cast<long long>(size)),
          r) != pg::Outcome::Ok) {
    errno = EIO;
    return -1;
  }
  if (PQntuples(r.get()) == 0) return 0;  // gone meanwhile: nothing to read
  const std::string_view bytes = pg::Bytes(r.get(), 0, 0);
  // At most size bytes come back, because FOR limits the substring to size.
  std::memcpy(data, bytes.data(), bytes.size());
  return static_cast<long long>(bytes.size());
}

long long DatabaseFileIo::WriteAt(int fd, const void* data, std::size_t size, long long offset) {
  OpenFile* file = Find(fd);
  if (!file) return -1;
  pg::Session* session = file->drive->Connected();
  pg::Result r;
  // The row is first padded to offset, then overlay writes the data from offset + 1, extending the
  // row if needed. With 4 stored bytes, offset 10 and 3 bytes of data, the file becomes 13 bytes,
  // with zeros at bytes 4 to 9. The statement also stamps modified_ns in nanoseconds and takes a
  // new version from fs_version.
  const pg::Outcome done =
      session ? session->Run("UPDATE fs_file SET bytes = overlay(" + PaddedTo("$3::int8") +
                                 " PLACING $2 FROM ($3::int8 + 1)::int4),"
                                 " modified_ns = (extract(epoch FROM clock_timestamp()) *"
                                 " 1000000000)::bigint, version = nextval('fs_version')"
                                 " WHERE path = $1 AND NOT is_dir",
                             pg::Params()
                                 .Text(file->path)
                                 .Bytes(std::string_view(static_cast<const char*>(data), size))
                                 .Int8(offset),
                             r)
              : pg::Outcome::Unreachable;
  if (done != pg::Outcome::Ok) {
    // A missing connection gives Unreachable, which is reported as EIO.
    errno = done == pg::Outcome::DiskFull ? ENOSPC : EIO;
    return -1;
  }
  // PQcmdTuples gives the count of updated rows as text; "0" means no file row has this path.
  if (std::strcmp(PQcmdTuples(r.get()), "0") == 0) {
    errno = ENOENT;  // deleted meanwhile
    return -1;
  }
  return static_cast<long long>(size);
}

int DatabaseFileIo::Truncate(int fd, long long size) {
  OpenFile* file = Find(fd);
  if (!file) return -1;
  pg::Session* session = file->drive->Connected();
  pg::Result r;
  // Pads the row to size and then keeps its first size bytes, so the call shrinks and extends
  // alike: size 2 turns "abcd" into "ab", and size 6 appends two zero bytes.
  if (!session ||
      session->Run(
          "UPDATE fs_file SET bytes = substring(" + PaddedTo("$2::int8") +
              " FOR ($2::int8)::int4), modified_ns = (extract(epoch FROM clock_timestamp()) *"
              " 1000000000)::bigint, version = nextval('fs_version')"
              " WHERE path = $1 AND NOT is_dir",
          pg::Params().Text(file->path).Int8(size), r) != pg::Outcome::Ok) {
    errno = EIO;
    return -1;
  }
  return 0;
}

int DatabaseFileIo::Close(int fd) {
  if (!Find(fd)) return -1;
  open_[static_cast<std::size_t>(fd)].reset();  // its session, and with it its locks, go
  return 0;
}

std::FILE* DatabaseFileIo::OpenStream(const std::string&, const char*) {
  errno = ENOTSUP;
  return nullptr;
}

int DatabaseFileIo::LockRange(int fd, short type, long long start, long long, bool wait) {
  OpenFile* file = Find(fd);
  if (!file) return -1;
  // The lock session is the file's own, not the drive's shared connection, so each descriptor
  // holds its locks apart.
  if (!file->locks.IsOpen() &&
      file->locks.Open(file->drive->Uri(), kLockWaitMs) != pg::Outcome::Ok) {
    errno = EIO;
    return -1;
  }
  // One lock per first byte of a range: the ranges the program locks are single bytes.
  const std::string key = std::to_string(dbcatalogue::kPlainFileLockClass - start) + ", " +
                          std::to_string(dbcatalogue::PlainFileLockKey(file->path));
  std::string sql;
  if (type == F_UNLCK)
    sql = "SELECT pg_advisory_unlock(" + key + ") OR pg_advisory_unlock_shared(" + key + ")";
  else
    sql = std::string("SELECT ") + (wait ? "pg_" : "pg_try_") + "advisory_lock" +
          (type == F_RDLCK ? "_shared(" : "(") + key + ")";
  pg::Result r;
  const pg::Outcome done = file->locks.Run(sql, pg::Params(), r);
  // A wait that ends without the lock is Locked; a try that does not get it says false.
  if (done == pg::Outcome::Locked ||
      (done == pg::Outcome::Ok && type != F_UNLCK && !wait && !pg::Bool(r.get(), 0, 0))) {
    errno = EAGAIN;
    return -1;
  }
  if (done != pg::Outcome::Ok) {
    errno = EIO;
    return -1;
  }
  return 0;
}

std::string DatabaseFileIo::FileIdentity(const std::string& dosPath) {
  // Returns "db:<device>:<inode>" from the file's stamp, or an empty string when there is no
  // stamp.
  const std::optional<FileStamp> stamp = fs_.Stamp(dosPath);
  if (!stamp) return {};
  return "db:" + std::to_string(stamp->device) + ":" + std::to_string(stamp->inode);
}

}  // namespace upfold
