// The office's import lock: the line that names its holder, the message that turns a second
// import away, and a lock file that cannot be used.

#include <gtest/gtest.h>

#include <cerrno>

#include "ImportCommandFixture.h"
#include "import/ImportLock.h"

namespace upfold::test {
namespace {
using namespace command;

TEST(ImportLockLine, NamesTheHolderAndTheMessageSaysWhoAndSinceWhen) {
  ImportLockHolder holder{"23", "2026-12-13 09:05:12", 4242, "ws23", "ann"};
  const std::string line = ImportLockLine(holder);
  EXPECT_EQ(line,
            "{\"workstation\":\"23\",\"started\":\"2026-12-13 09:05:12\",\"pid\":4242,"
            "\"machine\":\"ws23\",\"login\":\"ann\"}\n");
  struct Case {
    const char* what;
    std::string line;
    std::string message;
  } cases[] = {
      {"a holder", line,
       "An import is already running on this office (workstation 23, since 09:05)."},
      {"a workstation of one character", ImportLockLine({"7 ", "2026-12-13 17:45:00", 1, "", ""}),
       "An import is already running on this office (workstation 7, since 17:45)."},
      {"no start time", "{\"workstation\":\"01\"}",
       "An import is already running on this office (workstation 01, since ?)."},
      {"an empty file", "", "An import is already running on this office."},
      {"not a holder", "garbage\n", "An import is already running on this office."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ImportRunningMessage(ParseImportLockLine(c.line)), c.message);
  }
}

// The lock file's opening fails.
class RefusingIo final : public HostIo {
 public:
  int Open(const std::string&, int, int) override {
    errno = EACCES;
    return -1;
  }
};

using ImportLockTest = CommandFixture;

TEST_F(ImportLockTest, AFileThatCannotBeUsedStopsTheImport) {
  RefusingIo io;
  ImportLock lock(ctx, io);
  ui.ExpectShow(MessageKind::Error,
                "Unable to make sure that no other import is running on this office: the file "
                "C:\\MFW\\DATA\\Upfold\\import.lock cannot be used.\r\rPermission denied" +
                    kContact);
  EXPECT_FALSE(lock.Take());
  EXPECT_FALSE(lock.Held());
  // A lock that can be taken is let go again by Probe.
  ImportLock usable(ctx);
  EXPECT_TRUE(usable.Probe());
  EXPECT_FALSE(usable.Held());
  EXPECT_TRUE(usable.Take());
  EXPECT_TRUE(usable.Probe());  // held by this very object: nothing stands in its way
}

}  // namespace
}  // namespace upfold::test
