#pragma once
// The calls of HostIo on the plain files of database drives, for the program's own files that
// are written in place or under a lock (the run journal's slot file, the import lock's
// OwnerLock): the paths it takes are DOS paths on a database drive, each file a row of the
// drive's files table (platform/DatabaseCatalogue.h).
//
// A write is one statement, durable once it returns, and never torn. Range locks are advisory
// locks of a session of the open file's own, so that two opens conflict even within one
// process (as open file description locks do) and the server lets go of them when the
// connection ends, however the process ends. Other calls (streams) fail with ENOTSUP.

#include <memory>
#include <string>
#include <vector>

#include "platform/DosFs.h"
#include "platform/HostIo.h"

namespace upfold {

class DatabaseFileIo final : public HostIo {
 public:
  // fs must outlive this object.
  explicit DatabaseFileIo(const DosFs& fs);
  ~DatabaseFileIo() override;

  // flags: O_CREAT makes an empty file (its folder must exist); O_TRUNC empties it.
  int Open(const std::string& dosPath, int flags, int mode = 0) override;
  long long ReadAt(int fd, void* data, std::size_t size, long long offset) override;
  long long WriteAt(int fd, const void* data, std::size_t size, long long offset) override;
  int Truncate(int fd, long long size) override;
  int Close(int fd) override;
  std::FILE* OpenStream(const std::string& dosPath, const char* mode) override;
  int LockRange(int fd, short type, long long start, long long length, bool wait) override;
  // The file's drive and number, which a rename keeps and a new file does not reuse.
  std::string FileIdentity(const std::string& dosPath) override;

 private:
  struct OpenFile;
  OpenFile* Find(int fd);

  const DosFs& fs_;
  std::vector<std::unique_ptr<OpenFile>> open_;  // by fd; null when closed
};

}  // namespace upfold
