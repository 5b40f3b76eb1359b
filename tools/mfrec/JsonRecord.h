#pragma once
// Records as JSON objects, one member per layout field under the field's exact name. Texts are
// JSON strings (UTF-8 in JSON, Windows-1252 in the record), packed, integer and auto-increment
// fields are numbers, 4-byte dates are "YYYY-MM-DD" strings.

#include <string>
#include <string_view>
#include <vector>

#include "data/Layout.h"

namespace upfold::mfrec {

// Why a line could not become a record: the member concerned (empty when the line is not JSON
// or not an object) and the reason.
struct JsonRecordError {
  std::string field;
  std::string reason;
};

// Builds a record from one line of JSON text holding an object. Fields left out (or null) stay
// empty: texts blank, numbers and dates zero, so the record manager assigns the auto-increment
// value. Returns false with the first fault in `error`: text that is not JSON ("not valid JSON
// at character N", before any other fault), a value that is not an object, or a member that
// cannot be stored (in the order of the line).
bool RecordFromJson(const Layout& layout, std::string_view text, std::string& record,
                    JsonRecordError& error);

// Appends the record as one compact JSON object: every field in layout order, texts exactly as
// stored, packed fields as the tables read them, the empty date as null. A field whose bytes
// hold no value of its type (garbage in a packed field, an impossible date) is null and named
// in `problems`. The text is what nlohmann::ordered_json's dump() gives for the same object.
void AppendRecordJson(const Layout& layout, std::string_view record, std::string& out,
                      std::vector<std::string>& problems);

// AppendRecordJson for many records of one layout: the members' names are written out once,
// when it is made, rather than for every record. The layout must outlive it.
class RecordJsonWriter {
 public:
  explicit RecordJsonWriter(const Layout& layout);
  void Append(std::string_view record, std::string& out, std::vector<std::string>& problems) const;

 private:
  struct Member {
    const FieldDef* field;
    std::string opening;  // '{' or ',' and the quoted name with its colon
  };
  std::vector<Member> members_;
};

}  // namespace upfold::mfrec
