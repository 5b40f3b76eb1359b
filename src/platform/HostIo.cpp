/*
 * Default HostIo methods, each a direct call to its POSIX or C library namesake with the result
 * passed back unchanged, so a test fake overrides only the calls it means to fail. SystemHostIo
 * hands every caller one shared instance.
 */
#include "platform/HostIo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace upfold {

int HostIo::Open(const std::string& hostPath, int flags, int mode) {
  return ::open(hostPath.c_str(), flags, mode);
}

long long HostIo::ReadAt(int fd, void* data, std::size_t size, long long offset) {
  return ::pread(fd, data, size, static_cast<off_t>(offset));
}

long long HostIo::WriteAt(int fd, const void* data, std::size_t size, long long offset) {
  return ::pwrite(fd, data, size, static_cast<off_t>(offset));
}

int HostIo::Truncate(int fd, long long size) {
  return ::ftruncate(fd, static_cast<off_t>(size));
}

int HostIo::Close(int fd) {
  return ::close(fd);
}

std::FILE* HostIo::OpenStream(const std::string& hostPath, const char* mode) {
  return std::fopen(hostPath.c_str(), mode);
}

int HostIo::LockRange(int fd, short type, long long start, long long length, bool wait) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = static_cast<off_t>(start);
  lock.l_len = static_cast<off_t>(length);
  // F_OFD_ locks belong to the open file description, so two separate opens of one file in this
  // process conflict with each other.
  return ::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock);
}

std::string HostIo::FileIdentity(const std::string& hostPath) {
  struct statx info {};
  if (::statx(AT_FDCWD, hostPath.c_str(), 0, STATX_INO | STATX_BTIME, &info) != 0) return {};
  std::string id = std::to_string(info.stx_dev_major) + ":" + std::to_string(info.stx_dev_minor) +
                   ":" + std::to_string(static_cast<unsigned long long>(info.stx_ino));
  // Birth time is appended only when statx reports it in stx_mask; otherwise the identity is
  // device major, minor and inode alone, as in "8:1:1234".
  if ((info.stx_mask & STATX_BTIME) != 0)
    id += ":" + std::to_string(static_cast<long long>(info.stx_btime.tv_sec)) + "." +
          std::to_string(info.stx_btime.tv_nsec);
  return id;
}

std::optional<std::string> HostIo::Environment(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

HostIo& SystemHostIo() {
  static HostIo io;
  return io;
}

}  // namespace upfold
