/*
 * Appends one line to a shared file under an exclusive flock. The file's current bytes are read
 * under the lock and passed to the caller's makeLine. The new line is then written and fsynced
 * before LockedFd's destructor closes the descriptor and lets the lock go. ReadLockedFile takes a
 * shared lock, so it waits out any writer. Every failure is thrown as std::system_error.
 */
#include "platform/LockedAppend.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace upfold {

namespace {

[[noreturn]] void ThrowErrno(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// The descriptor and its lock, let go on every way out.
struct LockedFd {
  int fd = -1;
  ~LockedFd() {
    if (fd >= 0) ::close(fd);  // closing lets go of the flock
  }
};

void Lock(int fd, int how, const std::string& path) {
  // A blocking flock interrupted by a signal is retried.
  while (::flock(fd, how) != 0)
    if (errno != EINTR) ThrowErrno(path);
}

std::string ReadAll(int fd, const std::string& path) {
  std::string bytes;
  char buffer[65536];
  off_t at = 0;
  while (true) {
    // pread reads from an explicit offset, so the descriptor's own position does not matter.
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ThrowErrno(path);
    if (n == 0) return bytes;
    bytes.append(buffer, static_cast<std::size_t>(n));
    at += n;
  }
}

void WriteAll(int fd, const std::string& bytes, const std::string& path) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ThrowErrno(path);
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

void AppendLineLocked(const std::string& path,
                      const std::function<std::string(const std::string& current)>& makeLine) {
  const std::filesystem::path file = path;
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  if (ec) throw std::system_error(ec, file.parent_path().string());
  LockedFd out{::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0666)};
  if (out.fd < 0) ThrowErrno(path);
  Lock(out.fd, LOCK_EX, path);
  const std::string current = ReadAll(out.fd, path);
  std::string line = makeLine(current);
  // With current "1 a\n2 b" and makeLine returning "3 c", this writes "\n3 c\n".
  if (!current.empty() && current.back() != '\n') line.insert(0, "\n");
  line += '\n';
  WriteAll(out.fd, line, path);
  if (::fsync(out.fd) != 0) ThrowErrno(path);
}

std::string ReadLockedFile(const std::string& path) {
  LockedFd in{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (in.fd < 0) {
    // A missing file reads as empty, and no lock is taken.
    if (errno == ENOENT) return {};
    ThrowErrno(path);
  }
  Lock(in.fd, LOCK_SH, path);
  return ReadAll(in.fd, path);
}

}  // namespace upfold
