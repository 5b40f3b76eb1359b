/*
 * Deletes the chosen files one pair at a time. Delete checks the name in the line again, then asks
 * ReasonToKeep whether the file still matches the scan and whether either file is held. Only then
 * does it delete the file, and after it the description file. Every problem goes through Report,
 * which shows it and sets failed_; deleted_ counts only main files removed.
 */
#include "admin/OldFileDeletion.h"

#include "app/AppContext.h"
#include "data/FixedText.h"
#include "data/Ui.h"
#include "import/RejectAndBackupNames.h"
#include "platform/DosFs.h"
#include "platform/TextEncoding.h"

namespace upfold {

namespace {

// Names must have equal length and equal letters after code page 1252 upper-casing, so
// "trin01.r01" matches "TRIN01.R01".
bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Cp1252Upper(a[i]) != Cp1252Upper(b[i])) return false;
  return true;
}

}  // namespace

OldFileDeleter::OldFileDeleter(AppContext& ctx, const OldFileKind& kind, std::string folder)
    : ctx_(ctx),
      kind_(kind),
      folder_(std::move(folder)),
      access_(ctx.fs, ctx.clock, ctx.ui, ctx.formats) {}

void OldFileDeleter::Report(const std::string& text) {
  ctx_.ui.Information(text);
  failed_ = true;
}

std::string OldFileDeleter::ReasonToKeep(const OldFile& file, const std::string& path,
                                         const std::string& descPath) {
  const std::string word = std::string("The ") + kind_.fileWord + " file " + path;
  const std::string both = ". It and its description file " + descPath + " were not deleted.";
  const DirEntry* now = nullptr;
  const std::vector<DirEntry> found = ctx_.fs.List(path);
  // The listing of the exact path is searched for a non-directory entry with the disk name;
  // finding none means the file is gone.
  for (const DirEntry& entry : found)
    if (entry.name == file.diskName && !entry.isDirectory) now = &entry;
  if (now == nullptr)
    return word + " is no longer there. Its description file " + descPath + " was not deleted.";
  OldFile again = file;
  // The file is read again only while its size and time still match; otherwise again keeps the old
  // contents, and the size or time test below reports the change.
  if (now->size == file.seen.size && now->lastWrite == file.seen.lastWrite)
    ReadOldFile(access_, kind_.fileNumber, path, again);
  if (now->size != file.seen.size || now->lastWrite != file.seen.lastWrite ||
      !again.SameContents(file))
    return word + " has changed since the list was made" + both;
  const auto held = [this](const std::string& dosPath) { return ctx_.fs.IsHeld(dosPath); };
  if (held(path)) return word + " is in use by another program" + both;
  if (held(descPath))
    return "The description file " + descPath + " of the " + kind_.fileWord + " file " + path +
           " is in use by another program. Neither file was deleted.";
  return {};
}

bool OldFileDeleter::Delete(const std::string& line, const OldFile& file) {
  // The name is taken from the line again and must still be one the kind may delete.
  const std::string name = Trim(line.substr(0, 10));
  if (!kind_.nameRule(name) || !SameName(name, file.diskName)) {
    Report("The file " + PathInFolder(folder_, name) + " is not a " + kind_.fileWord +
           " file. It was not deleted.");
    return false;
  }
  const std::string path = PathInFolder(folder_, file.diskName);
  const std::string descPath = PathInFolder(folder_, PairedDescFileName(file.diskName));
  if (const std::string reason = ReasonToKeep(file, path, descPath); !reason.empty()) {
    Report(reason);
    return false;
  }
  const std::string failed = std::string("The ") + kind_.fileWord + " file ";
  if (!ctx_.fs.DeleteFile(path)) {
    // A description file without its batch would be of no use to anyone: it stays too.
    Report(failed + path + " could not be deleted.");
    return false;
  }
  ++deleted_;
  // The file itself is gone by now, so it counts as deleted and true is returned even if its
  // description file stays; that failure is still noted.
  if (!ctx_.fs.DeleteFile(descPath)) Report(failed + descPath + " could not be deleted.");
  return true;
}

}  // namespace upfold
