/*
 * Checks, reads and builds the data part of a value line in the .reg text format: quoted strings,
 * dword values and hex lists with an optional type. Quote and ReadQuoted escape only the backslash
 * and the quote, so each one undoes the other. HexPrefixLength and HexBytes do the shared parsing
 * behind CheckData, ContinuesOnNextLine and TextOf. TextData writes text that has line breaks as a
 * hex(1) list of UTF-16LE bytes, so that each value stays on one logical line, joined by
 * backslash-newline continuations.
 */
#include "platform/RegValueData.h"

#include <cctype>
#include <vector>

#include "platform/TextEncoding.h"

namespace upfold::regdata {

namespace {

bool IsHex(char c) {
  return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

bool StartsWithNoCase(const std::string& s, const std::string& prefix) {
  return s.size() >= prefix.size() && EqualsIgnoreAsciiCase(s.substr(0, prefix.size()), prefix);
}

// Length of the type prefix of hex data ("hex:" or "hex(7):"), 0 when there is none.
std::size_t HexPrefixLength(const std::string& data) {
  if (StartsWithNoCase(data, "hex:")) return 4;
  if (!StartsWithNoCase(data, "hex(")) return 0;
  std::size_t i = 4;
  while (i < data.size() && IsHex(data[i]) && i < 12) ++i;
  if (i == 4 || data.compare(i, 2, "):") != 0) return 0;
  return i + 2;
}

// The bytes of a hex list ("1f,00,\<LF>  2a"); nullopt when it is malformed.
std::optional<std::vector<unsigned char>> HexBytes(const std::string& list) {
  std::string joined;  // continuation breaks removed
  for (std::size_t i = 0; i < list.size(); ++i) {
    // A backslash directly before a newline is dropped together with it, so "1f,\<LF>  2a" becomes
    // "1f,  2a"; the blanks around each item are trimmed further down.
    if (list[i] == '\\' && i + 1 < list.size() && list[i + 1] == '\n')
      ++i;
    else
      joined += list[i];
  }
  std::vector<unsigned char> bytes;
  // A list that is empty or only blanks, as in "hex:", is valid and holds zero bytes.
  if (joined.find_first_not_of(" \t") == std::string::npos) return bytes;
  std::size_t start = 0;
  while (true) {
    std::size_t comma = joined.find(',', start);
    std::string item = joined.substr(start, comma == std::string::npos ? comma : comma - start);
    std::size_t first = item.find_first_not_of(" \t");
    std::size_t last = item.find_last_not_of(" \t");
    // Rejects an item made only of blanks (from ",," or a trailing comma) and any item wider than
    // two characters, which includes "1 f" with an inner blank.
    if (first == std::string::npos || last - first > 1) return std::nullopt;
    for (std::size_t k = first; k <= last; ++k)
      if (!IsHex(item[k])) return std::nullopt;
    bytes.push_back(
        static_cast<unsigned char>(std::stoi(item.substr(first, last - first + 1), nullptr, 16)));
    if (comma == std::string::npos) return bytes;
    start = comma + 1;
  }
}

}  // namespace

std::string Quote(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    // Only the backslash and the quote are escaped; every other byte, line breaks included, is
    // copied unchanged.
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + '"';
}

std::optional<std::string> ReadQuoted(const std::string& line, std::size_t& pos) {
  std::string out;
  for (std::size_t i = pos + 1; i < line.size(); ++i) {
    char c = line[i];
    if (c == '"') {
      pos = i + 1;
      return out;
    }
    if (c == '\\' && i + 1 < line.size() && (line[i + 1] == '\\' || line[i + 1] == '"'))
      c = line[++i];
    out += c;
  }
  return std::nullopt;
}

std::string CheckData(const std::string& data) {
  if (data.empty()) return "the value has no data";
  if (data[0] == '"') {
    std::size_t pos = 0;
    if (!ReadQuoted(data, pos)) return "unterminated string";
    // For example, "\"a\" x" leaves pos at 3, which is short of the size 5, so the text is
    // reported.
    return pos == data.size() ? "" : "unexpected text after the string";
  }
  if (data[0] == '-') return "value deletion entries are not supported";
  if (StartsWithNoCase(data, "dword:")) {
    std::string digits = data.substr(6);
    // The prefix is matched without regard to case, so "DWORD:1f" is accepted as well.
    if (digits.empty() || digits.size() > 8) return "a dword needs 1 to 8 hex digits";
    for (char c : digits)
      if (!IsHex(c)) return "a dword needs 1 to 8 hex digits";
    return "";
  }
  if (std::size_t prefix = HexPrefixLength(data)) {
    // A trailing backslash means a continuation that was never joined to a following line.
    if (data.back() == '\\') return "the hex data continues past the end of the file";
    return HexBytes(data.substr(prefix)) ? "" : "malformed hex data";
  }
  return "unrecognised value data";
}

bool ContinuesOnNextLine(const std::string& line) {
  return HexPrefixLength(line) != 0 && !line.empty() && line.back() == '\\';
}

std::optional<std::string> TextOf(const std::string& data) {
  if (!data.empty() && data[0] == '"') {
    std::size_t pos = 0;
    return ReadQuoted(data, pos);
  }
  // Both accepted prefixes are 7 characters long; other hex types, and plain "hex:", are not
  // treated as text.
  if (!StartsWithNoCase(data, "hex(1):") && !StartsWithNoCase(data, "hex(2):")) return std::nullopt;
  auto bytes = HexBytes(data.substr(7));
  if (!bytes) return std::nullopt;
  std::string utf16;
  // A trailing odd byte is ignored, and the first 0000 unit ends the text.
  for (std::size_t i = 0; i + 1 < bytes->size(); i += 2) {
    if ((*bytes)[i] == 0 && (*bytes)[i + 1] == 0) break;  // the terminating null
    utf16 += static_cast<char>((*bytes)[i]);
    utf16 += static_cast<char>((*bytes)[i + 1]);
  }
  return Utf16LeToUtf8(utf16);
}

std::string TextData(const std::string& text) {
  // Text without CR or LF stays a quoted string; a line break inside quotes would split the line
  // in the file.
  if (text.find_first_of("\r\n") == std::string::npos) return Quote(text);
  static const char kDigits[] = "0123456789abcdef";
  std::string bytes = Utf8ToUtf16Le(text) + std::string(2, '\0');
  std::string out = "hex(1):";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    auto b = static_cast<unsigned char>(bytes[i]);
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
    // Puts a continuation after every 24th byte (i = 23, 47, ...), and no comma after the last
    // byte. The two null bytes added above form the terminator that TextOf stops at.
    if (i + 1 < bytes.size()) out += (i % 24 == 23) ? ",\\\n  " : ",";
  }
  return out;
}

}  // namespace upfold::regdata
