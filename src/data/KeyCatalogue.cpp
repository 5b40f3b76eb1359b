/*
 * Builds the record-manager file spec of a layout from a fixed table of key definitions. Each
 * catalogue entry names its fields by their layout names. FileSpecFor resolves those names through
 * the Layout into byte offsets, lengths and key types. Key number i is the entry's i-th KeyDef,
 * and each key's segments keep their listed order, which is the order a lookup gives its values
 * in. The name overload first finds the layout through FindLayout and then takes the same path.
 */
#include "data/KeyCatalogue.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "data/Layout.h"

namespace upfold {

namespace {

// One segment: a field, or a run of adjacent fields from `first` to `last` taken as one value.
struct SegmentDef {
  std::string_view first;
  // Empty for a segment of one field. When set, the segment spans from the start of `first` to the
  // end of `last`.
  std::string_view last = {};
};

struct KeyDef {
  std::vector<SegmentDef> segments;
  // Copied as it is into KeySpec::duplicates.
  bool duplicates;
};

struct LayoutKeys {
  // Compared exactly, not ignoring case, with Layout::name.
  std::string_view layout;
  std::vector<KeyDef> keys;  // from key 0
};

constexpr bool kDup = true;
constexpr bool kUnique = false;

// A function-local static, built once on the first call and then shared. Any field name in it must
// exist in its layout, or FieldOf throws when the spec is built.
const std::vector<LayoutKeys>& Catalogue() {
  static const std::vector<LayoutKeys> catalogue = {
      {"Batch", {{{{"Auto"}}, kUnique}, {{{"Client"}, {"Case"}}, kDup}}},
      {"TrDesc", {{{{"AutoIncr"}}, kUnique}, {{{"SequenceNumber"}, {"SequenceSuffix"}}, kDup}}},
      {"RemBatchD", {{{{"AutoIncr"}}, kUnique}, {{{"SequenceNumber"}, {"SequenceSuffix"}}, kDup}}},
      {"RemBatch",
       {{{{"AutoInc"}}, kUnique},
        {{{"ClientCode"}, {"CaseSuffix"}}, kDup},
        {{{"EmployeeCode"}}, kDup},
        {{{"TransactionDate"}}, kDup},
        {{{"Type"}}, kDup}}},
      {"YCase", {{{{"AutoIncrement"}}, kUnique}, {{{"Client Code"}, {"Case Suffix"}}, kUnique}}},
      {"EMP", {{{{"AutoIncrement"}}, kUnique}, {{{"Employee Code"}}, kUnique}}},
      {"EMPRATES", {{{{"AutoInc"}}, kUnique}, {{{"EmpCode"}, {"RateCode"}}, kUnique}}},
      {"SIMPLECD",
       {{{{"auto"}}, kUnique}, {{{"type code"}, {"transaction type"}, {"code"}}, kUnique}}},
      {"Grates",
       {{{{"AutoIncr"}}, kUnique},
        {{{"TypeOfRate"}, {"Code"}, {"RG Rate/Group code"}, {"Rate/Group code"}}, kUnique}}},
      {"FeeSplit",
       {{{{"autoincr"}}, kUnique},
        {{{"DummyClient", "DummyCase"}, {"ReceptorClient"}, {"ReceptorCase"}}, kDup}}},
      {"STCHAR2", {{{{"Auto"}}, kUnique}, {{{"TableName"}, {"TableNameSuffix"}}, kUnique}}},
      {"Sysop1", {{{{"Btrindex"}}, kUnique}}},
      {"Print", {{{{"BtrIndex"}}, kUnique}, {{{"ReportNum"}}, kUnique}}},
      {"Fees", {{{{"Auto"}}, kUnique}, {{{"ClientCode"}, {"CaseSuffix"}, {"TrType"}}, kDup}}},
      {"Clients", {{{{"Auto"}}, kUnique}, {{{"ClientCode"}}, kUnique}}},
      {"BPhases",
       {{{{"ClientCode"}, {"CaseSuffix"}, {"PhaseCode"}}, kUnique},
        {{{"ClientCode"}, {"CaseSuffix"}, {"PhaseCode"}}, kUnique}}},
  };
  return catalogue;
}

// Text, and any value not listed, ends as a String key.
KeyType KeyTypeOf(FieldType type) {
  switch (type) {
    case FieldType::Packed:
      return KeyType::Decimal;
    case FieldType::AutoInc:
      return KeyType::AutoInc;
    case FieldType::Integer:
      return KeyType::Integer;
    case FieldType::Date:
      return KeyType::Date;
    case FieldType::Text:
      break;
  }
  return KeyType::String;
}

// Looks the name up exactly. A missing name means the catalogue and the layout tables disagree, so
// it is a logic_error and not a TableError.
const FieldDef& FieldOf(const Layout& layout, std::string_view name) {
  const FieldDef* field = layout.Field(name);
  if (!field)
    throw std::logic_error("key catalogue: no field " + std::string(name) + " in " +
                           std::string(layout.name));
  return *field;
}

// Example: fields at offset 4 (7 bytes) and offset 11 (7 bytes) give a segment at offset 4 with
// length 4 + ... that is 11 + 7 - 4 = 14 bytes.
KeySegment SegmentOf(const Layout& layout, const SegmentDef& def) {
  const FieldDef& first = FieldOf(layout, def.first);
  const FieldDef& last = def.last.empty() ? first : FieldOf(layout, def.last);
  KeySegment segment;
  segment.offset = static_cast<std::uint16_t>(first.offset);
  segment.length = static_cast<std::uint16_t>(last.offset + last.length - first.offset);
  // Compares addresses: only a one-field segment keeps its field's key type. A run of fields is
  // compared as one string.
  segment.type = &first == &last ? KeyTypeOf(first.type) : KeyType::String;
  return segment;
}

}  // namespace

// A layout with no catalogue entry gets its record length and an empty key list.
FileSpec FileSpecFor(const Layout& layout) {
  FileSpec fileSpec;
  fileSpec.recordLength = static_cast<std::uint16_t>(layout.recordLength);
  // Every entry is scanned, so keys from entries with the same name would be appended one after
  // the other.
  for (const LayoutKeys& entry : Catalogue()) {
    if (entry.layout != layout.name) continue;
    for (const KeyDef& def : entry.keys) {
      KeySpec key;
      key.duplicates = def.duplicates;
      for (const SegmentDef& segment : def.segments)
        key.segments.push_back(SegmentOf(layout, segment));
      fileSpec.keys.push_back(std::move(key));
    }
  }
  return fileSpec;
}

std::optional<FileSpec> FileSpecFor(std::string_view layoutName) {
  const Layout* layout = FindLayout(layoutName);
  if (!layout) return std::nullopt;
  // FindLayout returns the canonical entry, so its exact name matches the catalogue even when
  // layoutName differs in case.
  return FileSpecFor(*layout);
}

}  // namespace upfold
