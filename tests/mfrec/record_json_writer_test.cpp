// The dump's JSON writer against nlohmann's own: for records of every layout, built to reach
// each of the writer's shortcuts and their edges, it writes exactly what nlohmann's dump()
// writes for the same values, and never beyond the room it asks for.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "data/Layout.h"
#include "data/PackedDecimal.h"
#include "data/RecordField.h"
#include "mfrec/RecordJsonWriter.h"
#include "platform/TextEncoding.h"

namespace upfold::mfrec {
namespace {

// What the record's object must be: its fields read as the tables read them and written by
// nlohmann, with the faults the dump names.
std::string Expected(const Layout& layout, const std::string& record,
                     std::vector<std::string>& problems) {
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  for (const FieldDef& field : layout.fields) {
    const std::string name(field.name);
    switch (field.type) {
      case FieldType::Text:
        object[name] = Cp1252ToUtf8(std::string(FieldBytes(record, field)));
        break;
      case FieldType::Date: {
        const std::optional<CivilDate> date = ReadFieldDate(record, field);
        if (!date) problems.push_back("field \"" + name + "\" does not hold a date");
        if (!date || *date == CivilDate{}) {
          object[name] = nullptr;
        } else {
          char text[32];
          std::snprintf(text, sizeof text, "%04d-%02d-%02d", date->year, date->month, date->day);
          object[name] = text;
        }
        break;
      }
      default: {
        const std::optional<double> number = ReadFieldNumber(record, field);
        if (!number) {
          problems.push_back("field \"" + name + "\" does not hold a packed decimal number");
          object[name] = nullptr;
        } else if (field.type == FieldType::Packed && field.decimals > 0) {
          object[name] = *number;
        } else {
          object[name] = static_cast<std::int64_t>(*number);
        }
      }
    }
  }
  return object.dump();
}

// Records of the layout that reach the writer's cases: texts with a byte to escape or convert
// at every place of a word and in the tail, amounts of zero in each form, amounts repeated in
// fields with other decimals, damaged amounts and dates, and random bytes.
std::vector<std::string> Records(const Layout& layout) {
  std::vector<std::string> records;
  records.push_back(EmptyRecord(layout));
  records.emplace_back(layout.recordLength, '\0');    // amounts never written, no dates
  records.emplace_back(layout.recordLength, '\x01');  // every text byte escaped in full
  records.emplace_back(layout.recordLength, '\x80');  // every text byte three bytes of UTF-8
  records.emplace_back(layout.recordLength, ' ');     // amounts of blanks: damaged
  for (const char odd : {'"', '\\', '\n', '\x7f', '\xe9'}) {
    for (int place = 0; place < 12; ++place) {
      std::string record = EmptyRecord(layout);
      for (const FieldDef& field : layout.fields)
        if (field.type == FieldType::Text && place < field.length)
          record[field.offset + place] = odd;
      records.push_back(record);
    }
  }
  // The same amounts in every packed field, whatever its decimals: 0 with sign D, small
  // values met again and again, the largest, and negative ones.
  for (const std::int64_t unscaled : {0LL, 25LL, -25LL, 4050LL, 1LL, -1LL, 99999999999LL}) {
    for (const bool negativeZero : {false, true}) {
      std::string record = EmptyRecord(layout);
      for (const FieldDef& field : layout.fields) {
        if (field.type != FieldType::Packed) continue;
        std::optional<std::string> bytes = EncodePacked(unscaled, field.length);
        if (!bytes) bytes = EncodePacked(unscaled % 1000, field.length);
        if (negativeZero && unscaled == 0) bytes->back() = static_cast<char>(0x0D);
        record.replace(field.offset, field.length, *bytes);
      }
      records.push_back(record);
    }
  }
  // Dates that are none: in a year beyond 9999, the 31st of February.
  for (const auto& [day, month, year] : {std::array{31, 12, 65535}, std::array{31, 2, 2026}}) {
    std::string record = EmptyRecord(layout);
    for (const FieldDef& field : layout.fields) {
      if (field.type != FieldType::Date) continue;
      record[field.offset] = static_cast<char>(day);
      record[field.offset + 1] = static_cast<char>(month);
      record[field.offset + 2] = static_cast<char>(year & 0xFF);
      record[field.offset + 3] = static_cast<char>(year >> 8);
    }
    records.push_back(record);
  }
  std::mt19937 random(20261213);
  for (int n = 0; n < 300; ++n) {
    std::string record = EmptyRecord(layout);
    for (char& byte : record)
      if (random() % 4 == 0) byte = static_cast<char>(random());
    records.push_back(record);
  }
  return records;
}

// Beside the program's layouts, one with amounts of one size but different decimals, and a
// text that ends the record.
constexpr FieldDef kMixedFields[] = {{"Hours", 0, 4, FieldType::Packed, 2},
                                     {"Share", 4, 4, FieldType::Packed, 4},
                                     {"Count", 8, 4, FieldType::Packed, 0},
                                     {"Day", 12, 4, FieldType::Date},
                                     {"Name", 16, 13, FieldType::Text}};
const Layout kMixed{"Mixed", 29, kMixedFields};

TEST(RecordJsonWriterTest, WritesWhatJsonWritesForTheSameValues) {
  std::vector<const Layout*> layouts{&kMixed};
  for (const Layout& layout : AllLayouts()) layouts.push_back(&layout);
  for (const Layout* each : layouts) {
    const Layout& layout = *each;
    SCOPED_TRACE(std::string(layout.name));
    RecordJsonWriter writer(layout);  // one for all, as a dump has
    constexpr char kUntouched = '\x5a';
    for (const std::string& record : Records(layout)) {
      std::vector<std::string> expectedProblems;
      const std::string expected = Expected(layout, record, expectedProblems);
      // Room as asked for, and a guard after it that must stay as it is.
      std::vector<char> buffer(writer.MaxLength() + 64, kUntouched);
      std::vector<std::string> problems;
      const char* const begin = buffer.data();
      const char* end = writer.Write(record, buffer.data(), problems);
      ASSERT_EQ(std::string(begin, end), expected);
      ASSERT_EQ(problems, expectedProblems);
      ASSERT_EQ(std::string(buffer.begin() + static_cast<std::ptrdiff_t>(writer.MaxLength()),
                            buffer.end()),
                std::string(64, kUntouched));
      std::string appended = "x";
      problems.clear();
      AppendRecordJson(layout, record, appended, problems);
      ASSERT_EQ(appended, "x" + expected);
    }
  }
}

}  // namespace
}  // namespace upfold::mfrec
