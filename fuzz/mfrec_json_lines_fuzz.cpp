// mfrec's JSON lines: each line is read as `mfrec load` reads it and becomes a record of the
// layout the first byte picks; every record built, and the line's own bytes taken as a
// damaged record, dump back to JSON.

#include <cstddef>
#include <cstdint>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "JsonRecord.h"
#include "data/Layout.h"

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
    (void)mfrec::RecordToJson(layout, garbage, problems)
        .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);

    nlohmann::json object;
    try {
      object = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error&) {
      continue;
    }
    std::string record;
    mfrec::JsonRecordError error;
    if (!mfrec::RecordFromJson(layout, object, record, error)) continue;
    FUZZ_CHECK(record.size() == static_cast<std::size_t>(layout.recordLength));
    problems.clear();
    (void)mfrec::RecordToJson(layout, record, problems)
        .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }
  return 0;
}
