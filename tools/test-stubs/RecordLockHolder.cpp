// Stands in for another suite program that keeps a record locked while it changes it:
//   upfold-stub-record-lock HOSTFILE KEYNUMBER KEYTEXT
// opens the data file, locks the record whose key KEYNUMBER equals KEYTEXT (the key's bytes
// as they stand in the record), writes "locked" on standard output and holds the lock until
// standard input ends. Exit status 1 when the record cannot be locked, 2 for a usage error.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "recman/DataFile.h"

int main(int argc, char** argv) {
  using namespace upfold;
  if (argc != 4) {
    std::fprintf(stderr, "usage: upfold-stub-record-lock HOSTFILE KEYNUMBER KEYTEXT\n");
    return 2;
  }
  DataFile file;
  if (file.Open(argv[1]) != RmStatus::Success) return 1;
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
