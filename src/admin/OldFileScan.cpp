/*
 * Lists and reads the files of a deletion kind. ScanOldFiles lists the kind's pattern in the
 * folder and keeps the names that pass the name rule. It reads each one through ReadOldFile into
 * an OldFile and sorts the result in Date order. OldFileDeleter also uses ReadOldFile to read a
 * file again before deleting it. SortOldFiles and ListingLine turn the results into the windows'
 * order and text.
 */
#include "admin/OldFileScan.h"

#include <algorithm>
#include <exception>

#include "app/AppContext.h"
#include "app/DateConversions.h"
#include "data/AbortError.h"
#include "data/DirectAccess.h"
#include "data/FixedText.h"
#include "data/Layout.h"
#include "import/RejectAndBackupNames.h"
#include "platform/TextEncoding.h"

namespace upfold {

const OldFileKind kRejectFiles{"trin??.R??", IsRejectFileName, 77, "reject"};
const OldFileKind kBatchBackups{"trin??.???", IsBatchBackupName, 78, "backup"};

namespace {

std::string Upper(std::string text) {
  for (char& c : text) c = Cp1252Upper(c);
  return text;
}

// Where a remote or reject record holds its transaction date text.
const FieldDef& TransDateField() {
  // The field is looked up once, on first use; its offset and length locate the date text inside
  // each record.
  static const FieldDef& field = *FindLayout("RemBatch")->Field("StringTransDate");
  return field;
}

}  // namespace

std::string OldFile::SummaryText() const {
  return firstDate + " " + lastDate + " " + name + " " + RightJust(std::to_string(count), 5);
}

bool OldFile::SameContents(const OldFile& other) const {
  if (readable != other.readable) return false;
  return !readable ||
         (firstDate == other.firstDate && lastDate == other.lastDate && count == other.count);
}

std::string PathInFolder(const std::string& folder, const std::string& name) {
  if (folder.empty() || folder.back() == '\\' || folder.back() == '/') return folder + name;
  return folder + "\\" + name;
}

void ReadOldFile(DirectAccess& access, int n, const std::string& path, OldFile& file) {
  const FieldDef& date = TransDateField();
  const auto end = static_cast<std::size_t>(date.offset + date.length);
  // Results build up in a copy, so file changes as a whole on success, or is marked unreadable on
  // failure.
  OldFile read = file;
  // Because first starts at "999999" and last at "000000", the first record's date replaces both;
  // a file with no records keeps them.
  read.firstDate = "999999";
  read.lastDate = "000000";
  read.count = 0;
  try {
    access.OpenFile(n, path, OpenMode::ReadOnly);
    std::string record;
    bool endOfFile = false;
    access.GetFirstRecord(n, &record, endOfFile);
    while (!endOfFile) {
      if (record.size() < end)
        throw AbortError("Its records are too short to hold a transaction date.");
      const std::string text = record.substr(static_cast<std::size_t>(date.offset),
                                             static_cast<std::size_t>(date.length));
      // The dates are compared as text, character by character.
      read.firstDate = std::min(read.firstDate, text);
      read.lastDate = std::max(read.lastDate, text);
      ++read.count;
      access.GetNextRecord(n, &record, endOfFile);
    }
    access.CloseFile(n);
    read.readable = true;
    read.failure.clear();
    file = read;
  } catch (const std::exception& error) {
    // Frees the slot also when the close itself failed.
    access.ReleaseAllFiles();
    file.readable = false;
    file.failure = error.what();
    file.firstDate = "999999";
    file.lastDate = "000000";
    file.count = 0;
  }
}

std::vector<OldFile> ScanOldFiles(AppContext& ctx, const OldFileKind& kind,
                                  const std::string& folder) {
  std::vector<OldFile> files;
  if (Trim(folder).empty()) return files;
  DirectAccess access(ctx.fs, ctx.clock, ctx.ui, ctx.formats);
  for (const DirEntry& entry : ctx.fs.List(PathInFolder(folder, kind.pattern))) {
    // Names are upper-cased for the name rule and the listing, while diskName keeps the case on
    // disk for reading and deleting.
    const std::string name = Upper(entry.name);
    if (entry.isDirectory || !kind.nameRule(name)) continue;
    OldFile file;
    file.name = name;
    file.diskName = entry.name;
    file.seen = entry;
    ReadOldFile(access, kind.fileNumber, PathInFolder(folder, entry.name), file);
    files.push_back(std::move(file));
  }
  SortOldFiles(files, SortOrder::Date);
  return files;
}

void SortOldFiles(std::vector<OldFile>& files, SortOrder order) {
  if (order == SortOrder::Date) {
    std::stable_sort(files.begin(), files.end(), [](const OldFile& a, const OldFile& b) {
      // Readable files come before unreadable ones; readable files compare by summary text, so the
      // first date leads, and unreadable files compare by name.
      if (a.readable != b.readable) return a.readable;
      return a.readable ? a.SummaryText() < b.SummaryText() : a.name < b.name;
    });
    return;
  }
  std::stable_sort(files.begin(), files.end(), [](const OldFile& a, const OldFile& b) {
    // For "TRIN01.R01" this takes "01.R01": the WSID, the dot and the extension.
    const std::string ka = a.name.substr(4, 6), kb = b.name.substr(4, 6);
    if (ka != kb) return ka < kb;
    return a.SummaryText() < b.SummaryText();
  });
}

std::string ListingLine(const OldFile& file, const DateFormats& formats, Ui& ui) {
  // A readable file with count 12 shows the name padded to ten, five blanks, both display dates,
  // five blanks and "   12".
  std::string line = LeftJust(file.name, 10) + std::string(5, ' ');
  if (!file.readable) return line + kUnreadableMark;
  return line + FileDateToDisplayDate(file.firstDate, true, formats, ui) + " - " +
         FileDateToDisplayDate(file.lastDate, true, formats, ui) + std::string(5, ' ') +
         RightJust(std::to_string(file.count), 5);
}

}  // namespace upfold
