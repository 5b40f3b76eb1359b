/*
 * Runs the choosing of remote batches. FindRemBatch takes files from the open dialog and hands
 * each to ExamineFile, which checks its name, opens it with index 1, tests it for emptiness and
 * its marker, and builds its list line. Along the way ExamineFile fills the shared
 * RemoteBatchValues and the last remote folder. A missing description file is copied from a
 * template by CreateRemDesc and opened by OpenRemDesc. The lines held by the view are the state
 * that the duplicate test and the double-click removal work on.
 */
#include "import/BatchSelection.h"

#include <cctype>

#include "app/AppContext.h"
#include "app/DateConversions.h"
#include "app/MainView.h"
#include "data/BatchFileNames.h"
#include "data/FixedText.h"
#include "data/Ui.h"
#include "import/VantroDM.h"
#include "platform/DosFs.h"
#include "platform/DosPath.h"
#include "platform/TextEncoding.h"

namespace upfold {

namespace {

// Ends the record count in a list line. ExamineFile writes it and PathOfListLine searches for it,
// so both must use the same text.
constexpr const char* kRecs = " recs  ";

// Closed, with its index name cleared for the next file it is pointed at.
void CloseAndForget(Table& table) {
  table.Close();
  table.SetIndexName("");
}

}  // namespace

// Compares upper-cased paths, so c:\r\trinab.rme matches a line made for C:\R\TRINAB.RME.
bool IsListed(const std::vector<std::string>& lines, const std::string& path) {
  const std::string wanted = UpperAscii(path);
  for (const std::string& line : lines)
    if (UpperAscii(PathOfListLine(line)) == wanted) return true;
  return false;
}

// Parses from the right, so blanks inside the path do no harm. For "C:\MY DIR\TRINAB.RME  12 recs
// ..." rfind finds " recs  " after 12, start steps back to the 1, the two blanks before it match,
// and the path is everything before them. A line of any other shape is returned whole.
std::string PathOfListLine(const std::string& line) {
  const std::size_t recs = line.rfind(kRecs);
  if (recs == std::string::npos) return line;
  std::size_t start = recs;
  while (start > 0 && std::isdigit(static_cast<unsigned char>(line[start - 1]))) --start;
  if (start < 2 || line.compare(start - 2, 2, "  ") != 0) return line;
  return line.substr(0, start - 2);
}

BatchSelection::BatchSelection(AppContext& ctx, VantroDM& dm, MainView& view,
                               RemoteBatchValues& values)
    : ctx_(ctx), dm_(dm), view_(view), values_(values) {}

// The folder the last batch came from wins. Otherwise DefaultRemotePath is used, and it is first
// filled from DataPath when blank, so the stored default changes as a side effect.
void BatchSelection::ComputeInitialDir() {
  RunValues& v = ctx_.values;
  if (!Trim(v.LastRemoteDir).empty()) {
    initialDir_ = v.LastRemoteDir;
    return;
  }
  if (Trim(v.DefaultRemotePath).empty()) v.DefaultRemotePath = v.DataPath;
  initialDir_ = Trim(v.DefaultRemotePath).empty() ? v.DataPath : v.DefaultRemotePath;
}

// For C:\R\TRINAB.RME: RemoteFileName is TRINAB.RME, RemoteDir is C:\R, and LastRemoteDir is
// C:\R\, which also prefixes RemoteDescPath.
void BatchSelection::SetValuesFromPath(const std::string& path) {
  const auto [folder, name] = SplitDosPath(path);
  values_.RemoteFileName = name;
  ctx_.values.LastRemoteDir = folder + "\\";
  values_.RemoteDir = folder;
  values_.RemoteDescName = BatchDescName(name);
  values_.RemoteDescPath = ctx_.values.LastRemoteDir + UpperDescName(name);
}

bool BatchSelection::FindRemBatch() {
  Ui& ui = ctx_.ui;
  ComputeInitialDir();
  OpenFilesRequest request;
  request.title = "Find Marrowfield remote files";
  request.initialDir = initialDir_;
  request.filter = "Exported batches|Trin??.rme";
  request.multiSelect = true;
  const std::vector<std::string> chosen = ui.OpenFiles(request);
  // A cancelled dialog puts the main window back: import enabled, box hidden.
  if (chosen.empty()) {
    view_.SetImportEnabled(true);
    view_.SetProcessBoxVisible(false);
    return false;
  }

  // Both tables are closed before any file is examined, since ExamineFile points them at each
  // chosen file.
  CloseAndForget(dm_.RemoteTB);
  CloseAndForget(dm_.RemoteDescTB);
  ui.HourglassCursor();
  std::vector<std::string> lines;
  view_.SetProcessListLines(lines);
  for (const std::string& file : chosen) {
    // The same batch twice would be imported twice: the second choice is refused.
    if (IsListed(lines, file)) {
      ui.ArrowCursor();
      ui.Plain("The remote batch " + UpperAscii(file) + " is already in the list.");
      continue;
    }
    std::optional<std::string> line = ExamineFile(file);
    ui.ArrowCursor();
    // A refused file ends the whole selection. The lines accepted so far stay in the view, but the
    // box is not shown and the import button is not disabled.
    if (!line) return false;
    lines.push_back(*line);
    view_.SetProcessListLines(lines);
  }
  view_.SetProcessBoxVisible(true);
  view_.SetImportEnabled(false);
  return true;
}

std::optional<std::string> BatchSelection::ExamineFile(const std::string& chosenPath) {
  Ui& ui = ctx_.ui;
  // Upper-cased once, so every later test, message and list line uses the upper-case path; only
  // the refusal messages cite the path as chosen.
  const std::string path = UpperAscii(chosenPath);
  SetValuesFromPath(path);
  const std::string& name = values_.RemoteFileName;
  // Takes the characters from position 6 on: ".RME" for TRINAB.RME and ".CM" for TRINAB.CM. A name
  // of six or fewer characters gets an empty extension and is refused.
  const std::string extension = name.size() > 6 ? name.substr(6, 4) : std::string();
  if (name.substr(0, 4) != "TRIN" || (extension != ".RME" && extension != ".CM")) {
    ui.Plain(
        "You must choose a Marrowfield Remote file beginning with the letters  'TRIN' and ending "
        "with '.RME'\ror a Marrowfield Case Management batch file beginning with 'Trin' and "
        "ending with '.CM'.");
    return std::nullopt;
  }

  Table& remote = dm_.RemoteTB;
  // The shared refusal after an open or read error: one message with the error, the action and the
  // chosen path, then the table is closed. ExamineFile returns its nullopt.
  const auto refuse = [&](const std::string& error, const std::string& what) {
    ui.ArrowCursor();
    ui.Plain(error + "\r\r" + what + "\r(" + chosenPath + ")." + kContactLine);
    remote.Close();
    return std::nullopt;
  };
  CloseAndForget(remote);
  try {
    remote.SetTableName(path + ";RES:RemBatch");
    remote.Open();
  } catch (const TableError& error) {
    // A drive without a folder of its own is the cause to name, not "file not found".
    const std::string problem =
        ctx_.fs.FileExists(path) ? std::string() : ctx_.fs.DriveMappingProblem(path);
    return refuse(problem.empty() ? error.what() : problem, "Unable to open file");
  }
  try {
    remote.SetIndexName("1");
  } catch (const TableError& error) {
    return refuse(error.what(), "Unable to set index 1 to file");
  }

  std::string low, high;
  std::uint64_t count = 0;
  try {
    // An empty batch is closed before the question so that its file can be deleted, and the
    // description file's delete result is ignored. Whether deleted or not, the batch is refused.
    if (remote.IsEmpty()) {
      remote.Close();
      if (ui.ConfirmDestructive("This remote batch named  " + path +
                                ", is empty. Do you want to delete it?")) {
        if (!ctx_.fs.DeleteFile(path)) {
          ui.Plain("Unable to delete " + path);
          return std::nullopt;
        }
        ctx_.fs.DeleteFile(values_.RemoteDescPath);
      }
      ui.ArrowCursor();
      return std::nullopt;
    }
    // The current record's Unassigned2 must begin with "+++"; anything else is refused as not a
    // valid remote batch.
    if (remote.AsString("Unassigned2").substr(0, 3) != "+++") {
      ui.Plain("This batch is not a valid Marrowfield Windows remote batch.");
      ui.ArrowCursor();
      remote.Close();
      return std::nullopt;
    }
    // One pass counts the records and keeps the lowest and highest StringTransDate, compared as
    // text. The first record sets both.
    for (remote.First(); !remote.Eof(); remote.Next()) {
      const std::string date = remote.AsString("StringTransDate");
      if (count == 0 || date < low) low = date;
      if (count == 0 || date > high) high = date;
      ++count;
    }
  } catch (const TableError& error) {
    return refuse(error.what(), "Unable to read file");
  }
  values_.SelectedBatchRecordCount = count;
  remote.Close();

  // Without a description file the person may still go on; a copy of the template is then created
  // and opened in its place.
  if (!ctx_.fs.FileExists(values_.RemoteDescPath)) {
    if (!ui.Confirm("The description file (" + values_.RemoteDescPath +
                    ") for the remote batch is missing.\rIf you continue to process this batch, "
                    "NONE of the transactions will have descriptions.\rIs this okay?")) {
      ui.ArrowCursor();
      return std::nullopt;
    }
    if (!CreateRemDesc() || !OpenRemDesc()) return std::nullopt;
  }
  ui.ArrowCursor();
  // Closed whether or not it was opened above; examining a batch leaves both tables closed.
  dm_.RemoteDescTB.Close();
  // The list line is the path, two blanks, the count, " recs  " and the date range, which is the
  // shape PathOfListLine reads back.
  return path + "  " + std::to_string(count) + kRecs +
         FileDateToShortDisplayDate(low, false, ctx_.formats, ui) + " - " +
         FileDateToShortDisplayDate(high, false, ctx_.formats, ui);
}

bool BatchSelection::CreateRemDesc() {
  // Fails with a message when the template is missing from the program folder or cannot be copied
  // to the description path.
  const std::string templ = ctx_.values.PgmDir + "\\Remdesc.clo";
  if (!ctx_.fs.FileExists(templ)) {
    ctx_.ui.Plain("The file " + templ + " is missing." + kContactLine);
    return false;
  }
  if (!ctx_.fs.CopyFile(templ, values_.RemoteDescPath, true)) {
    ctx_.ui.Plain("The file  " + values_.RemoteDescPath + "  cannot be created at this time." +
                  kContactLine);
    return false;
  }
  return true;
}

bool BatchSelection::OpenRemDesc() {
  Table& desc = dm_.RemoteDescTB;
  try {
    CloseAndForget(desc);
    desc.SetTableName(values_.RemoteDescPath + ";RES:RemBatchD");
    desc.Open();
    return true;
  } catch (const TableError& error) {
    ctx_.ui.ArrowCursor();
    ctx_.ui.Plain(std::string(error.what()) + "\r\rUnable to open file (" + values_.RemoteDescPath +
                  ".)");
    return false;
  }
}

void BatchSelection::CancelProcessBBClick() {
  view_.SetProcessBoxVisible(false);
  view_.SetImportEnabled(true);
  // InitialDir then reports the default remote folder until the next FindRemBatch works out the
  // folder again.
  initialDir_ = ctx_.values.DefaultRemotePath;
}

void BatchSelection::ListBox1DblClick() {
  const int row = view_.ProcessListCurrentRow();
  std::vector<std::string> lines = view_.ProcessListLines();
  // Does nothing when no row is current or the row lies outside the list. Otherwise the view's
  // lines are copied, one is erased and the rest are written back.
  if (row < 0 || row >= static_cast<int>(lines.size())) return;
  if (!ctx_.ui.Confirm("Delete this file from list?")) return;
  lines.erase(lines.begin() + row);
  view_.SetProcessListLines(lines);
}

}  // namespace upfold
