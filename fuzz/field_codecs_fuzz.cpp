// The field codecs of the data files: packed decimals, six-digit file dates and fixed-width
// text. The first byte picks the codec and its parameters, the rest is the field.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "data/FileDate.h"
#include "data/FixedText.h"
#include "data/PackedDecimal.h"

using namespace upfold;

namespace {

void Packed(std::string_view field, int decimals) {
  for (PackedSign sign : {PackedSign::NegativeUnlessF, PackedSign::NegativeOnlyD}) {
    const auto unscaled = DecodePackedUnscaled(field, sign);
    const auto value = DecodePacked(field, decimals, sign);
    FUZZ_CHECK(unscaled.has_value() == value.has_value());
    if (!unscaled) continue;
    // What was read writes back to a field that reads the same.
    const auto bytes = EncodePacked(*unscaled, static_cast<int>(field.size()));
    FUZZ_CHECK(bytes && bytes->size() == field.size());
    FUZZ_CHECK(DecodePackedUnscaled(*bytes, sign) == unscaled);
    // Through a double only 15 significant digits are kept, so this one is only run.
    (void)EncodePacked(*value, static_cast<int>(field.size()), decimals);
  }
  if (const auto text = PackedAmountText(field, '.')) FUZZ_CHECK(text->size() >= 4);
}

void Date(std::string_view field) {
  if (const auto date = DecodeFileDate(field)) {
    FUZZ_CHECK(EncodeFileDate(*date) == std::string(field));
  }
  const auto style = DisplayDateStyle::FromShortDateFormat(field);
  FUZZ_CHECK(style.order == 'D' || style.order == 'M' || style.order == 'Y');
  for (bool four : {false, true}) {
    (void)FileDateDisplayText(field, {style.order, four}, "/");
    (void)FileDateDisplayText(field, {'M', four}, field);
  }
}

void Fixed(std::string_view field, std::size_t width) {
  FUZZ_CHECK(LeftFit(field, width).size() == width);
  FUZZ_CHECK(RightFit(field, width).size() == width);
  FUZZ_CHECK(LeftJust(field, width).size() == std::max(width, field.size()));
  FUZZ_CHECK(RightJust(field, width).size() == std::max(width, field.size()));
  const std::string trimmed = Trim(field);
  FUZZ_CHECK(Trim(trimmed) == trimmed);
  FUZZ_CHECK(TrimLeft(TrimRight(field)) == trimmed);
  FUZZ_CHECK(Trim(LeftJust(trimmed, width)) == trimmed);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t pick = data[0];
  const std::string_view field(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (pick % 3) {
    case 0:
      Packed(field, pick / 3 % 8);
      break;
    case 1:
      Date(field);
      break;
    default:
      Fixed(field, pick / 3);
      break;
  }
  return 0;
}
