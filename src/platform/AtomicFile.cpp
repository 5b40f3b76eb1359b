/*
 * Reads whole files, replaces them atomically and takes exclusive lock files, all with POSIX
 * calls, throwing std::system_error with errno and the path on failure. ReadWholeFile reads to end
 * of file and returns nullopt only for a missing file. ReplaceFileAtomically writes the bytes to a
 * temporary beside the target, gives it the target's permissions, syncs it and renames it over the
 * target, so a reader sees the old contents or the new, never a mix. ExclusiveFileLock holds a
 * flock on "<path>.lock" from construction to destruction.
 */
#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <utility>

namespace upfold {

namespace {

[[noreturn]] void ThrowErrno(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// Closes a descriptor on every way out.
struct Fd {
  int fd;
  // A value of -1 marks a descriptor already closed or handed on, so the destructor leaves it
  // alone.
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

void WriteAll(int fd, const std::string& bytes, const std::string& path) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    // A write interrupted by a signal is retried; a short write loops on with the bytes still
    // left.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ThrowErrno(path);
    done += static_cast<std::size_t>(n);
  }
}

void CreateParentFolder(const std::filesystem::path& file) {
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  if (ec) throw std::system_error(ec, file.parent_path().string());
}

}  // namespace

std::optional<std::string> ReadWholeFile(const std::string& path) {
  Fd in{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (in.fd < 0) {
    if (errno == ENOENT) return std::nullopt;
    ThrowErrno(path);
  }
  std::string bytes;
  char buffer[65536];
  while (true) {
    ssize_t n = ::read(in.fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ThrowErrno(path);
    if (n == 0) return bytes;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
}

void ReplaceFileAtomically(const std::string& givenPath, const std::string& bytes) {
  namespace fs = std::filesystem;
  fs::path path = givenPath;
  std::error_code ec;
  // A symlink is resolved first, so the rename replaces the file it points to, not the link.
  if (fs::is_symlink(path, ec)) path = fs::weakly_canonical(path);
  CreateParentFolder(path);

  mode_t mode = 0666;
  struct stat st {};
  // An existing target keeps its permission bits; a new one gets 0666 less the process umask, as a
  // plain open would give it.
  if (::stat(path.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    // The umask can only be read by setting it, so it is set to 0 and put back at once.
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode &= ~mask;
  }

  // The temporary sits in the target's folder so the rename stays on one filesystem; mkostemp
  // replaces the six X's to make the name unique.
  std::string temp = path.string() + ".tmp-XXXXXX";
  Fd out{::mkostemp(temp.data(), O_CLOEXEC)};
  if (out.fd < 0) ThrowErrno(temp);
  // Any failure from here on removes the temporary and rethrows, leaving the target as it was.
  try {
    WriteAll(out.fd, bytes, temp);
    if (::fchmod(out.fd, mode) != 0 || ::fsync(out.fd) != 0) ThrowErrno(temp);
    // Closing before the rename lets a close error be reported; the exchange stores -1 so Fd does
    // not close the descriptor a second time.
    if (::close(std::exchange(out.fd, -1)) != 0) ThrowErrno(temp);
    if (::rename(temp.c_str(), path.c_str()) != 0) ThrowErrno(path.string());
  } catch (...) {
    ::unlink(temp.c_str());
    throw;
  }
  // The rename itself is made durable through the folder.
  Fd dir{::open(path.has_parent_path() ? path.parent_path().c_str() : ".",
                O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  // The folder's open and sync results are not checked: the new contents are already in place
  // under the name.
  if (dir.fd >= 0) ::fsync(dir.fd);
}

ExclusiveFileLock::ExclusiveFileLock(const std::string& path) {
  std::string lockPath = path + ".lock";
  CreateParentFolder(lockPath);
  // The lock file is created if missing and left in place afterwards; only the flock on it
  // matters.
  fd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd_ < 0) ThrowErrno(lockPath);
  // Blocks until no other open file description holds the lock; EINTR retries, and any other error
  // closes the file while keeping errno for the exception.
  while (::flock(fd_, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    int saved = errno;
    ::close(fd_);
    errno = saved;
    ThrowErrno(lockPath);
  }
}

ExclusiveFileLock::~ExclusiveFileLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace upfold
