// The text encodings: every conversion takes any bytes, UTF-8 out is well formed, and the
// conversions that can be undone give back what went in.

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "platform/TextEncoding.h"

using namespace upfold;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  const std::string utf8 = Cp1252ToUtf8(bytes);
  FUZZ_CHECK(IsValidUtf8(utf8));
  FUZZ_CHECK(FitsCp1252(utf8));

  const std::string cp = Utf8ToCp1252(bytes);
  std::size_t bad = 0;
  if (IsValidUtf8(bytes, &bad)) {
    if (FitsCp1252(bytes)) FUZZ_CHECK(Cp1252ToUtf8(cp) == bytes);
  } else {
    FUZZ_CHECK(bad < bytes.size());
  }

  std::size_t badUnit = 0;
  if (auto fromUtf16 = Utf16LeToUtf8(bytes, &badUnit)) {
    FUZZ_CHECK(IsValidUtf8(*fromUtf16));
    FUZZ_CHECK(Utf8ToUtf16Le(*fromUtf16) == bytes);
  } else {
    FUZZ_CHECK(bytes.size() % 2 == 1 || badUnit < bytes.size() / 2);
  }
  if (IsValidUtf8(bytes)) {
    auto back = Utf16LeToUtf8(Utf8ToUtf16Le(bytes));
    FUZZ_CHECK(back && *back == bytes);
  }

  const std::string upper = Cp1252Upper(bytes);
  FUZZ_CHECK(upper.size() == bytes.size());
  FUZZ_CHECK(Cp1252Upper(upper) == upper);
  const std::string ascii = UpperAscii(bytes);
  FUZZ_CHECK(EqualsIgnoreAsciiCase(ascii, bytes));
  return 0;
}
