#pragma once
// The import history: one JSON line per run (imports, checks, undone runs) in
// <DataPath>\Upfold\imports.log, appended under a lock and synced, so that weeks later the
// office can tell what was imported, when, from where and for how much, and an undo can find
// what a run did. A torn last line (a killed writer) is skipped when read; the next entry
// starts on a line of its own.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "import/BatchOutcome.h"

namespace upfold {

class DosFs;

// One batch of an entry: what the run did with it, and the file as it was before the run.
struct HistoryBatch {
  BatchOutcome outcome;
  // The batch and its description file under their names on disk before the run (DOS paths),
  // so that an undo gives them back exactly; empty when not known.
  std::string diskPath, diskDescPath;
  std::uint64_t size = 0;
  std::string sha256;  // empty when the file could not be read
};

struct HistoryEntry {
  std::uint64_t run = 0;  // given by Append: one above the highest in the file
  std::string kind;       // "import", "check" or "undo"
  // Local time "YYYY-MM-DD HH:MM:SS"; an interrupted run has only the time it was found.
  std::string started, ended;
  std::string login;        // the user's login name
  std::string machine;      // the computer's host name
  std::string workstation;  // WSID
  std::string workingDate;  // "YYMMDD" as the suite counts it
  std::string version;      // of this program
  std::string hostBatch;    // DOS path of Trin<ws>.s the run posted to (a check: none)
  std::string hostDescFile;
  // "done", "failed" (with message), "interrupted" (a run found unfinished by a later one)
  // or "continued" (a run that went on with an interrupted one); an "undo" entry: "undone".
  std::string outcome;
  std::string message;
  std::uint64_t undoneRun = 0;  // an "undo" entry: the run it took back
  std::vector<HistoryBatch> batches;
};

// The entry as one JSON line without its newline, and back; nullopt for a line that is not
// a whole entry.
std::string HistoryLine(const HistoryEntry& entry);
std::optional<HistoryEntry> ParseHistoryLine(const std::string& line);
// Every whole entry of the file's bytes, in order.
std::vector<HistoryEntry> ParseHistory(const std::string& bytes);

// The history table: headings, then one row per batch of each entry (an entry without
// batches gets one row with an empty batch).
inline constexpr std::array<const char*, 8> kHistoryHeadings = {
    "Run", "Kind", "Time", "Batch", "In file", "Posted", "Rejected", "Outcome"};
using HistoryRow = std::array<std::string, 8>;
std::vector<HistoryRow> HistoryRows(const std::vector<HistoryEntry>& entries);

class ImportHistory {
 public:
  // The history of the office whose data folder is dataPath (a DOS path). fs must outlive
  // this object.
  ImportHistory(const DosFs& fs, std::string dataPath);

  std::string DosPath() const;  // <DataPath>\Upfold\imports.log

  // Numbers the entry and appends it. False with *error set when the file cannot be written.
  bool Append(HistoryEntry& entry, std::string* error);
  // The last n entries (every entry when n is 0), oldest first. A missing file is an empty
  // history; false with *error when the file cannot be read.
  bool ReadLast(std::size_t n, std::vector<HistoryEntry>& entries, std::string* error) const;

  // The size and SHA-256 of a file named by its DOS path; size 0 and an empty digest when it
  // cannot be read.
  void Digest(const std::string& dosPath, HistoryBatch& batch) const;

 private:
  const DosFs& fs_;
  std::string dataPath_;
};

// The program's version, as entries record it.
const char* ProgramVersion();
// Local time as entries record it.
std::string HistoryTime(std::int64_t secondsSinceEpoch);

}  // namespace upfold
