// mfrec's JSON lines: each line becomes a record of the layout the first byte picks, as
// `mfrec load` reads it; every record built, and the line's own bytes taken as a damaged
// record, dump back to well-formed JSON.

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "data/Layout.h"
#include "mfrec/JsonRecord.h"

using namespace upfold;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::span<const Layout> layouts = AllLayouts();
  const Layout& layout = layouts[data[0] % layouts.size()];
  std::istringstream in(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  std::string text;
  while (std::getline(in, text)) {
    std::vector<std::string> problems;
    std::string garbage = text;
    garbage.resize(layout.recordLength, '\0');
    std::string out;
    mfrec::AppendRecordJson(layout, garbage, out, problems);
    FUZZ_CHECK(nlohmann::json::accept(out));

    std::string record;
    mfrec::JsonRecordError error;
    if (!mfrec::RecordFromJson(layout, text, record, error)) {
      FUZZ_CHECK(!error.reason.empty());
      continue;
    }
    FUZZ_CHECK(record.size() == static_cast<std::size_t>(layout.recordLength));
    out.clear();
    problems.clear();
    mfrec::AppendRecordJson(layout, record, out, problems);
    FUZZ_CHECK(nlohmann::json::accept(out));
  }
  return 0;
}
