#pragma once
// A lock that one holder at a time keeps for as long as it likes, on a file in which the
// holder leaves a note saying who it is, for whoever it turns away. The kernel lets go of the
// lock when the holder's process ends in any way, so a killed holder never leaves a stale
// lock behind; its note stays in the file but is only read while somebody holds the lock.
//
// Open file description locks (fcntl F_OFD_SETLK): two OwnerLocks conflict even within one
// process. Byte 0 of the file is the lock itself; byte 1 is held while the note is written
// or read, so that nobody reads a note half written.

#include <string>

#include "platform/HostIo.h"

namespace upfold {

class OwnerLock {
 public:
  enum class Outcome {
    Taken,  // the note is in the file
    Busy,   // somebody else holds the lock: Holder() is their note
    Failed  // the file could not be made, opened, locked or written: Error() is errno
  };

  // io must outlive this object.
  explicit OwnerLock(HostIo& io = SystemHostIo()) : io_(io) {}
  ~OwnerLock();  // lets go
  OwnerLock(const OwnerLock&) = delete;
  OwnerLock& operator=(const OwnerLock&) = delete;

  // Tries once, without waiting for the holder. The file is made when missing (its folder
  // must exist). Taking a lock this object already holds does nothing and reports Taken.
  Outcome TryTake(const std::string& hostPath, const std::string& note);
  bool Held() const { return fd_ >= 0; }
  void Release();

  const std::string& Holder() const { return holder_; }
  int Error() const { return error_; }

 private:
  Outcome Fail(int fd);

  HostIo& io_;
  int fd_ = -1;
  std::string holder_;
  int error_ = 0;
};

}  // namespace upfold
