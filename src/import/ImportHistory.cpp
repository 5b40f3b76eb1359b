/*
 * Builds and reads the lines of the import history and keeps its file. HistoryLine turns an entry
 * into one JSON object, with the 8-bit texts converted to UTF-8. ParseHistoryLine and ParseHistory
 * turn the file's bytes back into entries and drop any line that does not parse or has no run
 * number or outcome. ImportHistory::Append numbers each entry from the lines already in the file
 * and adds it, either to a host file or through the database drive. ReadLast returns the latest
 * entries, Digest records a batch file's size and SHA-256, and HistoryRows flattens entries into
 * the table's rows.
 */
#include "import/ImportHistory.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <exception>
#include <nlohmann/json.hpp>

#include "platform/DosFs.h"
#include "platform/FileDigest.h"
#include "platform/LockedAppend.h"

namespace upfold {

namespace {

using Json = nlohmann::ordered_json;

// Texts in the data files are Windows-1252; JSON wants UTF-8. Bytes above 0x7f are taken as
// Latin-1, which is right for every letter a path or name of the suite holds.
std::string ToUtf8(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      // Each byte from 0x80 up becomes two bytes with a 0xc2 or 0xc3 lead: 0xe9 gives 0xc3 0xa9.
      out += static_cast<char>(0xc0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3f));
    }
  }
  return out;
}

// Undoes ToUtf8 for two-byte sequences only: 0xc3 0xa9 gives (0x03 << 6) | 0x29 = 0xe9. Any other
// byte is copied as it is, including the bytes of a longer sequence and a lead byte at the very
// end.
std::string FromUtf8(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if ((c & 0xe0) == 0xc0 && i + 1 < text.size()) {
      out += static_cast<char>(((c & 0x1f) << 6) | (static_cast<unsigned char>(text[++i]) & 0x3f));
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// A missing key or a value of another type reads as an empty text, so an entry with absent fields
// still loads.
std::string Text(const Json& object, const char* name) {
  const auto it = object.find(name);
  return it != object.end() && it->is_string() ? FromUtf8(it->get<std::string>()) : std::string();
}

// Only non-negative integers count. A missing key, a negative number, a fraction or a text reads
// as 0, which is why ParseHistoryLine treats a run of 0 as no entry.
std::uint64_t Count(const Json& object, const char* name) {
  const auto it = object.find(name);
  return it != object.end() && it->is_number_unsigned() ? it->get<std::uint64_t>() : 0;
}

// Any JSON number, integer or not, is taken; anything else reads as 0.
double Amount(const Json& object, const char* name) {
  const auto it = object.find(name);
  return it != object.end() && it->is_number() ? it->get<double>() : 0;
}

// Amounts to the cent, hours to the hundredth: what the files hold.
double Round2(double value) {
  // Rounds half away from zero at the hundredth: 7.256 becomes llround(725.6) = 726, then 7.26.
  return static_cast<double>(std::llround(value * 100)) / 100;
}

}  // namespace

std::string HistoryLine(const HistoryEntry& e) {
  Json batches = Json::array();
  for (const HistoryBatch& b : e.batches) {
    const BatchOutcome& o = b.outcome;
    batches.push_back(Json{{"path", ToUtf8(o.remoteFile)},
                           {"size", b.size},
                           {"sha256", b.sha256},
                           {"inFile", o.inFile},
                           {"skipped", o.skipped},
                           {"posted", o.posted},
                           {"rejected", o.rejected},
                           {"firstSeq", o.firstSeq},
                           {"lastSeq", o.lastSeq},
                           {"hours", Round2(o.hours)},
                           {"fees", Round2(o.fees)},
                           {"costs", Round2(o.costs)},
                           {"rejectFile", ToUtf8(o.rejectFile)},
                           {"rejectDescFile", ToUtf8(o.rejectDescFile)},
                           {"rejectFileKind", o.rejectFileKind},
                           {"renamedFile", ToUtf8(o.renamedFile)},
                           {"renamedDescFile", ToUtf8(o.renamedDescFile)},
                           {"failed", o.failed}});
    // These three keys are written only when set; ParseHistoryLine reads their absence as false or
    // empty.
    if (o.duplicatesSkipped) batches.back()["duplicatesSkipped"] = true;
    if (!b.diskPath.empty()) batches.back()["diskPath"] = ToUtf8(b.diskPath);
    if (!b.diskDescPath.empty()) batches.back()["diskDescPath"] = ToUtf8(b.diskDescPath);
  }
  const Json line{{"run", e.run},
                  {"kind", e.kind},
                  {"started", e.started},
                  {"ended", e.ended},
                  {"login", ToUtf8(e.login)},
                  {"machine", ToUtf8(e.machine)},
                  {"workstation", ToUtf8(e.workstation)},
                  {"workingDate", e.workingDate},
                  {"version", e.version},
                  {"hostBatch", ToUtf8(e.hostBatch)},
                  {"hostDescFile", ToUtf8(e.hostDescFile)},
                  {"outcome", e.outcome},
                  {"message", ToUtf8(e.message)},
                  {"batches", batches}};
  // undoneRun is added to a copy after the other keys, so it comes last in the line. It is written
  // only when the entry names a run; a reader that finds no key takes 0.
  if (e.undoneRun != 0) {
    Json withUndone = line;
    withUndone["undoneRun"] = e.undoneRun;
    // The replace handler puts U+FFFD in place of invalid UTF-8 instead of throwing. This matters
    // for texts not passed through ToUtf8, such as kind, outcome or sha256.
    return withUndone.dump(-1, ' ', false, Json::error_handler_t::replace);
  }
  return line.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// A torn, empty or otherwise unparsable line yields nullopt instead of an exception.
std::optional<HistoryEntry> ParseHistoryLine(const std::string& line) {
  Json object;
  try {
    object = Json::parse(line);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  // An object without a positive run or without an outcome key is no entry, so such a line is
  // skipped just like a torn one.
  if (!object.is_object() || Count(object, "run") == 0 || !object.contains("outcome"))
    return std::nullopt;
  HistoryEntry e;
  e.run = Count(object, "run");
  e.kind = Text(object, "kind");
  e.started = Text(object, "started");
  e.ended = Text(object, "ended");
  e.login = Text(object, "login");
  e.machine = Text(object, "machine");
  e.workstation = Text(object, "workstation");
  e.workingDate = Text(object, "workingDate");
  e.version = Text(object, "version");
  e.hostBatch = Text(object, "hostBatch");
  e.hostDescFile = Text(object, "hostDescFile");
  e.outcome = Text(object, "outcome");
  e.message = Text(object, "message");
  e.undoneRun = Count(object, "undoneRun");
  if (const auto it = object.find("batches"); it != object.end() && it->is_array()) {
    for (const Json& j : *it) {
      // Members of the batches array that are not objects are skipped; the others keep their
      // order.
      if (!j.is_object()) continue;
      HistoryBatch b;
      BatchOutcome& o = b.outcome;
      o.remoteFile = Text(j, "path");
      b.size = Count(j, "size");
      b.sha256 = Text(j, "sha256");
      o.inFile = Count(j, "inFile");
      o.skipped = Count(j, "skipped");
      o.posted = Count(j, "posted");
      o.rejected = Count(j, "rejected");
      o.firstSeq = Count(j, "firstSeq");
      o.lastSeq = Count(j, "lastSeq");
      o.hours = Amount(j, "hours");
      o.fees = Amount(j, "fees");
      o.costs = Amount(j, "costs");
      o.rejectFile = Text(j, "rejectFile");
      o.rejectDescFile = Text(j, "rejectDescFile");
      o.rejectFileKind = Text(j, "rejectFileKind");
      o.renamedFile = Text(j, "renamedFile");
      o.renamedDescFile = Text(j, "renamedDescFile");
      // A missing key reads as false.
      o.failed = j.value("failed", false);
      o.duplicatesSkipped = j.value("duplicatesSkipped", false);
      b.diskPath = Text(j, "diskPath");
      b.diskDescPath = Text(j, "diskDescPath");
      e.batches.push_back(std::move(b));
    }
  }
  return e;
}

// Lines are split on '\n' only; a '\r' left at a line's end is JSON whitespace and still parses. A
// last line without a newline is read as well. Unreadable lines drop out, and the remaining
// entries keep the file's order.
std::vector<HistoryEntry> ParseHistory(const std::string& bytes) {
  std::vector<HistoryEntry> entries;
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t end = bytes.find('\n', at);
    if (end == std::string::npos) end = bytes.size();
    if (auto entry = ParseHistoryLine(bytes.substr(at, end - at))) entries.push_back(*entry);
    at = end + 1;
  }
  return entries;
}

std::vector<HistoryRow> HistoryRows(const std::vector<HistoryEntry>& entries) {
  std::vector<HistoryRow> rows;
  for (const HistoryEntry& e : entries) {
    std::string outcome = e.outcome;
    // For example, an undo entry that took back run 7 with the message "x\ry" shows "undone run 7:
    // x".
    if (e.undoneRun != 0) outcome += " run " + std::to_string(e.undoneRun);
    if (!e.message.empty()) {
      // The message's first line; the rest stays in the file.
      const std::string first = e.message.substr(0, e.message.find_first_of("\r\n"));
      outcome += ": " + first;
    }
    const auto row = [&](const BatchOutcome* o) {
      // The Time column shows started, or ended when started is empty, which is the case for a run
      // found interrupted.
      rows.push_back({std::to_string(e.run), e.kind, e.started.empty() ? e.ended : e.started,
                      o ? o->remoteFile : "", o ? std::to_string(o->inFile) : "",
                      o ? std::to_string(o->posted) : "", o ? std::to_string(o->rejected) : "",
                      o && o->duplicatesSkipped ? "skipped: already imported" : outcome});
    };
    // An entry without batches still gets one row, with the batch columns empty.
    if (e.batches.empty()) row(nullptr);
    for (const HistoryBatch& b : e.batches) row(&b.outcome);
  }
  return rows;
}

ImportHistory::ImportHistory(const DosFs& fs, std::string dataPath)
    : fs_(fs), dataPath_(std::move(dataPath)) {}

std::string ImportHistory::DosPath() const {
  return dataPath_ + "\\Upfold\\imports.log";
}

bool ImportHistory::Append(HistoryEntry& entry, std::string* error) {
  // The host file is used when the DOS path maps to a host path; otherwise the database drive is
  // used. When neither reaches the file, the call fails with a message.
  const std::optional<std::string> host = fs_.ToHost(DosPath());
  const bool database = !host && fs_.OnDatabaseDrive(DosPath());
  if (!host && !database) {
    if (error) *error = "No drive reaches " + DosPath() + ".";
    return false;
  }
  // The append call hands this callback the file's current contents, and the entry is numbered one
  // above the highest run found there; an empty file gives run 1. entry.run is also set on the
  // caller's entry, so the caller learns the number it was given.
  const auto makeLine = [&entry](const std::string& current) {
    std::uint64_t last = 0;
    for (const HistoryEntry& e : ParseHistory(current)) last = std::max(last, e.run);
    entry.run = last + 1;
    return HistoryLine(entry);
  };
  // An exception from either path becomes false, with its text placed in *error.
  try {
    if (database) {
      const FsResult added = fs_.AppendLine(DosPath(), makeLine);
      if (!added && error) *error = added.message;
      return added.ok;
    }
    AppendLineLocked(*host, makeLine);
    return true;
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return false;
  }
}

bool ImportHistory::ReadLast(std::size_t n, std::vector<HistoryEntry>& entries,
                             std::string* error) const {
  // Cleared first, so a failure or an unreachable drive leaves no stale entries.
  entries.clear();
  const std::optional<std::string> host = fs_.ToHost(DosPath());
  const bool database = !host && fs_.OnDatabaseDrive(DosPath());
  // A data path that no drive reaches reads as an empty history, whereas Append fails in the same
  // case.
  if (!host && !database) return true;
  try {
    if (host) {
      entries = ParseHistory(ReadLockedFile(*host));
    } else {
      // A row is read whole: no lock needed.
      std::string bytes;
      const FsResult read = fs_.ReadFile(DosPath(), bytes);
      // A missing file or path means no imports have happened yet, so the result is an empty
      // history and true.
      if (!read && read.message != fsmsg::kFileNotFound && read.message != fsmsg::kPathNotFound) {
        if (error) *error = read.message;
        return false;
      }
      entries = ParseHistory(bytes);
    }
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return false;
  }
  // Keeps the newest n entries: with 10 entries and n = 3, the first 7 are erased. An n of 0 keeps
  // them all.
  if (n > 0 && entries.size() > n) entries.erase(entries.begin(), entries.end() - n);
  return true;
}

void ImportHistory::Digest(const std::string& dosPath, HistoryBatch& batch) const {
  const std::optional<std::string> host = fs_.ToHost(dosPath);
  std::optional<FileDigest> digest = host ? DigestFile(*host) : std::nullopt;
  std::string bytes;
  // ReadFile is tried only when there is no host path, so a host file that DigestFile cannot read
  // still ends with size 0 and an empty digest.
  if (!host && fs_.ReadFile(dosPath, bytes))  // a plain file of a database drive
    digest = FileDigest{bytes.size(), Sha256Hex(bytes)};
  batch.size = digest ? digest->size : 0;
  batch.sha256 = digest ? digest->sha256 : std::string();
}

const char* ProgramVersion() {
  return UPFOLD_VERSION;
}

std::string HistoryTime(std::int64_t secondsSinceEpoch) {
  const std::time_t t = static_cast<std::time_t>(secondsSinceEpoch);
  std::tm local{};
  // localtime_r converts to local time. The formatted text is 19 characters, which fits in the
  // 32-byte buffer.
  localtime_r(&t, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

}  // namespace upfold
