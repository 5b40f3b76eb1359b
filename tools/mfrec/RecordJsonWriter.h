#pragma once
// Records written as JSON objects, one member per layout field under the field's exact name:
// the dump's side of JsonRecord.h.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/Layout.h"

namespace upfold::mfrec {

// Appends the record as one compact JSON object: every field in layout order, texts exactly as
// stored, packed fields as the tables read them, the empty date as null. A field whose bytes
// hold no value of its type (garbage in a packed field, an impossible date) is null and named
// in `problems`. The text is what nlohmann::ordered_json's dump() gives for the same object.
void AppendRecordJson(const Layout& layout, std::string_view record, std::string& out,
                      std::vector<std::string>& problems);

// AppendRecordJson for many records of one layout, into a buffer of the caller's: what does not
// change from record to record (the members' names, the bytes of a zero amount) is made once,
// and amounts met before are not converted again. The layout must outlive the writer; one
// writer serves one thread.
class RecordJsonWriter {
 public:
  explicit RecordJsonWriter(const Layout& layout);

  // The most bytes one record's object can take.
  std::size_t MaxLength() const { return maxLength_; }
  // Writes the record's object from `at`, which has room for MaxLength() bytes; returns the
  // end of what was written.
  char* Write(std::string_view record, char* at, std::vector<std::string>& problems);
  void Append(std::string_view record, std::string& out, std::vector<std::string>& problems);

 private:
  struct Member {
    FieldDef field;
    std::string opening;  // '{' or ',', then the quoted name and the colon; padded
    std::size_t openingLength = 0;
    std::optional<std::uint64_t> zero;  // a packed field's bytes of zero, as a word
  };
  // An amount with decimals as last written, by its field's bytes and decimals.
  struct Decimal {
    std::uint64_t key = 0;  // 0: none
    std::uint8_t length = 0;
    std::array<char, 32> text;
  };

  char* PutDecimal(char* at, const FieldDef& field, std::string_view record,
                   std::vector<std::string>& problems);

  std::vector<Member> members_;
  std::size_t maxLength_ = 0;
  std::string record_;  // the record being written, and a word of zero bytes
  std::array<Decimal, 64> decimals_;
};

}  // namespace upfold::mfrec
