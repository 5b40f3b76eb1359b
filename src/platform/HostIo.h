#pragma once
// The operating-system calls that the program's own files need beside DosFs (the run
// journal's slot file and file identities, print files, the environment), behind one seam so
// that a test can make any of them fail. Each call behaves as its POSIX namesake: -1 (or
// nullptr, nullopt) with errno set when it fails. A fake overrides only what it fails.

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>

namespace upfold {

class HostIo {
 public:
  virtual ~HostIo() = default;

  virtual int Open(const std::string& hostPath, int flags, int mode = 0);            // open
  virtual long long ReadAt(int fd, void* data, std::size_t size, long long offset);  // pread
  virtual long long WriteAt(int fd, const void* data, std::size_t size,
                            long long offset);                                   // pwrite
  virtual int Truncate(int fd, long long size);                                  // ftruncate
  virtual int Close(int fd);                                                     // close
  virtual std::FILE* OpenStream(const std::string& hostPath, const char* mode);  // fopen
  // An open file description lock on `length` bytes from `start` (fcntl F_OFD_SETLK, or
  // F_OFD_SETLKW with wait); type is F_WRLCK, F_RDLCK or F_UNLCK.
  virtual int LockRange(int fd, short type, long long start, long long length, bool wait);

  // The file's device and number and, where the file system keeps it, its birth time, as
  // text; empty when the file cannot be examined.
  virtual std::string FileIdentity(const std::string& hostPath);
  // The environment variable; nullopt when it is not set.
  virtual std::optional<std::string> Environment(const std::string& name);
};

// The real calls.
HostIo& SystemHostIo();

}  // namespace upfold
