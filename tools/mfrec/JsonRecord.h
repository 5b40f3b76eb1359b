#pragma once
// Records as JSON objects, one member per layout field under the field's exact name. Texts are
// JSON strings (UTF-8 in JSON, Windows-1252 in the record), packed, integer and auto-increment
// fields are numbers, 4-byte dates are "YYYY-MM-DD" strings. Reading here; writing in
// RecordJsonWriter.h.

#include <string>
#include <string_view>
#include <vector>

#include "RecordJsonWriter.h"  // the writing side: AppendRecordJson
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

}  // namespace upfold::mfrec
