#pragma once
// Records written as JSON objects, one member per layout field under the field's exact name:
// the dump's side of JsonRecord.h.

#include <cstddef>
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
// change from record to record (the members' names, the bytes of a zero amount) is made once.
// The layout must outlive the writer.
class RecordJsonWriter {
 public:
  explicit RecordJsonWriter(const Layout& layout);

  // The most bytes one record's object can take.
  std::size_t MaxLength() const { return maxLength_; }
  // Writes the record's object from `at`, which has room for MaxLength() bytes; returns the
  // end of what was written.
  char* Write(std::string_view record, char* at, std::vector<std::string>& problems) const;
  void Append(std::string_view record, std::string& out, std::vector<std::string>& problems) const;

 private:
  struct Member {
    FieldDef field;
    std::string opening;  // '{' or ',', then the quoted name and the colon
    std::string zero;     // a packed field's bytes of zero
  };
  std::vector<Member> members_;
  std::size_t maxLength_ = 0;
};

}  // namespace upfold::mfrec
