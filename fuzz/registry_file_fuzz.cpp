// The registry file reader: any bytes either parse or give RegistryError; what parses writes
// back to a text that parses to the same keys and values.

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "platform/RegDocument.h"
#include "platform/RegValueData.h"

using namespace upfold;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  RegDocument doc;
  try {
    doc = RegDocument::Parse(bytes, "fuzz.reg");
  } catch (const RegistryError&) {
    return 0;
  }
  for (const RegKey& key : doc.keys) {
    (void)doc.SubKeyNames(key.hive, key.path);
    for (const RegEntry& entry : key.entries) {
      if (entry.comment) continue;
      (void)regdata::TextOf(entry.text);
      FUZZ_CHECK(doc.FindValue(key.hive, key.path, entry.name) != nullptr);
    }
  }
  const std::string text = doc.Serialize();
  RegDocument again;
  try {
    again = RegDocument::Parse(text, "fuzz.reg");
  } catch (const RegistryError&) {
    FUZZ_CHECK(!"a written registry file reads back");
  }
  FUZZ_CHECK(again.Serialize() == text);
  return 0;
}
