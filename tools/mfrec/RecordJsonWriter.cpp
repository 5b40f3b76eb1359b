#include "RecordJsonWriter.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>

#include "data/PackedDecimal.h"
#include "data/RecordField.h"
#include "platform/TextEncoding.h"

namespace upfold::mfrec {

// How Write goes about it: the record is first copied into a buffer with a word of zero bytes
// after it, so that any field can be read eight bytes at a time; and the output is written in
// whole words and blocks too, into a buffer with room for that beyond its greatest length
// (kSlack), each piece written over what the previous one wrote past its end.

namespace {

// Room for a member's value other than a text: a number as nlohmann writes a double (at most
// 24 characters), an integer, a quoted date, null.
constexpr std::size_t kValueRoom = 32;
// A text byte takes at most six characters: "\u001f", or three bytes of UTF-8.
constexpr std::size_t kTextByteRoom = 6;
// Member openings are copied in blocks of this size.
constexpr std::size_t kBlock = 16;
constexpr std::size_t kSlack = 32;

constexpr std::uint64_t kOnes = 0x0101010101010101;
constexpr std::uint64_t kHighs = 0x8080808080808080;

char* Put(char* at, std::string_view text) {
  std::memcpy(at, text.data(), text.size());
  return at + text.size();
}

// Bytes from a copy padded to whole blocks.
char* PutPadded(char* at, const std::string& padded, std::size_t length) {
  std::memcpy(at, padded.data(), kBlock);
  for (std::size_t i = kBlock; i < length; i += kBlock)
    std::memcpy(at + i, padded.data() + i, kBlock);
  return at + length;
}

std::uint64_t Word(const char* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// The lowest n bytes of a word (n at most 8).
std::uint64_t LowBytes(std::size_t n) {
  return n >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * n)) - 1;
}

// The high bit of every byte of the word that a JSON string does not hold as it is: all but
// printable ASCII other than '"' and '\\' (such bytes are the same in Windows-1252 and UTF-8).
// A borrow only carries upwards, so the lowest marked byte is always one of them, and the
// marks of the bytes below any given byte are exact.
std::uint64_t NotPlain(std::uint64_t word) {
  const auto below = [](std::uint64_t x, std::uint64_t n) { return (x - kOnes * n) & ~x & kHighs; };
  return (word & kHighs) | below(word, 0x20) | below(word ^ (kOnes * '"'), 1) |
         below(word ^ (kOnes * '\\'), 1);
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

// A text field, its bytes followed by at least a word of the padded record.
char* PutText(char* at, std::string_view bytes) {
  *at++ = '"';
  // Most texts are plain: copied a word at a time as they are checked.
  const std::size_t size = bytes.size();
  std::uint64_t notPlain = 0;
  std::size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    const std::uint64_t word = Word(bytes.data() + i);
    notPlain |= NotPlain(word);
    std::memcpy(at + i, &word, sizeof word);
  }
  if (i < size) {
    const std::uint64_t word = Word(bytes.data() + i);
    notPlain |= NotPlain(word) & LowBytes(size - i);
    std::memcpy(at + i, &word, sizeof word);
  }
  if (notPlain == 0) {
    at += size;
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

// A number as the tables read it, or null (and the problem) when the bytes hold none.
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

RecordJsonWriter::RecordJsonWriter(const Layout& layout)
    : record_(static_cast<std::size_t>(layout.recordLength) + 8, '\0') {
  char separator = '{';
  for (const FieldDef& field : layout.fields) {
    Member member{field, std::string(4 + kTextByteRoom * field.name.size(), '\0'), 0, std::nullopt};
    char* at = member.opening.data();
    *at++ = separator;
    *at++ = '"';
    at = PutEscaped(at, field.name);
    at = Put(at, "\":");
    member.openingLength = static_cast<std::size_t>(at - member.opening.data());
    member.opening.resize((member.openingLength + kBlock - 1) / kBlock * kBlock, '\0');
    separator = ',';
    if (field.type == FieldType::Packed && field.length <= 8) {
      const std::optional<std::string> zero = EncodePacked(0, field.length);
      if (zero) member.zero = Word((*zero + std::string(8, '\0')).data());
    }
    maxLength_ +=
        member.openingLength + (field.type == FieldType::Text
                                    ? 2 + kTextByteRoom * static_cast<std::size_t>(field.length)
                                    : kValueRoom);
    members_.push_back(std::move(member));
  }
  maxLength_ += 2 + kSlack;  // "}", or "{}" for no fields
}

char* RecordJsonWriter::PutDecimal(char* at, const FieldDef& field, std::string_view record,
                                   std::vector<std::string>& problems) {
  if (field.length > 7 || field.decimals > 15) return PutNumber(at, field, record, problems);
  // The bytes, their count and the decimals: all that the text depends on.
  const std::uint64_t key = (Word(record.data() + field.offset) & LowBytes(field.length)) |
                            static_cast<std::uint64_t>(field.length) << 56 |
                            static_cast<std::uint64_t>(field.decimals) << 60;
  Decimal& known = decimals_[(key * 0x9E3779B97F4A7C15) >> 58];
  if (known.key == key) {
    std::memcpy(at, known.text.data(), known.text.size());
    return at + known.length;
  }
  const std::size_t before = problems.size();
  char* end = PutNumber(at, field, record, problems);
  if (problems.size() == before) {
    known.key = key;
    known.length = static_cast<std::uint8_t>(end - at);
    std::memcpy(known.text.data(), at, known.length);
  }
  return end;
}

char* RecordJsonWriter::Write(std::string_view record, char* at,
                              std::vector<std::string>& problems) {
  const std::size_t length = record_.size() - 8;
  const std::size_t copied = std::min(record.size(), length);
  std::memcpy(record_.data(), record.data(), copied);
  std::memset(record_.data() + copied, 0, length - copied);
  const std::string_view padded = record_;
  for (const Member& member : members_) {
    const FieldDef& field = member.field;
    at = PutPadded(at, member.opening, member.openingLength);
    switch (field.type) {
      case FieldType::Text:
        at = PutText(at, {padded.data() + field.offset, static_cast<std::size_t>(field.length)});
        break;
      case FieldType::Packed:
        // Most amounts of a record are zero: written without reading them as numbers.
        if (member.zero &&
            (Word(padded.data() + field.offset) & LowBytes(field.length)) == *member.zero) {
          if (field.decimals > 0) {
            std::memcpy(at, "0.0", 4);
            at += 3;
          } else {
            *at++ = '0';
          }
        } else if (field.decimals > 0) {
          at = PutDecimal(at, field, padded, problems);
        } else {
          at = PutNumber(at, field, padded, problems);
        }
        break;
      case FieldType::Integer:
      case FieldType::AutoInc:
        at = PutNumber(at, field, padded, problems);
        break;
      case FieldType::Date: {
        const std::optional<CivilDate> date = ReadFieldDate(padded, field);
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
                              std::vector<std::string>& problems) {
  const std::size_t size = out.size();
  out.resize(size + maxLength_);
  char* end = Write(record, out.data() + size, problems);
  out.resize(static_cast<std::size_t>(end - out.data()));
}

}  // namespace upfold::mfrec
