// The workstation lists (Remids, RmConIds): any bytes read as lines without line ends, the
// lines write back to a file that reads the same, and the grid's order is a strict order.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "admin/WsidListFile.h"
#include "platform/DosFs.h"
#include "platform/Registry.h"
#include "support/DriveMapping.h"
#include "support/TempDir.h"

using namespace upfold;

namespace {

struct Host {
  test::TempDir dir;
  Registry registry{dir / "registry.reg"};
  bool mapped = (test::MapDrive(registry, "C:", dir.Path()), true);  // before DosFs reads it
  DosFs fs{&registry};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Host* host = new Host;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  host->dir.Write("Remids", bytes);

  std::vector<std::string> lines;
  FUZZ_CHECK(ReadWsidList(host->fs, "C:\\Remids", lines));
  for (const std::string& line : lines) FUZZ_CHECK(line.find_first_of("\r\n") == std::string::npos);

  FUZZ_CHECK(WriteWsidList(host->fs, "C:\\RmConIds", lines));
  std::vector<std::string> again;
  FUZZ_CHECK(ReadWsidList(host->fs, "C:\\RmConIds", again));
  FUZZ_CHECK(again == lines);

  for (std::size_t i = 0; i + 1 < lines.size() && i < 16; ++i) {
    const std::string& a = lines[i];
    const std::string& b = lines[i + 1];
    FUZZ_CHECK(!WsidTextLess(a, a));
    FUZZ_CHECK(!(WsidTextLess(a, b) && WsidTextLess(b, a)));
    if (a != b) FUZZ_CHECK(WsidTextLess(a, b) || WsidTextLess(b, a));
  }
  return 0;
}
