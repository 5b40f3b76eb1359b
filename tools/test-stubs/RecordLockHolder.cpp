// Stands in for another suite program that keeps a record locked while it changes it:
//   upfold-stub-record-lock FILE KEYNUMBER KEYTEXT
// opens the data file (a host path, or a DOS path resolved through the registry of
// MARROWFIELD_REGISTRY, database drives included), locks the record whose key KEYNUMBER equals
// KEYTEXT (the key's bytes as they stand in the record), writes "locked" on standard output and
// holds the lock until standard input ends. Exit status 1 when the record cannot be locked, 2
// for a usage error.

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/DosFs.h"
#include "platform/Registry.h"
#include "recman/DataFile.h"

int main(int argc, char** argv) {
  using namespace upfold;
  if (argc != 4) {
    std::fprintf(stderr, "usage: upfold-stub-record-lock FILE KEYNUMBER KEYTEXT\n");
    return 2;
  }
  std::string where = argv[1];
  if (where.size() > 2 && std::isalpha(static_cast<unsigned char>(where[0])) && where[1] == ':') {
    const Registry registry(Registry::DefaultPath());
    const DosFs fs(&registry);
    const std::optional<std::string> locator = fs.ToDataFile(where);
    if (!locator) {
      std::fprintf(stderr, "%s: not a file of a known drive\n", argv[1]);
      return 1;
    }
    where = *locator;
  }
  DataFile file;
  if (file.Open(where) != RmStatus::Success) return 1;
  std::string key = argv[3], record;
  if (file.Get(GetOp::Equal, std::atoi(argv[2]), key, record, RecordLock::Single) !=
      RmStatus::Success)
    return 1;
  std::printf("locked\n");
  std::fflush(stdout);
  char c;
  while (read(STDIN_FILENO, &c, 1) > 0) {
  }
  return 0;
}
