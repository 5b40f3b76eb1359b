/*
 * Turns the reason mask in a reject record's Unassigned2 into the text of the reasons panel,
 * naming bits from the highest down.
 */
#include "viewers/RejectReasons.h"

#include <array>
#include <charconv>

#include "data/FixedText.h"

namespace upfold {

namespace {

constexpr std::array<const char*, 13> kBitNames = {
    "case",           "Case closed", "pymt to Dummy case", "type", "emp", "date",
    "Group required", "group",       "hrs/units",          "rate", "$",   "hrs or amt",
    "Case frozen"};

}  // namespace

std::string RejectReasonsText(const std::string& unassigned2) {
  // Takes characters 4 to 7 after the "+++"; three characters or fewer, or blank digits, give no
  // text.
  const std::string digits = Trim(unassigned2.size() > 3 ? unassigned2.substr(3, 4) : "");
  if (digits.empty()) return {};
  unsigned mask = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), mask);
  // Anything from_chars cannot read to the end, such as "12a", is shown as unreadable.
  if (ec != std::errc() || end != digits.data() + digits.size())
    return "Error: unreadable reasons '" + digits + "'";

  std::string text;
  const auto add = [&text](const std::string& name) {
    text += (text.empty() ? "Error: " : ",") + name;
  };
  // Each bit tested on its own: taking the values off one by one would turn 8192 into
  // every reason there is.
  if (const unsigned unknown = mask & ~((1u << kBitNames.size()) - 1); unknown != 0)
    add("unknown " + std::to_string(unknown));
  // e.g. 8200 gives "Error: unknown 8192", then bit 3 adds ",type".
  for (int bit = static_cast<int>(kBitNames.size()) - 1; bit >= 0; --bit)
    if (mask & (1u << bit)) add(kBitNames[static_cast<std::size_t>(bit)]);
  return text;
}

}  // namespace upfold
