#include "RecordJsonWriter.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>

#include "data/PackedDecimal.h"
#include "data/RecordField.h"
#include "platform/TextEncoding.h"

namespace upfold::mfrec {

namespace {

// Room for a member's value other than a text: a number as nlohmann writes a double (at most
// 24 characters), an integer, a quoted date, null.
constexpr std::size_t kValueRoom = 32;
// A text byte takes at most six characters: "\u001f", or three bytes of UTF-8.
constexpr std::size_t kTextByteRoom = 6;

char* Put(char* at, std::string_view text) {
  std::memcpy(at, text.data(), text.size());
  return at + text.size();
}

// A JSON string's contents as nlohmann writes them: only '"', '\\' and control characters
// are escaped; everything else is copied as it is.
char* PutEscaped(char* at, std::string_view utf8) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (const char byte : utf8) {
    const auto c = static_cast<unsigned char>(byte);
    if (c >= 0x20 && c != '"' && c != '\\') {
      *at++ = byte;
      continue;
    }
    *at++ = '\\';
    switch (c) {
      case '"':
      case '\\':
        *at++ = byte;
        break;
      case '\b':
        *at++ = 'b';
        break;
      case '\f':
        *at++ = 'f';
        break;
      case '\n':
        *at++ = 'n';
        break;
      case '\r':
        *at++ = 'r';
        break;
      case '\t':
        *at++ = 't';
        break;
      default:
        at = Put(at, "u00");
        *at++ = kHex[c >> 4];
        *at++ = kHex[c & 0xF];
    }
  }
  return at;
}

// True when every byte is printable ASCII other than '"' and '\\': bytes that a JSON string
// holds as they are, in Windows-1252 and in UTF-8 alike. Eight bytes at a time.
bool IsPlain(std::string_view bytes) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kHighs = 0x8080808080808080;
  // Non-zero when some byte of x is below n (n at most 0x80); exact as a truth value.
  const auto below = [](std::uint64_t x, std::uint64_t n) { return (x - kOnes * n) & ~x & kHighs; };
  const auto isPlainByte = [](unsigned char c) { return c >= 0x20 && c < 0x80 && c != '"' && c != '\\'; };
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, bytes.data() + i, 8);
    if ((w & kHighs) | below(w, 0x20) | below(w ^ (kOnes * '"'), 1) | below(w ^ (kOnes * '\\'), 1))
      return false;
  }
  for (; i < bytes.size(); ++i)
    if (!isPlainByte(static_cast<unsigned char>(bytes[i]))) return false;
  return true;
}

char* PutText(char* at, std::string_view bytes) {
  *at++ = '"';
  if (IsPlain(bytes)) {
    at = Put(at, bytes);
  } else {
    bool ascii = true;
    for (char c : bytes) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    at = ascii ? PutEscaped(at, bytes) : PutEscaped(at, Cp1252ToUtf8(std::string(bytes)));
  }
  *at++ = '"';
  return at;
}

// "YYYY-MM-DD" with its quotes; years beyond 9999 take as many digits as they need.
char* PutDate(char* at, const CivilDate& date) {
  *at++ = '"';
  if (date.year >= 0 && date.year <= 9999) {
    for (int power = 1000; power > 0; power /= 10)
      *at++ = static_cast<char>('0' + date.year / power % 10);
  } else {
    at = std::to_chars(at, at + 12, date.year).ptr;
  }
  for (const int part : {date.month, date.day}) {
    *at++ = '-';
    *at++ = static_cast<char>('0' + part / 10 % 10);
    *at++ = static_cast<char>('0' + part % 10);
  }
  *at++ = '"';
  return at;
}

char* PutNumber(char* at, const FieldDef& field, std::string_view record,
                std::vector<std::string>& problems) {
  const std::optional<double> number = ReadFieldNumber(record, field);
  if (!number) {
    problems.push_back("field \"" + std::string(field.name) +
                       "\" does not hold a packed decimal number");
    return Put(at, "null");
  }
  if (field.type == FieldType::Packed && field.decimals > 0)  // exactly as nlohmann writes it
    return nlohmann::detail::to_chars(at, at + kValueRoom, *number);
  return std::to_chars(at, at + kValueRoom, static_cast<std::int64_t>(*number)).ptr;
}

}  // namespace

void AppendRecordJson(const Layout& layout, std::string_view record, std::string& out,
                      std::vector<std::string>& problems) {
  RecordJsonWriter(layout).Append(record, out, problems);
}

RecordJsonWriter::RecordJsonWriter(const Layout& layout) {
  char separator = '{';
  for (const FieldDef& field : layout.fields) {
    std::string opening(4 + kTextByteRoom * field.name.size(), '\0');
    char* at = opening.data();
    *at++ = separator;
    *at++ = '"';
    at = PutEscaped(at, field.name);
    at = Put(at, "\":");
    opening.resize(static_cast<std::size_t>(at - opening.data()));
    separator = ',';
    std::string zero;
    if (field.type == FieldType::Packed) zero = EncodePacked(0, field.length).value_or("");
    maxLength_ += opening.size() + (field.type == FieldType::Text
                                        ? 2 + kTextByteRoom * static_cast<std::size_t>(field.length)
                                        : kValueRoom);
    members_.push_back({field, std::move(opening), std::move(zero)});
  }
  maxLength_ += 2;  // "}", or "{}" for no fields
}

char* RecordJsonWriter::Write(std::string_view record, char* at,
                              std::vector<std::string>& problems) const {
  for (const Member& member : members_) {
    const FieldDef& field = member.field;
    at = Put(at, member.opening);
    switch (field.type) {
      case FieldType::Text:
        at = PutText(at, FieldBytes(record, field));
        break;
      case FieldType::Packed:
        // Most amounts of a record are zero: written without reading them as numbers.
        if (!member.zero.empty() && FieldBytes(record, field) == member.zero) {
          at = Put(at, field.decimals > 0 ? "0.0" : "0");
          break;
        }
        at = PutNumber(at, field, record, problems);
        break;
      case FieldType::Integer:
      case FieldType::AutoInc:
        at = PutNumber(at, field, record, problems);
        break;
      case FieldType::Date: {
        const std::optional<CivilDate> date = ReadFieldDate(record, field);
        if (!date) {
          problems.push_back("field \"" + std::string(field.name) + "\" does not hold a date");
          at = Put(at, "null");
        } else if (*date != CivilDate{}) {
          at = PutDate(at, *date);
        } else {
          at = Put(at, "null");
        }
        break;
      }
    }
  }
  return Put(at, members_.empty() ? "{}" : "}");
}

void RecordJsonWriter::Append(std::string_view record, std::string& out,
                              std::vector<std::string>& problems) const {
  const std::size_t size = out.size();
  out.resize(size + maxLength_);
  char* end = Write(record, out.data() + size, problems);
  out.resize(static_cast<std::size_t>(end - out.data()));
}

}  // namespace upfold::mfrec
