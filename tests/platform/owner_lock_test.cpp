// The lock one holder keeps for as long as it runs: anybody else, in this process or another,
// is turned away with the holder's note, and a killed holder leaves the lock free.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/OwnerLock.h"
#include "support/TempDir.h"

namespace upfold {
namespace {

using test::TempDir;

TEST(OwnerLockTest, AnotherHandleIsTurnedAwayWithTheHoldersNote) {
  TempDir dir;
  const std::string path = dir / "import.lock";
  OwnerLock first, second;
  ASSERT_EQ(first.TryTake(path, "the first, a longer note\n"), OwnerLock::Outcome::Taken);
  EXPECT_TRUE(first.Held());
  EXPECT_EQ(first.TryTake(path, "again"), OwnerLock::Outcome::Taken);  // held already

  EXPECT_EQ(second.TryTake(path, "second\n"), OwnerLock::Outcome::Busy);
  EXPECT_EQ(second.Holder(), "the first, a longer note\n");
  EXPECT_FALSE(second.Held());

  first.Release();
  ASSERT_EQ(second.TryTake(path, "second\n"), OwnerLock::Outcome::Taken);
  OwnerLock third;
  EXPECT_EQ(third.TryTake(path, "third\n"), OwnerLock::Outcome::Busy);
  EXPECT_EQ(third.Holder(), "second\n");  // nothing of the longer note is left
}

TEST(OwnerLockTest, HeldWhileItsProcessRunsAndFreeOnceItIsKilled) {
  TempDir dir;
  const std::string path = dir / "import.lock";
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    OwnerLock lock;
    const char answer = lock.TryTake(path, "child\n") == OwnerLock::Outcome::Taken ? 'L' : 'x';
    if (::write(ready[1], &answer, 1) != 1) ::_exit(1);
    for (;;) ::pause();  // holds the lock until it is killed
  }
  ::close(ready[1]);
  char answer = 0;
  ASSERT_EQ(::read(ready[0], &answer, 1), 1);
  ::close(ready[0]);
  ASSERT_EQ(answer, 'L');

  OwnerLock mine;
  EXPECT_EQ(mine.TryTake(path, "parent\n"), OwnerLock::Outcome::Busy);
  EXPECT_EQ(mine.Holder(), "child\n");

  ASSERT_EQ(::kill(child, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_EQ(mine.TryTake(path, "parent\n"), OwnerLock::Outcome::Taken);
}

// Fails one call of the lock's way: the file's opening or the writing of the note.
class FailingIo final : public HostIo {
 public:
  int Open(const std::string& hostPath, int flags, int mode) override {
    if (failOpen) {
      errno = EACCES;
      return -1;
    }
    return HostIo::Open(hostPath, flags, mode);
  }
  long long WriteAt(int fd, const void* data, std::size_t size, long long offset) override {
    if (failWrite) {
      errno = ENOSPC;
      return -1;
    }
    return HostIo::WriteAt(fd, data, size, offset);
  }
  bool failOpen = false;
  bool failWrite = false;
};

TEST(OwnerLockTest, AFileThatCannotBeUsedIsAFailureThatHoldsNothing) {
  TempDir dir;
  const std::string path = dir / "import.lock";
  struct Case {
    const char* what;
    std::string path;
    bool failOpen, failWrite;
    int error;
  } cases[] = {
      {"no folder", dir / "gone/import.lock", false, false, ENOENT},
      {"refused", path, true, false, EACCES},
      {"disk full", path, false, true, ENOSPC},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FailingIo io;
    io.failOpen = c.failOpen;
    io.failWrite = c.failWrite;
    OwnerLock lock(io);
    EXPECT_EQ(lock.TryTake(c.path, "note\n"), OwnerLock::Outcome::Failed);
    EXPECT_EQ(lock.Error(), c.error);
    EXPECT_FALSE(lock.Held());
    OwnerLock other;  // nothing stays locked
    if (c.error != ENOENT) {
      EXPECT_EQ(other.TryTake(path, "other\n"), OwnerLock::Outcome::Taken);
    }
  }
}

}  // namespace
}  // namespace upfold
