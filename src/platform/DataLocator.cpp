/*
 * Tells database locators from host paths by their URI scheme, and joins or splits a locator at
 * its bar.
 */
#include "platform/DataLocator.h"

#include <cctype>

namespace upfold {

namespace {

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

}  // namespace

bool IsConnectionUri(std::string_view text) {
  return StartsWithIgnoringCase(text, "postgresql://") ||
         StartsWithIgnoringCase(text, "postgres://");
}

std::string FormatLocator(const DatabaseLocator& locator) {
  return locator.uri + "|" + locator.path;
}

std::optional<DatabaseLocator> ParseDatabaseLocator(std::string_view locator) {
  if (!IsConnectionUri(locator)) return std::nullopt;
  const std::size_t bar = locator.rfind('|');
  if (bar == std::string_view::npos) return std::nullopt;
  return DatabaseLocator{std::string(locator.substr(0, bar)), std::string(locator.substr(bar + 1))};
}

}  // namespace upfold
