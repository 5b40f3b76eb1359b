// Preloaded into a program under test (LD_PRELOAD) to fail its writes as a full disk or a
// failing device would. Driven by environment variables:
//   UPFOLD_FAULT_PATH         writes to files whose host path contains this text fail, and
//                             so do renames of such files and opening them as streams for
//                             writing;
//   UPFOLD_FAULT_ERRNO        the error they fail with (default ENOSPC);
//   UPFOLD_FAULT_WHEN_EXISTS  the writes fail only once this host file exists (and from
//                             then on, for the rest of the program's life);
//   UPFOLD_FAULT_SKIP         this many matching writes succeed first;
//   UPFOLD_FAULT_KILL         when set, the write that would fail kills the program instead
//                             (SIGKILL), to stop it at an exact point of a commit.
// Without UPFOLD_FAULT_PATH every write goes through.

#include <dlfcn.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool armed = false;
long skipped = 0;

const char* Env(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? v : nullptr;
}

// Whether a write to the file at target is to fail (errno set when it is).
bool FailsAt(const char* target) {
  const char* path = Env("UPFOLD_FAULT_PATH");
  if (!path || !target || !std::strstr(target, path)) return false;
  if (!armed) {
    struct stat st;
    const char* when = Env("UPFOLD_FAULT_WHEN_EXISTS");
    if (when && stat(when, &st) != 0) return false;
    armed = true;
  }
  const char* skip = Env("UPFOLD_FAULT_SKIP");
  if (skip && skipped < std::atol(skip)) {
    ++skipped;
    return false;
  }
  if (Env("UPFOLD_FAULT_KILL")) raise(SIGKILL);
  const char* code = Env("UPFOLD_FAULT_ERRNO");
  errno = code ? std::atoi(code) : ENOSPC;
  return true;
}

bool Fails(int fd) {
  char link[64], target[PATH_MAX + 1];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, target, PATH_MAX);
  if (n <= 0) return false;
  target[n] = '\0';
  return FailsAt(target);
}

bool Writes(const char* mode) {
  return std::strpbrk(mode, "wa+") != nullptr;
}

template <typename F>
F Next(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

ssize_t write(int fd, const void* data, size_t size) {
  static auto real = Next<ssize_t (*)(int, const void*, size_t)>("write");
  return Fails(fd) ? -1 : real(fd, data, size);
}

ssize_t pwrite(int fd, const void* data, size_t size, off_t offset) {
  static auto real = Next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
  return Fails(fd) ? -1 : real(fd, data, size, offset);
}

ssize_t pwrite64(int fd, const void* data, size_t size, off64_t offset) {
  static auto real = Next<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
  return Fails(fd) ? -1 : real(fd, data, size, offset);
}

ssize_t writev(int fd, const struct iovec* iov, int count) {
  static auto real = Next<ssize_t (*)(int, const struct iovec*, int)>("writev");
  return Fails(fd) ? -1 : real(fd, iov, count);
}

int rename(const char* from, const char* to) {
  static auto real = Next<int (*)(const char*, const char*)>("rename");
  return FailsAt(from) ? -1 : real(from, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
  static auto real = Next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
  return FailsAt(from) ? -1 : real(fromDir, from, toDir, to, flags);
}

FILE* fopen(const char* path, const char* mode) {
  static auto real = Next<FILE* (*)(const char*, const char*)>("fopen");
  return Writes(mode) && FailsAt(path) ? nullptr : real(path, mode);
}

FILE* fopen64(const char* path, const char* mode) {
  static auto real = Next<FILE* (*)(const char*, const char*)>("fopen64");
  return Writes(mode) && FailsAt(path) ? nullptr : real(path, mode);
}

}  // extern "C"
