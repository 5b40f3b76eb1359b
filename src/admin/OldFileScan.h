#pragma once
// The files the deletion windows list: reject files in the data folder and backups of
// imported remote batches in the remote folder. Each is read record by record through direct
// access for its range of transaction dates and its record count. A file that cannot be read
// is still listed, marked, so that the person sees every file the folder holds.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DosFs.h"
#include "platform/Locale.h"

namespace upfold {

struct AppContext;
class DirectAccess;
class Ui;

// What one deletion window clears.
struct OldFileKind {
  const char* pattern;                      // listing pattern, "trin??.R??"
  bool (*nameRule)(std::string_view name);  // the name rule a listed or deleted file must pass
  int fileNumber;                           // direct-access slot the scan reads through
  const char* fileWord;                     // "reject": "The reject file ... could not be deleted."
};

extern const OldFileKind kRejectFiles;   // TRINws.R01-R99 in the data folder, slot 77
extern const OldFileKind kBatchBackups;  // TRINws.000-999 in the remote folder, slot 78

// Listed in place of the date range of a file that could not be read.
inline constexpr const char* kUnreadableMark = "** could not be read **";

// One file as the scan found it.
struct OldFile {
  std::string name;      // upper case, as listed
  std::string diskName;  // as it stands on disk: the file read, checked and deleted
  DirEntry seen;         // size and last-written time when it was read
  bool readable = false;
  std::string failure;  // why it could not be read
  // Smallest and largest transaction date text; a file without records keeps these.
  std::string firstDate = "999999";
  std::string lastDate = "000000";
  std::uint64_t count = 0;

  // First date, last date, name and the count right-aligned in five, blank-separated: the
  // order of the "Date" sort.
  std::string SummaryText() const;
  // Same contents as read: readable with the same dates and count, or unreadable both.
  bool SameContents(const OldFile& other) const;
};

// A file's DOS path in a folder given with or without its trailing backslash.
std::string PathInFolder(const std::string& folder, const std::string& name);

// Reads every record of the file at path through slot n of access and fills dates and count;
// any failure (the open, a read, a record too short to hold a date, a lock the person gave up
// on) marks the file unreadable with its message instead. The slot is free afterwards.
void ReadOldFile(DirectAccess& access, int n, const std::string& path, OldFile& file);

// Every file of the folder that matches the kind's pattern and name rule, read, in "Date"
// order. Nothing for a blank folder.
std::vector<OldFile> ScanOldFiles(AppContext& ctx, const OldFileKind& kind,
                                  const std::string& folder);

enum class SortOrder { Date, Wsid };

// Date: readable files by their summary text, then unreadable ones by name. Wsid: by
// characters 5 to 10 of the name (WSID, dot, extension), ties by the summary text.
void SortOldFiles(std::vector<OldFile>& files, SortOrder order);

// The file name in ten, five blanks, "first - last" as display dates, five blanks and the
// count right-aligned in five (wider counts shown whole); an unreadable file shows the mark
// instead of dates and count.
std::string ListingLine(const OldFile& file, const DateFormats& formats, Ui& ui);

}  // namespace upfold
