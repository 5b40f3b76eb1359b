/*
 * Pads, cuts and trims fixed-width byte texts. The Fit forms cut the text with substr and then pad
 * it through the Just forms, so they give exactly width bytes. The Trim forms scan inward from the
 * ends with IsSpace, and Trim copies the view that TrimmedView finds.
 */
#include "data/FixedText.h"

namespace upfold {

namespace {

// The cast to unsigned char keeps bytes 0x80 and above out of the blanks; a signed char would make
// them negative and so at most 0x20.
bool IsSpace(char c) {
  return static_cast<unsigned char>(c) <= 0x20;
}

}  // namespace

std::string LeftJust(std::string_view text, std::size_t width) {
  std::string out(text);
  if (out.size() < width) out.append(width - out.size(), ' ');
  return out;
}

// "ab" at width 5 gives three blanks and then "ab", which is "   ab".
std::string RightJust(std::string_view text, std::size_t width) {
  std::string out;
  if (text.size() < width) out.assign(width - text.size(), ' ');
  out += text;
  return out;
}

std::string LeftFit(std::string_view text, std::size_t width) {
  // substr clamps a width past the end to the text's size, so a short text is padded and not cut.
  return LeftJust(text.substr(0, width), width);
}

std::string RightFit(std::string_view text, std::size_t width) {
  return RightJust(text.substr(0, width), width);
}

std::string TrimLeft(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  return std::string(text.substr(i));
}

std::string TrimRight(std::string_view text) {
  std::size_t n = text.size();
  while (n > 0 && IsSpace(text[n - 1])) --n;
  return std::string(text.substr(0, n));
}

// The right end is found first, so `from` stops at `to`: an all-blank text gives an empty view.
// The view points into the caller's text and lives only as long as that text.
std::string_view TrimmedView(std::string_view text) {
  std::size_t from = 0, to = text.size();
  while (to > 0 && IsSpace(text[to - 1])) --to;
  while (from < to && IsSpace(text[from])) ++from;
  return text.substr(from, to - from);
}

std::string Trim(std::string_view text) {
  return std::string(TrimmedView(text));
}

}  // namespace upfold
