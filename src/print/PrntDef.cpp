/*
 * Runs the printing choices dialog as plain state: Open resets everything, builds the printer
 * list, loads the report's settings and sets up the drive, folder and radio groups. Clicks and
 * field events then change view_ and the PrintChoices reached through choices_. Ok runs IsAllDone,
 * which uses MainChoiceDone while the main group shows and FileExistsDone once an existing file
 * has swapped in the file-exists group. Every method except Closed dereferences choices_, so Open
 * must come first; Closed ends each opening.
 */
#include "print/PrntDef.h"

#include <cctype>

#include "app/AppContext.h"
#include "app/HostRegistry.h"
#include "data/FixedText.h"
#include "data/Ui.h"
#include "platform/DosFs.h"
#include "platform/TextEncoding.h"
#include "print/NewPrintFile.h"
#include "print/PdfComponent.h"
#include "print/PrintChoices.h"
#include "print/PrintFileName.h"
#include "print/PrinterList.h"

namespace upfold {

namespace {

constexpr const char* kDefPrintToFilePath = "DefPrintToFilePath";

// "d:\X" gives 'D'; a path without a letter and a colon gives '\0', which callers treat as having
// no drive.
char DriveOf(const std::string& path) {
  return path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))
             ? UpperAscii(path[0])
             : '\0';
}

// Keeps a root's backslash: "C:\OUT\\" gives "C:\OUT", while "C:\" stays as it is.
std::string WithoutTrailingBackslash(std::string path) {
  while (path.size() > 3 && path.back() == '\\') path.pop_back();
  return path;
}

}  // namespace

PrntDef::PrntDef(AppContext& context, Printers& printers, PrinterList& printerList)
    : ctx_(context),
      printers_(printers),
      printerList_(printerList),
      directoryCheck_(context.registry, context.fs, context.ui),
      settingsStore_(context, printerList) {}

std::string PrntDef::DataDrive() const {
  char drive = DriveOf(ctx_.values.DataPath);
  // Print files stay on folder drives: a data folder on a database drive gives way to the
  // program folder's drive.
  if (drive && ctx_.fs.IsDatabaseDrive(drive)) drive = DriveOf(ctx_.values.PgmDir);
  // Example: DataPath "E:\DATA" on a database drive with PgmDir "D:\PGM" gives "D:". When neither
  // path has a drive letter the result is "C:".
  return std::string(1, drive ? drive : 'C') + ":";
}

// choices_ must already be set. PrintSize and PageLen are left for the settings load to fill.
void PrntDef::Initialize(int reportNum) {
  PrintChoices& c = *choices_;
  c.PrintToScreen = false;
  c.PrintDest = kPrintNothing;
  c.PrinterName.clear();
  c.PrintFilePath.clear();
  c.PrintFileName.clear();
  c.PrintPathFileName.clear();
  c.PrntNum = "10";
  c.PrintReportNum = reportNum;
  settings_ = PrintSettings{};
  view_ = PrntDefView{};
  // The caption is made afresh at each opening, so the suffix never piles up or stays on.
  if (reportNum == kRejectReportRetry) view_.caption += kUnpostingSuffix;
  previousFileExists_ = FileExists::None;
  nameChecked_ = nameRefused_ = false;
  pdfWanted_ = false;
  closedByButton_ = false;
}

bool PrntDef::Open(int reportNum, PrintChoices& choices) {
  choices_ = &choices;
  Initialize(reportNum);
  printerList_.Build(printers_, ctx_.ui);
  // A refused load leaves the choices printing nothing.
  if (!settingsStore_.GetPrintTBInfo(choices, settings_)) {
    choices.PrintDest = kPrintNothing;
    return false;
  }
  // A report kept to files refuses the printer and the screen for this opening only.
  view_.printerButtonEnabled = view_.screenButtonEnabled = !settings_.FileOnly;
  // The label uses the stored location, before the fallbacks below fill an empty folder.
  view_.pathLabel = DoPrintPathFileName(choices.PrintFilePath, choices.PrintFileName);

  if (Trim(choices.PrintFilePath).empty()) {
    // Fallback order for the folder: the stored folder, then the host value saved by an earlier
    // OK, then the data drive's root.
    choices.PrintFilePath = ReadHostValue(ctx_.registry, ctx_.ui, kDefPrintToFilePath);
    if (Trim(choices.PrintFilePath).empty()) choices.PrintFilePath = DataDrive() + "\\";
  }
  const char drive = DriveOf(choices.PrintFilePath);
  // The drive is taken from the folder when that drive is ready, otherwise from the data drive. A
  // folder that does not exist gives way to the data drive's root, and the drive is then re-read
  // from the folder, so the two always agree.
  view_.drive = drive && ctx_.fs.DriveReady(drive) ? drive : DataDrive()[0];
  const std::string directory = WithoutTrailingBackslash(Trim(choices.PrintFilePath));
  view_.directory = ctx_.fs.DirectoryExists(directory) ? directory : DataDrive() + "\\";
  view_.drive = DriveOf(view_.directory) ? DriveOf(view_.directory) : view_.drive;
  view_.directoryEnabled = true;
  view_.nameEnabled = true;

  view_.mainChoiceVisible = true;
  view_.fileExistsVisible = false;
  ShowAvailPrinters();
  view_.colHeaders = false;

  // Every code other than "N" ("Y", "P", "R") opens in file mode, and ShowNewPrintFileName then
  // proposes the folder and name.
  if (settings_.PrntToFile != "N") {
    ClickPrintTo(PrintTo::File);
    ShowNewPrintFileName();
  } else {
    ClickPrintTo(PrintTo::Printer);
    view_.formatEnabled = false;
  }
  return true;
}

void PrntDef::ShowAvailPrinters() {
  // printerChoice_ picks the entries, the selected index and the orientation from the stored
  // printer name and size.
  const PrinterChoiceView shown =
      printerChoice_.ShowAvailPrinters(printerList_, choices_->PrinterName, choices_->PrintSize);
  view_.printers = shown.entries;
  view_.printer = shown.selected;
  view_.orientation = shown.orientation;
  view_.printersEnabled = view_.orientationEnabled = view_.printerGroupEnabled = true;
}

void PrntDef::SetDirectory(const std::string& directory) {
  view_.directory = directory;
  // A folder without a drive letter leaves the drive as it was.
  if (const char drive = DriveOf(directory)) view_.drive = drive;
  UpdatePathLabel();
}

void PrntDef::UpdatePathLabel() {
  view_.pathLabel = DoPrintPathFileName(view_.directory, view_.name);
}

void PrntDef::ShowNewPrintFileName() {
  // The proposed name is new, so the earlier checks of the name no longer apply and are reset.
  const NewPrintFileFields fields =
      GetNewPrintFileName(*choices_, PdfFormat(), ctx_.values.DataPath, ctx_.fs, ctx_.ui);
  view_.directory = WithoutTrailingBackslash(fields.directory);
  if (const char drive = DriveOf(view_.directory)) view_.drive = drive;
  view_.name = fields.name;
  nameChecked_ = nameRefused_ = false;
  view_.pathLabel = fields.label;
  view_.nameEnabled = view_.directoryEnabled = view_.driveEnabled = true;
}

void PrntDef::ClickPrintTo(PrintTo choice) {
  // While printerButtonEnabled is false (a files-only report), both Printer and Screen are
  // ignored; Screen follows this flag, not screenButtonEnabled.
  if (!view_.printerButtonEnabled && (choice == PrintTo::Printer || choice == PrintTo::Screen))
    return;
  view_.colHeaders = false;
  view_.printTo = choice;
  switch (choice) {
    case PrintTo::Printer:
      view_.name.clear();
      nameChecked_ = nameRefused_ = false;
      view_.nameEnabled = view_.directoryEnabled = view_.driveEnabled = false;
      view_.printersEnabled = view_.printerGroupEnabled = view_.orientationEnabled = true;
      view_.formatEnabled = false;
      UpdatePathLabel();
      break;
    case PrintTo::File: {
      view_.name = choices_->PrintFileName;
      nameChecked_ = nameRefused_ = false;
      view_.nameEnabled = view_.directoryEnabled = view_.driveEnabled = true;
      view_.formatEnabled = true;
      // Only a format not yet chosen is taken from the settings: "Y" gives Text and "P" gives PDF.
      // Other codes leave None, which IsAllDone turns into Text.
      if (view_.format == FileFormat::None) {
        if (settings_.PrntToFile == "Y") view_.format = FileFormat::Text;
        if (settings_.PrntToFile == "P") view_.format = FileFormat::Pdf;
      }
      // In file mode the printers and the orientation can be used only for PDF, which PdfChosen
      // sends through the selected printer.
      view_.printersEnabled = view_.orientationEnabled = PdfFormat();
      choices_->PrintDest = kPrintToFile;
      UpdatePathLabel();
      break;
    }
    case PrintTo::Screen:
      ctx_.ui.Information(kNoScreenMessage);
      // Screen is never kept: after the message the click becomes File.
      ClickPrintTo(PrintTo::File);
      break;
    case PrintTo::Exit:
    case PrintTo::None:
      break;
  }
}

void PrntDef::ClickFileExists(FileExists choice) {
  // These controls are enabled for every choice, Screen included.
  view_.okEnabled = view_.printersEnabled = view_.printerGroupEnabled = true;
  if (choice == FileExists::Screen) {
    // The screen is not offered for these reports: the earlier choice stays selected.
    ctx_.ui.Information(kNoScreenMessage);
    return;
  }
  view_.fileExists = choice;
  switch (choice) {
    case FileExists::Delete:
      view_.nameEnabled = view_.directoryEnabled = view_.driveEnabled = true;
      break;
    case FileExists::Append:
      view_.nameEnabled = view_.directoryEnabled = view_.driveEnabled = true;
      view_.formatEnabled = true;
      break;
    case FileExists::Change:
      // The name is first reset to the one in the choices; ShowNewPrintFileName then replaces it
      // with a fresh proposal.
      view_.name = choices_->PrintFileName;
      view_.formatEnabled = true;
      ShowNewPrintFileName();
      break;
    case FileExists::Printer:
      view_.nameEnabled = view_.directoryEnabled = view_.driveEnabled = false;
      view_.orientationEnabled = true;
      view_.formatEnabled = false;
      break;
    case FileExists::Exit:
      // Only the destination is dropped here; ClearResults empties the rest when OK is pressed.
      choices_->PrintToScreen = false;
      choices_->PrintDest = kPrintNothing;
      view_.nameEnabled = view_.directoryEnabled = view_.driveEnabled = false;
      view_.printersEnabled = false;
      view_.formatEnabled = false;
      break;
    case FileExists::Screen:
    case FileExists::None:
      break;
  }
}

void PrntDef::ChoosePrinter(int index) {
  // An index outside the shown entries is ignored.
  if (index < 0 || index >= static_cast<int>(view_.printers.size())) return;
  view_.printer = index;
  printerChoice_.Choose(index);
}

void PrntDef::ChooseOrientation(Orientation orientation) {
  view_.orientation = orientation;
  // Unlike the format, the orientation reaches the choices at once, as its size code.
  choices_->PrintSize = OrientationCode(orientation);
}

void PrntDef::ChooseFormat(FileFormat format) {
  view_.format = format;
}

bool PrntDef::ChooseDrive(char drive) {
  drive = UpperAscii(drive);
  // A drive whose size reads as zero or fails counts as not ready; the letter has already been
  // upper-cased.
  if (!ctx_.fs.DriveSize(drive)) {
    ctx_.ui.Error("Drive " + std::string(1, drive) + ": is not ready.");
    return false;
  }
  view_.drive = drive;
  SetDirectory(std::string(1, drive) + ":\\");
  return true;
}

std::vector<char> PrntDef::Drives() const {
  return ctx_.fs.Drives();
}

void PrntDef::ChangeDirectory(const std::string& directory) {
  const std::string folder = WithoutTrailingBackslash(directory);
  // A folder that does not exist is ignored, and the list stays where it was.
  if (ctx_.fs.DirectoryExists(folder)) SetDirectory(folder);
}

// Example: "C:\A\B" gives "C:\" at level 0, "A" at 1 and "B" at 2 (current), then B's subfolders
// at level 3. Empty parts from doubled backslashes are skipped. A folder without "X:" gives no
// items.
std::vector<DirectoryItem> PrntDef::DirectoryItems() const {
  std::vector<DirectoryItem> items;
  const std::string& dir = view_.directory;
  if (dir.size() < 2 || dir[1] != ':') return items;
  std::string path = dir.substr(0, 2) + "\\";
  items.push_back({path, path, 0, false});
  int level = 0;
  std::size_t start = 3;
  while (start < dir.size()) {
    std::size_t end = dir.find('\\', start);
    if (end == std::string::npos) end = dir.size();
    if (end > start) {
      const std::string part = dir.substr(start, end - start);
      path = DoPrintPathFileName(path, part);
      items.push_back({part, path, ++level, false});
    }
    start = end + 1;
  }
  // The root entry was pushed above, so items is never empty here.
  items.back().current = true;
  for (const DirEntry& entry : ctx_.fs.List(DoPrintPathFileName(dir, "*.*"))) {
    if (entry.isDirectory)
      items.push_back({entry.name, DoPrintPathFileName(dir, entry.name), level + 1, false});
  }
  return items;
}

bool PrntDef::LeaveDirectoryList() {
  if (view_.printTo != PrintTo::File) return true;
  // The folder is checked only in file mode.
  if (directoryCheck_.IsPrintFilePathOK(view_.directory, ctx_.values.PgmDir)) return true;
  SetDirectory(DataDrive() + "\\");
  return false;
}

bool PrntDef::TypeNameKey(char c) {
  if (!IsRefusedNameKey(c)) return true;
  ctx_.ui.Error(kRefusedNameKeyMessage);
  return false;
}

void PrntDef::EditName(const std::string& text) {
  std::string name;
  for (char c : text) {
    // Each character is upper-cased as CP1252, and text beyond kPrintFileNameMaxLength is dropped.
    if (name.size() >= static_cast<std::size_t>(kPrintFileNameMaxLength)) break;
    name += Cp1252Upper(c);
  }
  // Unchanged text keeps the check flags, so a name that has already passed is not checked again
  // at OK.
  if (name == view_.name) return;
  view_.name = name;
  nameChecked_ = nameRefused_ = false;
  UpdatePathLabel();
}

bool PrntDef::LeaveName() {
  std::string name = view_.name;
  // The check works on a copy. Only a name that passes is written back to the field, with any
  // pattern expanded, so a refused name stays in the field as typed.
  const bool ok = EditFileName(
      name, StarPlusInputsNow(choices_->PrintReportNum, ctx_.values, ctx_.formats, ctx_.clock),
      ctx_.ui);
  if (ok) {
    view_.name = name;
    UpdatePathLabel();
  }
  // NameReady reads these flags at OK.
  nameChecked_ = ok;
  nameRefused_ = !ok;
  return ok;
}

bool PrntDef::NameReady() {
  if (nameChecked_) return true;
  if (nameRefused_) return false;  // its message was shown when the field was left
  return LeaveName();
}

bool PrntDef::Ok() {
  if (view_.printTo == PrintTo::File &&
      !directoryCheck_.IsPrintFilePathOK(view_.directory, ctx_.values.PgmDir))
    return false;
  if (!IsAllDone()) return false;
  // An exit choice clears the path; the folder remembered for the next report stays.
  if (!Trim(choices_->PrintFilePath).empty() && choices_->RememberPrintFolder)
    WriteHostValue(ctx_.registry, ctx_.ui, kDefPrintToFilePath, choices_->PrintFilePath);
  // pdfWanted_ was set by PdfChosen during IsAllDone. If the PDF component fails, closedByButton_
  // stays false, so Closed later treats the dialog as closed by its close box.
  if (pdfWanted_ && !CheckPdfComponent(ctx_.registry, ctx_.fs, ctx_.ui, ctx_.values.PgmDir))
    return false;  // still open; the close box then prints nothing
  // Tells Closed to keep the choices just made.
  closedByButton_ = true;
  return true;
}

bool PrntDef::IsAllDone() {
  // Cleared so that a PDF chosen in an earlier OK attempt does not carry over.
  pdfWanted_ = false;
  if (view_.formatEnabled && view_.format == FileFormat::None) view_.format = FileFormat::Text;
  return view_.mainChoiceVisible ? MainChoiceDone() : FileExistsDone();
}

// Sets pdfWanted_ and the printer destination even when no printer is selected; in that case it
// returns false, and OK goes no further.
bool PrntDef::PdfChosen() {
  pdfWanted_ = true;
  choices_->PrintDest = kPrintToPrinter;
  if (view_.printer < 0) return false;
  choices_->PrinterName = view_.printers[view_.printer];
  return true;
}

bool PrntDef::CreateFile(const std::string& message) {
  if (CreateEmptyPrintFile(choices_->PrintPathFileName, true, ctx_.fs)) return true;
  ctx_.ui.Error(message);
  return false;
}

// PrintToScreen and PrintReportNum are untouched; each caller clears PrintToScreen itself.
void PrntDef::ClearResults() {
  PrintChoices& c = *choices_;
  c.PrintDest = kPrintNothing;
  c.PrntNum = "10";
  c.PrinterName.clear();
  c.PrintFilePath.clear();
  c.PrintFileName.clear();
  c.PrintPathFileName.clear();
  c.PrintSize.clear();
  settings_.PrntToFile = "N";
}

bool PrntDef::MainChoiceDone() {
  PrintChoices& c = *choices_;
  switch (view_.printTo) {
    case PrintTo::Printer:
      c.PrintToScreen = false;
      // Without a selected printer OK does nothing and the dialog stays open.
      if (view_.printer < 0) return false;
      printerChoice_.Choose(view_.printer);
      c.PrintDest = kPrintToPrinter;
      c.PrntNum = "10";
      c.PrinterName = view_.printers[view_.printer];
      return true;
    case PrintTo::File: {
      // A name still in the field (OK pressed without leaving it) gets the field's checks and
      // its pattern expanded before a file is made of it.
      if (!NameReady()) return false;
      // NameReady has already expanded any pattern, so the full name check runs on the expanded
      // name.
      if (!IsPrintFileNameOK(view_.name, PdfFormat(), ctx_.ui)) return false;
      c.PrintDest = kPrintToFile;
      c.PrintToScreen = false;
      c.PrntNum = "10";
      c.PrintFileName = view_.name;
      c.PrintFilePath = view_.directory;
      c.PrintPathFileName = DoPrintPathFileName(view_.directory, view_.name);
      // PDF needs a selected printer before the file's existence is tested.
      if (PdfFormat() && !PdfChosen()) return false;
      // An existing file swaps in the file-exists group with Delete preselected, and OK returns
      // false. The next OK then goes to FileExistsDone.
      if (DoesPrintFileExist(c.PrintPathFileName, ctx_.fs)) {
        view_.mainChoiceVisible = false;
        view_.fileExistsVisible = true;
        ClickFileExists(FileExists::Delete);
        return false;
      }
      if (PdfFormat()) return true;  // the PDF is made by the report itself
      // Text output gets its empty file now.
      return CreateFile("Unable to create the file " + c.PrintPathFileName + ".");
    }
    case PrintTo::Exit:
      c.PrintToScreen = false;
      ClearResults();
      return true;
    case PrintTo::Screen:
    case PrintTo::None:
      return false;
  }
  return false;
}

bool PrntDef::FileExistsDone() {
  PrintChoices& c = *choices_;
  switch (view_.fileExists) {
    case FileExists::Delete: {
      if (PdfFormat() && !PdfChosen()) return false;
      // For PDF the old file is only deleted, because the report writes the new one, and PrintDest
      // stays the printer set by PdfChosen. Text output is re-created empty and sent to a file.
      const FsResult done = PdfFormat() ? ctx_.fs.DeleteFile(c.PrintPathFileName)
                                        : CreateEmptyPrintFile(c.PrintPathFileName, false, ctx_.fs);
      if (!done) {
        ctx_.ui.Error("Unable to delete and re-create the file " + c.PrintPathFileName);
        return false;
      }
      if (!PdfFormat()) c.PrintDest = kPrintToFile;
      return true;
    }
    case FileExists::Append:
      if (PdfFormat()) {
        ctx_.ui.Information(
            "The 'Append' option is not available when creating a report in PDF format.");
        return false;
      }
      c.PrintDest = kPrintToFile;
      return true;
    case FileExists::Change:
      // Takes the same checks as the main group. A new name that also exists preselects Delete
      // again and stays in this group.
      if (!NameReady()) return false;
      if (!IsPrintFileNameOK(view_.name, PdfFormat(), ctx_.ui)) return false;
      c.PrntNum = "10";
      c.PrintFileName = view_.name;
      c.PrintFilePath = view_.directory;
      c.PrintPathFileName = DoPrintPathFileName(view_.directory, view_.name);
      if (DoesPrintFileExist(c.PrintPathFileName, ctx_.fs)) {
        ClickFileExists(FileExists::Delete);
        return false;
      }
      // A PDF under the new name gets no file here; its destination comes from PdfChosen.
      if (PdfFormat()) return PdfChosen();
      c.PrintDest = kPrintToFile;
      return CreateFile("Unable to create the file " + c.PrintPathFileName);
    case FileExists::Printer:
      if (view_.printer < 0) return false;
      printerChoice_.Choose(view_.printer);
      c.PrntNum = "10";
      c.PrinterName = view_.printers[view_.printer];
      c.PrintFilePath.clear();
      c.PrintFileName.clear();
      c.PrintPathFileName.clear();
      // The to-file code drops to "N", the same as ClearResults does.
      settings_.PrntToFile = "N";
      c.PrintDest = kPrintToPrinter;
      return true;
    case FileExists::Exit:
      c.PrintToScreen = false;
      ClearResults();
      return true;
    case FileExists::Screen:
    case FileExists::None:
      return false;
  }
  return false;
}

void PrntDef::Cancel() {
  // Marked as closed by a button, so Closed keeps the cleared results.
  ClearResults();
  choices_->PrintToScreen = false;
  view_.nameEnabled = view_.directoryEnabled = view_.driveEnabled = false;
  view_.printersEnabled = false;
  view_.name.clear();
  closedByButton_ = true;
}

void PrntDef::Closed() {
  // Only the close box (or a failed PDF check) ends up here: nothing is printed and
  // directoryCheck_ forgets its data paths. choices_ is null when Open was never called.
  if (!closedByButton_ && choices_ != nullptr) {
    choices_->PrintToScreen = false;
    choices_->PrintDest = kPrintNothing;
    view_.nameEnabled = view_.directoryEnabled = view_.driveEnabled = false;
    view_.printersEnabled = false;
    directoryCheck_.ForgetDataPaths();
  }
  // The settings table is closed however the dialog ended.
  settingsStore_.PrintTB().Close();
}

}  // namespace upfold
