#include "platform/OwnerLock.h"

#include <fcntl.h>

#include <cerrno>

namespace upfold {

namespace {

constexpr long long kLockByte = 0;
constexpr long long kNoteByte = 1;
// A note is a line or two; anything longer is cut when read.
constexpr std::size_t kMostNote = 4096;

}  // namespace

OwnerLock::~OwnerLock() {
  Release();
}

void OwnerLock::Release() {
  if (fd_ < 0) return;
  io_.Close(fd_);  // closing the description lets go of its locks
  fd_ = -1;
}

OwnerLock::Outcome OwnerLock::Fail(int fd) {
  error_ = errno;
  if (fd >= 0) io_.Close(fd);
  return Outcome::Failed;
}

OwnerLock::Outcome OwnerLock::TryTake(const std::string& hostPath, const std::string& note) {
  if (Held()) return Outcome::Taken;
  holder_.clear();
  error_ = 0;
  const int fd = io_.Open(hostPath, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return Fail(fd);
  // The note's byte is held only for the moment of writing or reading, so this wait is short;
  // a holder killed meanwhile lets go of it with its process.
  int locked;
  do {
    locked = io_.LockRange(fd, F_WRLCK, kNoteByte, 1, true);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0) return Fail(fd);

  if (io_.LockRange(fd, F_WRLCK, kLockByte, 1, false) != 0) {
    if (errno != EAGAIN && errno != EACCES) return Fail(fd);
    std::string bytes(kMostNote, '\0');
    const long long n = io_.ReadAt(fd, bytes.data(), bytes.size(), 0);
    if (n < 0) return Fail(fd);
    bytes.resize(static_cast<std::size_t>(n));
    holder_ = std::move(bytes);
    io_.Close(fd);
    return Outcome::Busy;
  }
  const long long written = io_.WriteAt(fd, note.data(), note.size(), 0);
  if (written != static_cast<long long>(note.size())) {
    if (written >= 0) errno = ENOSPC;  // a short write: the disk is full
    return Fail(fd);
  }
  if (io_.Truncate(fd, static_cast<long long>(note.size())) != 0) return Fail(fd);
  io_.LockRange(fd, F_UNLCK, kNoteByte, 1, false);
  fd_ = fd;
  return Outcome::Taken;
}

}  // namespace upfold
