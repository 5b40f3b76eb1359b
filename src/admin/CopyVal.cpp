/*
 * Lets the user pick a destination folder and packs the validation files into an archive there
 * with an external archiver. FormShow chooses the starting drive and folder from the stored backup
 * path, or else the data path's drive, and turns away database drives and drives that are not
 * ready. SetDrive and SetDirectory keep drive_, directory_ and the panel text in step. OkBBClick
 * writes the list of files, stores the target and runs the archiver through RunArchiver, which
 * waits for it and checks that the archive was written. busy_ blocks OK and Cancel during the run,
 * and guard_ holds the panel text while the drive is reset.
 */
#include "admin/CopyVal.h"

#include <cctype>
#include <exception>
#include <optional>

#include "admin/WsidListFile.h"
#include "app/AppContext.h"
#include "app/HostRegistry.h"
#include "data/FixedText.h"
#include "data/Ui.h"
#include "platform/DosPath.h"
#include "platform/Process.h"

namespace upfold {

namespace {

// The drive letter a DOS path starts with; nullopt without one.
std::optional<char> DriveOf(const std::string& dosPath) {
  // Only a letter followed by a colon counts, and it is upper-cased: "c:\x" gives 'C', while
  // "\\server" and "1:" give nullopt.
  if (dosPath.size() >= 2 && dosPath[1] == ':' &&
      std::isalpha(static_cast<unsigned char>(dosPath[0])))
    return static_cast<char>(std::toupper(static_cast<unsigned char>(dosPath[0])));
  return std::nullopt;
}

std::string Root(char drive) {
  return std::string(1, drive) + ":\\";
}

std::string Join(const std::string& folder, const std::string& name) {
  // A root already ends in a backslash: Join("C:\", "*.*") gives "C:\*.*", and Join("C:\MFW",
  // "*.*") gives "C:\MFW\*.*".
  return folder.ends_with('\\') ? folder + name : folder + "\\" + name;
}

std::string DatabaseDriveRefused(char drive) {
  return "Drive " + std::string(1, drive) +
         ": is a database drive, which keeps no host files: the validation files cannot be "
         "copied there.";
}

}  // namespace

std::string ArchiverCommandLine(const std::string& pgmDir, const std::string& target,
                                const std::string& listFile) {
  // The target is joined directly to kValidationArchive with nothing between them, which is why
  // OkBBClick passes the target without its trailing backslash.
  return pgmDir + "\\pkzip25  -add  -span  " + target + kValidationArchive + "  @" + listFile;
}

CopyVal::CopyVal(AppContext& ctx, ProcessLauncher& launcher, std::function<bool()> terminating)
    : ctx_(ctx), launcher_(launcher), terminating_(std::move(terminating)) {}

std::string CopyVal::Panel5() const {
  return " Data path: " + ctx_.values.DataPath;
}

std::string CopyVal::ListFilePath() const {
  // The WSID is the extension: DataPath "C:\DATA" with WSID "07" gives "C:\DATA\remlist.07".
  return ctx_.values.DataPath + "\\remlist." + ctx_.values.WSID;
}

bool CopyVal::IsDriveReady(char drive) const {
  return ctx_.fs.DriveReady(drive);
}

std::vector<char> CopyVal::Drives() const {
  return ctx_.fs.Drives();
}

void CopyVal::FormShow(int clientHeight) {
  Ui& ui = ctx_.ui;
  const bool diagnostic = ctx_.values.DiagnosticSwitch == "G";
  if (diagnostic) ui.Plain("ClientHeight = " + std::to_string(clientHeight));
  const std::string stored = ReadHostValue(ctx_.registry, ui, kMasterFileBackupPath);
  std::string start = stored;
  if (diagnostic) ui.Plain("TempBackUpPath = " + start);
  // A blank stored path falls back to the data path's first two characters, its drive, such as
  // "C:".
  if (Trim(start).empty()) start = ctx_.values.DataPath.substr(0, 2);
  if (diagnostic) ui.Plain("TempBackUpPath = " + start);

  // A start with no drive letter skips both tests and reaches the not-ready branch.
  const std::optional<char> drive = DriveOf(start);
  if (drive && ctx_.fs.IsDatabaseDrive(*drive)) {
    // The archive is carried away in a folder: a database drive, the data folder's by default,
    // cannot take it, so the list starts on the program's drive; a stored target there is named.
    if (!Trim(stored).empty()) ui.Error(DatabaseDriveRefused(*drive));
    const std::optional<char> programDrive = DriveOf(ctx_.values.PgmDir);
    SetDrive(programDrive ? *programDrive : 'C');
  } else if (drive && IsDriveReady(*drive)) {
    drive_ = *drive;
    // A folder that is gone leaves the list on the nearest folder above it that is there.
    std::optional<DosPath> path = ParseDosPath(start, Root(*drive));
    // Walking up: with "D:\BACK\OLD" missing, the list stops at "D:\BACK", or at "D:\" if BACK is
    // missing too.
    while (path && !path->parts.empty() && !ctx_.fs.DirectoryExists(path->ToString()))
      path->parts.pop_back();
    std::string folder = path ? path->ToString() : Root(*drive);
    // Spelt as the folders are named on disk, as the directory list shows them.
    if (const std::optional<std::string> host = ctx_.fs.ToHost(folder))
      folder = ctx_.fs.ToDos(*host).value_or(folder);
    SetDirectory(folder);
  } else {
    // The message names the drive letter, or the trimmed text when the start has no letter.
    ui.Error("Drive " + (drive ? std::string(1, *drive) + ":" : Trim(start)) + " is not ready.");
    const std::optional<char> programDrive = DriveOf(ctx_.values.PgmDir);
    SetDrive(programDrive ? *programDrive : 'C');
  }
}

bool CopyVal::DriveComboBox1Click(char drive) {
  // Upper-cased so that it compares equal to drive_ and to the letters DriveOf returns.
  drive = static_cast<char>(std::toupper(static_cast<unsigned char>(drive)));
  if (ctx_.fs.IsDatabaseDrive(drive)) {
    ctx_.ui.Plain(DatabaseDriveRefused(drive));
    return false;
  }
  if (!IsDriveReady(drive)) {
    ctx_.ui.Plain("Drive " + std::string(1, drive) + ": is not ready.");
    return false;
  }
  SetDrive(drive);
  return true;
}

void CopyVal::DirectoryListBox1Change(const std::string& dosDir) {
  SetDirectory(dosDir);
}

void CopyVal::SetDrive(char drive) {
  // A repeated pick of the same drive keeps the chosen folder. The first call finds directory_
  // empty, so it always sets a folder.
  if (drive == drive_ && !directory_.empty()) return;
  drive_ = drive;
  // The list goes to the drive's current folder: this program's own on its drive, else the root.
  const std::string current = ctx_.fs.CurrentDirectory();
  // For example, a current folder of "C:\MFW" opens at C:\MFW when drive C is picked, but at "D:\"
  // when drive D is picked.
  SetDirectory(DriveOf(current) == drive && ctx_.fs.DirectoryExists(current) ? current
                                                                             : Root(drive));
}

void CopyVal::SetDirectory(const std::string& dosDir) {
  directory_ = dosDir;
  // A folder on another drive moves drive_ with it, so the two never disagree.
  if (const std::optional<char> drive = DriveOf(dosDir)) drive_ = *drive;
  if (!guard_) panel6_ = " Copy to: " + dosDir;
}

std::vector<CopyVal::DirItem> CopyVal::DirectoryItems() const {
  std::vector<DirItem> items;
  const std::optional<DosPath> path = ParseDosPath(directory_, Root(drive_));
  if (!path) return items;
  DosPath walk{path->drive, {}};
  items.push_back({Root(path->drive), walk.ToString(), 0, path->parts.empty()});
  for (std::size_t i = 0; i < path->parts.size(); ++i) {
    walk.parts.push_back(path->parts[i]);
    items.push_back(
        {path->parts[i], walk.ToString(), static_cast<int>(i + 1), i + 1 == path->parts.size()});
  }
  const int level = static_cast<int>(path->parts.size()) + 1;
  for (const DirEntry& entry : ctx_.fs.List(Join(directory_, "*.*"))) {
    if (entry.isDirectory)
      items.push_back({entry.name, Join(directory_, entry.name), level, false});
  }
  return items;
}

std::vector<std::string> CopyVal::Files() const {
  std::vector<std::string> names;
  for (const DirEntry& entry : ctx_.fs.List(Join(directory_, "*.*")))
    if (!entry.isDirectory) names.push_back(entry.name);
  return names;
}

bool CopyVal::CancelBBClick() {
  // Refused while the archiver runs; false tells the caller to keep the dialog open.
  if (busy_) return false;
  target_.clear();
  closeRequested_ = true;
  return true;
}

void CopyVal::OkBBClick() {
  if (busy_) return;
  Ui& ui = ctx_.ui;
  const RunValues& values = ctx_.values;
  if (ui.Ask(MessageKind::Information,
             "If you are copying to a diskette that has a spanned file on it - you must delete "
             "that file before proceeding.\r\rDo you wish to continue?",
             Buttons::YesNo) != Answer::Yes)
    return;
  ui.HourglassCursor();
  target_.clear();
  guard_ = false;

  if (!IsDriveReady(drive_)) {
    ui.ArrowCursor();
    ui.Error("Drive (" + std::string(1, drive_) + ") is not ready.");
    return;
  }

  const std::string oldList = values.DataPath + "\\Remlist." + values.WSID;
  // An old list that exists but cannot be deleted stops the run before any file is written.
  if (ctx_.fs.FileExists(oldList) && !ctx_.fs.DeleteFile(oldList)) {
    ui.ArrowCursor();
    ui.Warning("Warning!!  We were unable to delete the old file " + oldList +
               ".\r\rPlease delete this file using windows explorer or \r\r" + kContactLine);
    return;
  }
  std::vector<std::string> lines;
  // Each name is appended to DataPath as it is, with no separator added here.
  for (const char* name : kValidationFiles) lines.push_back(values.DataPath + name);
  const FsResult listed = WriteWsidList(ctx_.fs, ListFilePath(), lines);
  if (!listed) {
    // Without its list the archiver would pack nothing: nothing is started.
    ui.ArrowCursor();
    ui.Error("We were unable to write the file " + ListFilePath() + ".\r\r" + listed.message +
             kContactLine);
    return;
  }

  // The label's text; a trailing backslash (a drive's root, C:\) is cut: C:.
  std::string target = directory_;
  const std::string trimmed = Trim(target);
  // Only a target ending in a backslash is replaced by its trimmed form; any other keeps
  // directory_ untrimmed.
  if (!trimmed.empty() && trimmed.back() == '\\') target = trimmed.substr(0, trimmed.size() - 1);
  target_ = target;
  // FormShow reads this value back on the next opening to start the list there.
  WriteHostValue(ctx_.registry, ui, kMasterFileBackupPath, target);

  // With guard_ set, the SetDrive call below moves the list without overwriting the "Copy to:"
  // panel already shown.
  guard_ = true;
  // The drive box lists folder drives only: a data folder on a database drive is not among them.
  if (const std::optional<char> dataDrive = DriveOf(values.DataPath);
      dataDrive && !ctx_.fs.IsDatabaseDrive(*dataDrive))
    SetDrive(*dataDrive);
  guard_ = false;

  const std::string commandLine =
      ArchiverCommandLine(values.PgmDir, target, values.DataPath + "\\Remlist." + values.WSID);
  bool keepOpen = false;
  // RunArchiver pumps messages while it waits, so OK and Cancel clicks during the run find busy_
  // set and are ignored.
  busy_ = true;
  RunArchiver(commandLine, target + kValidationArchive, keepOpen);
  busy_ = false;
  // After a failed archive the dialog stays open with the arrow cursor already restored; every
  // other outcome closes it.
  if (keepOpen) return;
  ui.ArrowCursor();
  closeRequested_ = true;
}

void CopyVal::RunArchiver(const std::string& commandLine, const std::string& archive,
                          bool& keepOpen) {
  Ui& ui = ctx_.ui;
  try {
    // What was there before; the run must leave a file of its own.
    const std::optional<FileStamp> before = ctx_.fs.Stamp(archive);
    StartResult started = launcher_.Start(commandLine, WindowShow::Normal);
    if (!started) {
      ui.ArrowCursor();
      ui.Plain(std::string("We are unable to run Pkzip25 to zip your validation files at this "
                           "time.") +
               kContactLine);
      return;
    }
    started.process->WaitUntilReady(10000);
    const WaitResult waited = WaitForExit(*started.process, ctx_.clock, [&] {
      ui.ProcessMessages();
      // Returning false ends the wait early; an empty terminating_ never ends it.
      return !(terminating_ && terminating_());
    });
    // Leaves keepOpen false, so OkBBClick closes the dialog while the application shuts down.
    if (!waited.exited) return;  // the application is closing
    if (waited.exitCode != 0) {
      ui.ArrowCursor();
      ui.Plain("Pkzip25 reported an error (exit code " + std::to_string(waited.exitCode) +
               ") while creating the zipped validation file, " + archive + "." + kContactLine);
      keepOpen = true;
      return;
    }
    const std::optional<FileStamp> after = ctx_.fs.Stamp(archive);
    if (!after || after == before) {
      ui.ArrowCursor();
      ui.Plain("The zipped validation file, " + archive + " was not created." + kContactLine);
      keepOpen = true;
    }
  } catch (const std::exception&) {
    // Any std::exception raised while starting or waiting reports the command line. keepOpen stays
    // false, so the dialog closes.
    ui.ArrowCursor();
    ui.Plain("Unable to create process " + commandLine);
  }
}

}  // namespace upfold
