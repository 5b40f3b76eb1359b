/*
 * Prints the reject report of an import run to a printer job or an appended print file, whichever
 * the printing choices name. PrintRejectReport calls BeginPrintReport until a destination has
 * started or the user picks nothing at the retry, then PrintReportToPrinterOrFile walks the batch
 * rows. For each row, PrintBatch opens that batch's reject and description tables and prints a
 * header, each reject's detail and reason lines, and its description lines, starting a new page
 * when one fills. Exactly one of canvas_ and file_ is set while printing, and ToPrinter chooses
 * between them. EndOutput finishes the output and may throw; AbandonOutput never does.
 */
#include "print/RejectReport.h"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <stdexcept>
#include <utility>

#include "app/AppContext.h"
#include "app/DateConversions.h"
#include "data/BatchFileNames.h"
#include "data/FixedText.h"
#include "data/Table.h"
#include "data/Ui.h"
#include "platform/Clock.h"
#include "platform/DosFs.h"
#include "platform/DosPath.h"
#include "platform/printers/Printers.h"
#include "print/PrintChoices.h"
#include "print/PrintChoicesAsker.h"
#include "print/PrinterList.h"
#include "recman/DataFile.h"

namespace upfold {

namespace {

// A print file's page, padded with empty lines when it is finished.
constexpr int kFilePageLines = 66;
// Lines kept free at the foot of a page.
constexpr int kFootLines = 5;

// The whole trimmed text must be a positive number: "  60 " gives 60, while "60x", "0" or "" give
// the 66-line default.
int LinesPerPage(const std::string& pageLen) {
  const std::string text = Trim(pageLen);
  int lines = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), lines);
  // A page length that is no positive number would break the page after every line.
  if (result.ec != std::errc() || result.ptr != text.data() + text.size() || lines <= 0)
    return kFilePageLines;
  return lines;
}

// Reads errno as the failing fwrite or fclose left it, so it must run before any other call can
// change errno.
std::string FileError() {
  switch (errno) {
    case ENOSPC:
      return fsmsg::kDiskFull;
    case EACCES:
      return fsmsg::kAccessDenied;
    case EIO:
      return fsmsg::kIoError;
    default:
      return std::strerror(errno);
  }
}

// A bare file name is in the data directory.
void SplitRejectPath(const std::string& path, const std::string& dataPath, std::string& dir,
                     std::string& name) {
  // A bare name is one where the name part is the whole path: "REJ001.DAT" is looked up in
  // dataPath, while a path with a folder keeps its own folder.
  FolderAndName split = SplitDosPath(path);
  const bool bare = split.name.size() == path.size();
  dir = bare ? dataPath : std::move(split.folder);
  name = std::move(split.name);
}

}  // namespace

RejectReport::RejectReport(AppContext& context, RejectReportTables tables, PrintChoices& choices,
                           PrintChoicesAsker& asker, const PrinterList& printerList,
                           Printers& printers, HostIo& io)
    : ctx_(context),
      tables_(std::move(tables)),
      choices_(choices),
      asker_(asker),
      printerList_(printerList),
      printers_(printers),
      io_(io) {}

// Releases any printer job or file still open, for example when a table call threw out of the
// report.
RejectReport::~RejectReport() {
  AbandonOutput();
}

// Clears completed_ before showing the message, so Completed() reports false even when the print
// call returns true.
void RejectReport::ShowPrintingError(const std::string& error) {
  completed_ = false;
  ctx_.ui.Error(
      "Marrowfield was unable to complete printing the Remote Processing Reject report.\r\r"
      "The following error was encountered:\r\r" +
      error + kContactLine);
}

bool RejectReport::ToPrinter() const {
  return canvas_ != nullptr;
}

bool RejectReport::PrintRejectReport(const std::vector<RejectReportRow>& rows) {
  // Set before any work, so each failure path below only has to clear it.
  completed_ = true;
  for (;;) {
    switch (BeginPrintReport()) {
      case Begin::NotChosen:
        completed_ = false;
        return false;
      case Begin::Retry:
        continue;  // the new choice is started on the next round
      case Begin::Started: {
        const bool printed = PrintReportToPrinterOrFile(rows);
        if (!printed) completed_ = false;
        return printed;
      }
    }
  }
}

RejectReport::Begin RejectReport::BeginPrintReport() {
  // Releases output left from an earlier round, so a Retry never leaves two destinations open.
  pageNumber_ = 0;
  AbandonOutput();
  if (choices_.PrintDest == kPrintToPrinter) {
    std::string printer = printerList_.PrinterNameOf(choices_.PrinterName);
    // An empty printer name falls back to the system default printer.
    if (printer.empty()) printer = printers_.DefaultName();
    const bool portrait = choices_.PrintSize == "R";
    pointSize_ = portrait ? 12 : 9;
    try {
      canvas_ = printers_.StartJob(
          printer, {portrait ? Orientation::Portrait : Orientation::Landscape, "Reject Report"});
      lineHeight_ = canvas_->PointHeight(pointSize_);
      // The job starts on its first page, so this only sets the font and counts page 1.
      PrinterNewPage(true);
    } catch (const std::exception& e) {
      // A printer that refuses the job is a failure while printing: shown here, and the
      // report ends without output.
      AbandonOutput();
      ShowPrintingError(e.what());
    }
    // Started even after a refused job: canvas_ is now null, so the report prints nothing and
    // returns true.
    return Begin::Started;
  }
  if (choices_.PrintDest == kPrintToFile) {
    const auto host = ctx_.fs.ToHost(choices_.PrintPathFileName);
    // Opened in binary append mode, so earlier reports in the file are kept and the "\r\n" endings
    // are written unchanged.
    if (host) file_ = io_.OpenStream(*host, "ab");
    if (file_ != nullptr) return Begin::Started;
    ctx_.ui.Error("Marrowfield was unable to access the file " + choices_.PrintPathFileName +
                  ".\rYou will not be able to print the post audit trail to file\rat the "
                  "current time.");
    choices_.PrintDest = kPrintNothing;
    asker_.Ask(kRejectReportRetry, choices_);
    // Any destination the user picks at the retry is started on the next round of
    // PrintRejectReport's loop.
    return choices_.PrintDest == kPrintNothing ? Begin::NotChosen : Begin::Retry;
  }
  // Neither printer nor file (for example kPrintNothing): Started with no output, so nothing is
  // printed.
  return Begin::Started;
}

bool RejectReport::PrintReportToPrinterOrFile(const std::vector<RejectReportRow>& rows) {
  if (!canvas_ && file_ == nullptr) return true;  // no destination: nothing to print
  position_ = 0;
  linesOnPage_ = 0;
  pageNumber_ = 1;
  // Uses the file page length; the printer page is measured in device units instead.
  linesPerPage_ = LinesPerPage(choices_.PageLen);
  bool ok = true;
  try {
    // Stops after the first batch whose tables fail to open. Skipped rows still count in r, so if
    // row 0 has no reject file, row 1 is printed as row 2 and gets two blank lines before its
    // header.
    for (std::size_t r = 0; r < rows.size() && ok; ++r) {
      // A batch that was not read (empty, unreadable, after the run ended) has no reject file.
      if (rows[r][3] == kNoRejectFile || Trim(rows[r][3]).empty()) continue;
      ok = PrintBatch(static_cast<int>(r) + 1, rows[r]);
    }
    // Closes the file here, so a failing fclose is also caught below.
    EndOutput();
  } catch (const std::exception& e) {
    AbandonOutput();
    ShowPrintingError(e.what());
    // Per the header's contract, a failure while printing still counts as done; completed_ is
    // already false from ShowPrintingError.
    ok = true;
  }
  // Runs after success and after a caught failure, so the last batch's tables never stay open.
  tables_.RejectFileTB.Close();
  tables_.RejectDescFileTB.Close();
  return ok;
}

bool RejectReport::PrintBatch(int row, const RejectReportRow& values) {
  Table& rejects = tables_.RejectFileTB;
  Table& descs = tables_.RejectDescFileTB;
  // Closing and clearing both names stops the previous batch's files from staying attached if this
  // batch's names fail to open.
  rejects.Close();
  descs.Close();
  rejects.SetTableName("");
  descs.SetTableName("");
  rejects.SetIndexName("");
  descs.SetIndexName("");

  std::string dir, name;
  SplitRejectPath(values[3], ctx_.values.DataPath, dir, name);
  const std::string descName = BatchDescName(name);
  rejects.SetTableName(dir + "\\" + name + ";RES:RemBatch");
  descs.SetTableName(dir + "\\" + descName + ";RES:RemBatchD");
  // OpenTable shows its own message. EndOutput finishes what is already printed, and the caller's
  // loop stops on false.
  if (!tables_.OpenTable(descs, dir, "1", descName) ||
      !tables_.OpenTable(rejects, dir, "1", name)) {
    EndOutput();
    return false;
  }

  // The pair is read record after record: its reads share stretches and are kept (DataFile.h),
  // let go every few moments, before the window's messages are dealt with.
  for (Table* table : {&rejects, &descs}) {
    table->HoldReads(true);
    table->CacheReads(true);
  }
  // The destructor turns caching and holding off again, in reverse order, on every exit, including
  // a throw from printing.
  struct ReadsLetGo {
    Table& rejects;
    Table& descs;
    ~ReadsLetGo() {
      for (Table* table : {&rejects, &descs}) {
        table->CacheReads(false);
        table->HoldReads(false);
      }
    }
  } readsLetGo{rejects, descs};
  PrintTheHeader(row, values);
  // Each reject prints its detail and reason lines, then the page check, then its descriptions, so
  // the descriptions of a reject that fills a page go after the new page's header.
  for (rejects.First(); !rejects.Eof(); rejects.Next()) {
    PrintRecord();
    if (PageFull()) {
      if (ToPrinter())
        PrinterNewPage(false);
      else
        FileNewPage();
      PrintTheHeader(row, values);
    }
    PrintRejDesc(rejects.AsString("SequenceNumber"));
    const std::uint64_t now = ctx_.clock.TickCount();
    // The subtraction is unsigned and the first reject always passes; after that, messages are
    // handled at most once per 100 ms of clock ticks.
    if (!messagesDealtWith_ || now - messagesAt_ >= kMessagesIntervalMs) {
      messagesDealtWith_ = true;
      messagesAt_ = now;
      DataFile::EndEveryReadStretch();
      ctx_.ui.ProcessMessages();
    }
  }
  return true;
}

void RejectReport::PrintTheHeader(int row, const RejectReportRow& values) {
  // Two blank lines separate one batch's block from the last reject of the previous batch.
  if (row > 1) {
    PrintLine(" ", 1);
    PrintLine(" ", 1);
  }
  const std::time_t now = std::chrono::system_clock::to_time_t(ctx_.clock.Now());
  std::tm local{};
  localtime_r(&now, &local);
  const CivilDate today{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
  // The check-only line takes the place of the title's blank line, so a header is nine lines
  // either way (eleven from row 2 on).
  PrintLine(RejectTitleLine(ctx_.values.DataPath, FormatShortDate(today, ctx_.formats),
                            FormatTime(local.tm_hour, local.tm_min, local.tm_sec, ctx_.formats),
                            pageNumber_),
            checkOnly_ ? 0 : 1);
  if (checkOnly_) PrintLine(RejectCheckOnlyLine(), 0);
  PrintLine(RejectSubHeader(1, values), 0);
  PrintLine(RejectSubHeader(2, values), 0);
  PrintLine(RejectSubHeader(3, values), 1);
  PrintLine(RejectColumnHeading(1), 0);
  PrintLine(RejectColumnHeading(2), 1);
}

// Prints two lines for the current record of the reject table.
void RejectReport::PrintRecord() {
  const Table& t = tables_.RejectFileTB;
  RejectDetail d;
  d.clientCase = Trim(t.AsString("ClientCode")) + "-" + Trim(t.AsString("CaseSuffix"));
  d.type = t.AsString("Type");
  d.date = FileDateToDisplayDate(t.AsString("StringTransDate"), true, ctx_.formats, ctx_.ui);
  d.group = Trim(t.AsString("GroupingCode"));
  d.employee = Trim(t.AsString("EmployeeCode"));
  // A reject may be rejected for the very garbage its number fields hold: the report shows
  // that and goes on.
  const auto number = [&t](const char* field) -> std::optional<double> {
    try {
      return t.AsFloat(field);
    } catch (const TableError&) {
      return std::nullopt;
    }
  };
  d.actualHours = number("ActualHours");
  d.actualAmount = number("ActualAmount");
  d.billableEmployee = Trim(t.AsString("BillableEmpCode"));
  d.billableHours = number("BillableHours");
  d.billableAmount = number("BillableAmount");
  PrintLine(RejectDetailLine(d), 0);
  PrintLine(RejectReasonLine(GetRejectReason(t.AsString("Unassigned2"))), 0);
}

void RejectReport::PrintRejDesc(const std::string& sequenceNumber) {
  Table& descs = tables_.RejectDescFileTB;
  // Seeks the first description of this reject, using segment "0" of the key, then reads forward
  // while the sequence number still matches.
  if (!descs.FindKey({sequenceNumber, "0"})) return;
  for (; !descs.Eof() && descs.AsString("SequenceNumber") == sequenceNumber; descs.Next()) {
    PrintLine(RejectDescriptionLine(descs.AsString("Description")), 0);
  }
}

void RejectReport::PrintLine(const std::string& text, int blankLines) {
  if (ToPrinter()) {
    // The printer path advances position_ by |lineHeight_ + 2| for the text line and for each
    // blank line: with lineHeight_ of -50, one line moves 48 units, and a line with one blank line
    // moves 96.
    canvas_->TextOut(0, position_, text);
    position_ += (blankLines + 1) * std::abs(lineHeight_ + 2);
    return;
  }
  WriteFileLine(text);
  // On the file path, each blank line is written out and counted toward linesOnPage_.
  for (int i = 0; i < blankLines; ++i) WriteFileLine("");
}

bool RejectReport::PageFull() const {
  if (ToPrinter()) return position_ > canvas_->PageHeight() - 5 * std::abs(lineHeight_);
  return linesOnPage_ > linesPerPage_ - kFootLines;
}

void RejectReport::PrinterNewPage(bool first) {
  const bool portrait = choices_.PrintSize == "R";
  CanvasFont font;
  // Sizes the font from the page, giving about 62 lines of 141 columns in portrait and 57 of 184
  // in landscape.
  font.height = canvas_->PageHeight() / (portrait ? 62 : 57);
  font.width = canvas_->PageWidth() / (portrait ? 141 : 184);
  font.weight = 700;
  font.fixedPitch = true;
  // The first page comes with the job, so only later pages ask the canvas for a new one.
  if (!first) {
    canvas_->NewPage();
    position_ = 0;
  }
  if (!canvas_->SetFont(font)) ctx_.ui.Plain("Select object failed");
  ++pageNumber_;
}

void RejectReport::FileNewPage() {
  while (linesOnPage_ < kFilePageLines) WriteFileLine("");
  ++pageNumber_;
  linesOnPage_ = 0;
}

void RejectReport::WriteFileLine(const std::string& text) {
  // Print files are DOS text: lines end with a carriage return and a line feed.
  const std::string line = text + "\r\n";
  // A short write throws, and PrintReportToPrinterOrFile catches it, ends the output and shows the
  // message.
  if (std::fwrite(line.data(), 1, line.size(), file_) != line.size())
    throw std::runtime_error(FileError());
  ++linesOnPage_;
}

void RejectReport::EndOutput() {
  if (canvas_) {
    // Clears canvas_ before End, so that if End throws, AbandonOutput and the destructor do not
    // end the same job a second time.
    auto canvas = std::move(canvas_);
    canvas->End();
  }
  if (file_ != nullptr) {
    std::FILE* file = file_;
    // file_ is cleared before fclose for the same reason: a failing close must not be closed
    // again.
    file_ = nullptr;
    if (std::fclose(file) != 0) throw std::runtime_error(FileError());
  }
}

// Never throws, so it can run from the destructor and from catch blocks. The result of fclose is
// ignored here.
void RejectReport::AbandonOutput() {
  if (canvas_) {
    auto canvas = std::move(canvas_);
    try {
      canvas->End();  // what was printed so far still comes out
    } catch (const std::exception&) {
      // Abort is used only when ending the job has itself failed.
      canvas->Abort();
    }
  }
  if (file_ != nullptr) {
    std::fclose(file_);
    file_ = nullptr;
  }
}

}  // namespace upfold
