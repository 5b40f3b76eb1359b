#include "JsonRecord.h"

#include <charconv>
#include <nlohmann/json.hpp>
#include <span>

#include "data/RecordField.h"
#include "platform/TextEncoding.h"

namespace upfold::mfrec {

namespace {

using Json = nlohmann::json;

// "YYYY-MM-DD" exactly, as a calendar date.
std::optional<CivilDate> ParseDate(const std::string& text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
  const CivilDate date{std::stoi(text.substr(0, 4)), std::stoi(text.substr(5, 2)),
                       std::stoi(text.substr(8, 2))};
  if (!IsValidCivilDate(date)) return std::nullopt;
  return date;
}

// The reason a field refuses a value of the wrong kind (an object, an array, true, ...).
std::string WrongKind(const FieldDef& field) {
  switch (field.type) {
    case FieldType::Text:
      return "takes a text";
    case FieldType::Date:
      return "takes a date \"YYYY-MM-DD\"";
    default:
      return "takes a number";
  }
}

bool IsAscii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// Stores a string member; an empty result is success, else the reason.
std::string StoreText(const FieldDef& field, std::string_view utf8, std::string& record) {
  if (field.type == FieldType::Text) {
    std::string converted;
    std::string_view text = utf8;  // ASCII is the same in both
    if (!IsAscii(utf8)) {
      if (!FitsCp1252(std::string(utf8))) return "holds a character that Windows-1252 cannot hold";
      converted = Utf8ToCp1252(std::string(utf8));
      text = converted;
    }
    if (!WriteFieldText(record, field, text))
      return "text of " + std::to_string(text.size()) + " characters is longer than the field (" +
             std::to_string(field.length) + ")";
    return {};
  }
  if (field.type == FieldType::Date) {
    const std::string date(utf8);
    const std::optional<CivilDate> civil = date.empty() ? CivilDate{} : ParseDate(date);
    if (!civil || !WriteFieldDate(record, field, *civil))
      return "\"" + date + "\" is not a valid date (YYYY-MM-DD)";
    return {};
  }
  return WrongKind(field);
}

// Stores a number member; `shown` is the number as JSON writes it.
template <typename Shown>
std::string StoreNumber(const FieldDef& field, double value, Shown shown, std::string& record) {
  if (field.type == FieldType::Text || field.type == FieldType::Date) return WrongKind(field);
  if (WriteFieldNumber(record, field, value)) return {};
  const std::string number = shown();
  if (field.type == FieldType::Packed)
    return number + " does not fit the field (" + std::to_string(2 * field.length - 1) +
           " digits, " + std::to_string(field.decimals) + " decimals)";
  if (field.type == FieldType::Integer)
    return number + " is not a whole number from -32768 to 32767";
  return number + " is not a whole number from 0 to 4294967295";
}

// Reads one line's object member by member straight into the record, without building the
// object first. The first fault is kept and the rest of the line is still read, so that text
// which is not JSON is reported as such wherever the fault lies.
class RecordReader : public nlohmann::json_sax<Json> {
 public:
  RecordReader(const Layout& layout, std::string& record, JsonRecordError& error)
      : layout_(layout), record_(record), error_(error) {
    record_ = EmptyRecord(layout_);
  }

  bool Failed() const { return failed_; }

  // The events with plain arguments, for ReadPlainLine.
  void Key(std::string_view name) {
    if (depth_ != 1) return;
    // Lines mostly name the fields in layout order: try the one after the last first.
    const std::span<const FieldDef> fields = layout_.fields;
    if (nextField_ < fields.size() && fields[nextField_].name == name)
      field_ = &fields[nextField_];
    else
      field_ = layout_.Field(name);
    if (field_ != nullptr) {
      nextField_ = static_cast<std::size_t>(field_ - fields.data()) + 1;
      return;
    }
    JsonRecordError unknown{std::string(name),
                            "no such field in layout " + std::string(layout_.name)};
    if (const FieldDef* near = layout_.FieldNoCase(name))
      unknown.reason += " (did you mean \"" + std::string(near->name) + "\"?)";
    Fault(std::move(unknown));
  }
  void Text(std::string_view value) {
    Scalar([&] { return StoreText(*field_, value, record_); });
  }

  bool null() override {
    return Scalar([] { return std::string(); });
  }
  bool boolean(bool) override {
    return Scalar([this] { return WrongKind(*field_); });
  }
  bool number_integer(number_integer_t value) override {
    return Scalar([&] {
      return StoreNumber(
          *field_, static_cast<double>(value), [&] { return std::to_string(value); }, record_);
    });
  }
  bool number_unsigned(number_unsigned_t value) override {
    return Scalar([&] {
      return StoreNumber(
          *field_, static_cast<double>(value), [&] { return std::to_string(value); }, record_);
    });
  }
  bool number_float(number_float_t value, const string_t&) override {
    return Scalar([&] {
      return StoreNumber(
          *field_, value, [&] { return Json(value).dump(); }, record_);
    });
  }
  bool string(string_t& value) override {
    Text(value);
    return true;
  }
  bool binary(binary_t&) override {
    return Scalar([this] { return WrongKind(*field_); });
  }
  bool start_object(std::size_t) override { return Open(); }
  bool start_array(std::size_t) override {
    if (depth_ == 0) Fault({"", "not a JSON object"});
    return Open();
  }
  bool end_object() override { return Close(); }
  bool end_array() override { return Close(); }

  bool key(string_t& name) override {
    Key(name);
    return true;
  }

  bool parse_error(std::size_t position, const std::string&,
                   const nlohmann::detail::exception&) override {
    error_ = {"", "not valid JSON at character " + std::to_string(position)};
    failed_ = true;
    return false;
  }

 private:
  void Fault(JsonRecordError error) {
    if (failed_) return;
    error_ = std::move(error);
    failed_ = true;
  }

  // A member's value: stored when it is one of the object's own members and the line is
  // still good. store returns the reason for refusing it, empty when stored.
  template <typename Store>
  bool Scalar(Store store) {
    if (depth_ == 0) {
      Fault({"", "not a JSON object"});
    } else if (depth_ == 1 && field_ != nullptr && !failed_) {
      std::string reason = store();
      if (!reason.empty()) Fault({std::string(field_->name), std::move(reason)});
    }
    return true;
  }

  bool Open() {
    // An object or array as a member's value is of the wrong kind for every field.
    if (depth_ == 1 && field_ != nullptr) Fault({std::string(field_->name), WrongKind(*field_)});
    ++depth_;
    return true;
  }
  bool Close() {
    --depth_;
    return true;
  }

  const Layout& layout_;
  std::string& record_;
  JsonRecordError& error_;
  const FieldDef* field_ = nullptr;  // the member being read; nullptr for an unknown name
  std::size_t nextField_ = 0;
  int depth_ = 0;
  bool failed_ = false;
};

// The usual line, read without the general parser: one object whose members are plain ASCII
// strings without escapes, numbers, null, true or false. Returns false, having perhaps fed
// some of the line to the reader, at anything else (escapes, other characters, nesting, bad
// syntax, a number beyond 64 bits), for the general parser to read and word the fault.
bool ReadPlainLine(std::string_view text, RecordReader& reader) {
  std::size_t at = 0;
  const auto skipBlanks = [&] {
    while (at < text.size() &&
           (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r'))
      ++at;
  };
  const auto take = [&](char c) {
    skipBlanks();
    if (at == text.size() || text[at] != c) return false;
    ++at;
    return true;
  };
  const auto plainString = [&](std::string_view& out) {
    if (!take('"')) return false;
    const std::size_t start = at;
    for (; at < text.size(); ++at) {
      const auto c = static_cast<unsigned char>(text[at]);
      if (c == '"') break;
      if (c < 0x20 || c == '\\' || c >= 0x80) return false;
    }
    if (at == text.size()) return false;
    out = text.substr(start, at++ - start);
    return true;
  };
  // A JSON number: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
  const auto number = [&] {
    const std::size_t start = at;
    const auto digits = [&] {
      const std::size_t from = at;
      while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
      return at > from;
    };
    if (at < text.size() && text[at] == '-') ++at;
    if (at < text.size() && text[at] == '0')
      ++at;
    else if (!digits())
      return false;
    bool integer = true;
    if (at < text.size() && text[at] == '.') {
      ++at;
      if (!digits()) return false;
      integer = false;
    }
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
      ++at;
      if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
      if (!digits()) return false;
      integer = false;
    }
    const char* first = text.data() + start;
    const char* last = text.data() + at;
    if (integer) {
      std::int64_t value = 0;
      if (std::from_chars(first, last, value).ec != std::errc()) return false;
      reader.number_integer(value);
    } else {
      double value = 0;
      if (std::from_chars(first, last, value).ec != std::errc()) return false;
      std::string raw(first, last);
      reader.number_float(value, raw);
    }
    return true;
  };
  const auto word = [&](std::string_view w) {
    if (text.substr(at, w.size()) != w) return false;
    at += w.size();
    return true;
  };
  const auto value = [&] {
    skipBlanks();
    if (at == text.size()) return false;
    std::string_view plain;
    switch (text[at]) {
      case '"':
        if (!plainString(plain)) return false;
        reader.Text(plain);
        return true;
      case 'n':
        return word("null") && reader.null();
      case 't':
        return word("true") && reader.boolean(true);
      case 'f':
        return word("false") && reader.boolean(false);
      default:
        return number();
    }
  };

  if (!take('{')) return false;
  reader.start_object(std::size_t(-1));
  if (!take('}')) {
    do {
      std::string_view name;
      if (!plainString(name) || !take(':')) return false;
      reader.Key(name);
      if (!value()) return false;
    } while (take(','));
    if (!take('}')) return false;
  }
  reader.end_object();
  skipBlanks();
  return at == text.size();
}

}  // namespace

bool RecordFromJson(const Layout& layout, std::string_view text, std::string& record,
                    JsonRecordError& error) {
  {
    RecordReader plain(layout, record, error);
    if (ReadPlainLine(text, plain)) return !plain.Failed();
  }
  RecordReader reader(layout, record, error);
  Json::sax_parse(text.begin(), text.end(), &reader);
  return !reader.Failed();
}

}  // namespace upfold::mfrec
