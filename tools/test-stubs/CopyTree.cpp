// Lays out a folder again on another drive, as a test moves an office onto a database drive:
//   upfold-stub-copy-tree FROM TO
// copies every file and folder under the DOS folder FROM into the DOS folder TO (made, with the
// folders on the way, when missing) through DosFs, with the registry of MARROWFIELD_REGISTRY: data
// files by the record manager, plain files as bytes, each checked to open or read back. Lists what
// it copied on standard output. Exit status 1 when something could not be copied, 2 for a usage
// error.

#include <cstdio>
#include <string>

#include "platform/DosFs.h"
#include "platform/Registry.h"
#include "recman/DataFile.h"

namespace {

using namespace upfold;

bool CopyTree(const DosFs& fs, const std::string& from, const std::string& to) {
  // The folders on the way first.
  for (std::size_t cut = to.find('\\', 3); cut != std::string::npos; cut = to.find('\\', cut + 1))
    if (!fs.DirectoryExists(to.substr(0, cut)))
      static_cast<void>(fs.CreateDirectory(to.substr(0, cut)));
  if (!fs.DirectoryExists(to)) {
    if (const FsResult made = fs.CreateDirectory(to); !made) {
      std::fprintf(stderr, "%s: %s\n", to.c_str(), made.message.c_str());
      return false;
    }
  }
  bool ok = true;
  for (const DirEntry& e : fs.List(from + "\\*.*")) {
    const std::string source = from + "\\" + e.name, target = to + "\\" + e.name;
    if (e.isDirectory) {
      ok = CopyTree(fs, source, target) && ok;
      continue;
    }
    if (const FsResult copied = fs.CopyFile(source, target, true); !copied) {
      std::fprintf(stderr, "%s: %s\n", source.c_str(), copied.message.c_str());
      ok = false;
      continue;
    }
    // A data file opens where it went; a plain file reads back.
    DataFile file;
    const std::optional<std::string> locator = fs.ToDataFile(target);
    std::string bytes;
    const bool data = locator && file.Open(*locator, OpenMode::ReadOnly) == RmStatus::Success;
    if (!data && !fs.ReadFile(target, bytes)) {
      std::fprintf(stderr, "%s: cannot be read back\n", target.c_str());
      ok = false;
      continue;
    }
    std::printf("%s %s\n", data ? "data" : "plain", target.c_str());
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: upfold-stub-copy-tree FROM TO\n");
    return 2;
  }
  const Registry registry(Registry::DefaultPath());
  const DosFs fs(&registry);
  return CopyTree(fs, argv[1], argv[2]) ? 0 : 1;
}
