// The reject report over real reject files: the exact lines of a print file, its pages, the
// retry when the print file cannot be opened, and the same report on a printer.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <functional>
#include <memory>
#include <sstream>

#include "app/AppContext.h"
#include "data/Table.h"
#include "data/TableFixture.h"
#include "platform/Clock.h"
#include "platform/printers/QtPrinters.h"
#include "platform/printers/RecordingPrinters.h"
#include "print/PrintChoices.h"
#include "print/PrintChoicesAsker.h"
#include "print/PrinterList.h"
#include "print/RejectReport.h"

namespace upfold {
namespace {

using test::Rec;

// Answers the printing choices from a script: each answer fills the choices as the dialog
// would, or leaves nothing chosen.
class ScriptedAsker : public PrintChoicesAsker {
 public:
  // Each call records the report number and consumes the next scripted answer, front first.
  // Running out of answers fails the test. The result is true unless the answer left PrintDest at
  // kPrintNothing.
  bool Ask(int reportNumber, PrintChoices& choices) override {
    reports.push_back(reportNumber);
    if (answers.empty()) {
      ADD_FAILURE() << "unexpected printing choices for report " << reportNumber;
      return false;
    }
    auto answer = std::move(answers.front());
    answers.pop_front();
    answer(choices);
    return choices.PrintDest != kPrintNothing;
  }
  std::deque<std::function<void(PrintChoices&)>> answers;
  std::vector<int> reports;
};

// A text of exactly width characters: the given text and blanks.
inline std::string Padded(const std::string& text, std::size_t width) {
  // A text longer than the width fails the check. std::min keeps width minus size from wrapping
  // below zero, so such a text comes back unpadded.
  EXPECT_LE(text.size(), width) << text;
  return text + std::string(width - std::min(width, text.size()), ' ');
}

// The billable fields copy the actual ones. Unassigned2 carries the reject-reason mask decoded by
// GetRejectReason, and SequenceNumber orders the rejects in the report.
inline std::string Reject(const std::string& client, const std::string& caseSuffix,
                          const std::string& type, const std::string& date,
                          const std::string& group, const std::string& employee, double hours,
                          double amount, const std::string& seq, const std::string& mask) {
  return Rec("RemBatch")
      .Text("ClientCode", client)
      .Text("CaseSuffix", caseSuffix)
      .Text("Type", type)
      .Text("StringTransDate", date)
      .Text("GroupingCode", group)
      .Text("EmployeeCode", employee)
      .Number("ActualHours", hours)
      .Number("ActualAmount", amount)
      .Text("BillableEmpCode", employee)
      .Number("BillableHours", hours)
      .Number("BillableAmount", amount)
      .Text("SequenceNumber", seq)
      .Text("Unassigned2", mask);
}

// Descriptions are found by sequence number and printed in suffix order. In TwoBatches, suffix "0"
// prints before "1" although the file holds them the other way round, and the description for
// sequence 8, which has no reject, is not printed.
inline std::string Description(const std::string& seq, const std::string& suffix,
                               const std::string& text) {
  return Rec("RemBatchD")
      .Text("SequenceNumber", seq)
      .Text("SequenceSuffix", suffix)
      .Text("Description", text);
}

class RejectReportTest : public test::TableFixture {
 protected:
  // The title shows the clock's time converted to local time. Fixing TZ to UTC makes it read
  // 2:05:09 PM, as in kTitle.
  RejectReportTest() {
    // The title carries the date and time of the clock; read them in one zone everywhere.
    setenv("TZ", "UTC", 1);
    tzset();
    clock.SetNow(std::chrono::sys_days{std::chrono::December / 11 / 2026} + std::chrono::hours(14) +
                 std::chrono::minutes(5) + std::chrono::seconds(9));
    values.DataPath = "C:\\MFW\\DATA";
    values.WSID = "01";
    MakeFolder("REPORTS");
  }

  // Two rejecting batches around one without rejects.
  std::vector<RejectReportRow> TwoBatches() {
    // Each row holds the original file, its record count, the reject count, the reject file and
    // the renamed file. The processed count is derived from the first two: 5 - 2 = 3 and 4 - 1 =
    // 3. The middle row has no rejects and prints nothing.
    MakeFile(
        "TRIN12.R01", "RemBatch",
        {Reject("BOLT", "     12", "C", "461130", "", "DBE", 0, 12.5, "       9", "+++4096"),
         Reject("ACME", "   0001", "F", "461211", "CT", "MAL", 1.5, 675, "       7", "+++  41")});
    MakeFile("Desc12.R01", "RemBatchD",
             {Description("       7", "1", "and reviewed exhibits"),
              Description("       8", "0", "another transaction"),
              Description("       7", "0", "Drafted motion to dismiss")});
    MakeFile(
        "TRIN34.R02", "RemBatch",
        {Reject("ZED", "      3", "T", "99x999", "ABCD", "HNG", 2, 250, "      11", "+++  32")});
    MakeFile("Desc34.R02", "RemBatchD");
    return {
        {"C:\\REMOTE\\TRIN12.RME", "5", "2", "C:\\MFW\\DATA\\TRIN12.R01", "C:\\REMOTE\\TRIN12.I01"},
        {"C:\\REMOTE\\TRIN23.RME", "3", "0", "No Reject File", "C:\\REMOTE\\TRIN23.I01"},
        {"C:\\REMOTE\\TRIN34.RME", "4", "1", "C:\\MFW\\DATA\\TRIN34.R02", "Not renamed"},
    };
  }

  // The page length is kept as text; the page-break test passes " 60" with a leading blank.
  void ToFile(const std::string& path, const std::string& pageLen = "60") {
    choices.PrintDest = kPrintToFile;
    choices.PrintPathFileName = path;
    choices.PageLen = pageLen;
  }

  // The lines of a file under drive C, split at CR LF.
  std::vector<std::string> FileLines(const std::string& underC) {
    // Every line must end in CR LF; any text after the last CR LF fails the check at the end.
    const std::string text = dir.Read("c/" + underC);
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
      lines.push_back(text.substr(start, end - start));
    EXPECT_EQ(start, text.size()) << "text after the last line end";
    return lines;
  }

  // A new RejectReport is built for every call, so only choices, the asker and the list carry over
  // between calls.
  bool Print(const std::vector<RejectReportRow>& rows) {
    RejectReport report(ctx, {rejectTB, rejectDescTB, opener}, choices, asker, list, *printers);
    return report.PrintRejectReport(rows);
  }

  FakeClock clock;
  RunValues values;
  AppContext ctx{registry, *fs, clock, ui, values, DateFormats{}};
  Table rejectTB{*fs, "RejectFileTB"};
  Table rejectDescTB{*fs, "RejectDescFileTB"};
  std::vector<std::string> opened;  // the files the report opened, in order
  // Records every path asked for. An absent file is reported through ui.Error and makes the open
  // fail; otherwise the table is opened on the given index. The expected orders show that each
  // batch's description file is opened before its reject file.
  std::function<bool(Table&, const std::string&, const std::string&, const std::string&)> opener =
      [this](Table& table, const std::string& d, const std::string& index,
             const std::string& file) {
        opened.push_back(d + "\\" + file);
        if (!fs->FileExists(d + "\\" + file)) {
          ui.Error("The file " + d + "\\" + file + " is missing.");
          return false;
        }
        table.Open();
        table.SetIndexName(index);
        return true;
      };
  PrintChoices choices;
  ScriptedAsker asker;
  PrinterList list;
  // The raw pointer stays usable for reading jobs while printers owns the object.
  RecordingPrinters* recording = new RecordingPrinters({"Laser on LPT1", "Ink"}, "Ink");
  std::unique_ptr<Printers> printers{recording};
};

// HeaderBlock appends the page number after "Page ".
const std::string kTitle =
    "     Database: C:\\MFW\\DATA         Marrowfield Import Remote Processing   Reject Report   "
    "12/11/2026 at 2:05:09 PM         Page ";

const std::vector<std::string> kColumnHeadings = {
    std::string(42, ' ') + "---------- Actual ---------- ---------- Billable ----------",
    "       Client-Case     Type  Date     Gp  Emp   Hrs/Units     $ Amount Emp     "
    "Hr/Units    $ Amount",
};

std::vector<std::string> HeaderBlock(int page, const std::string& original,
                                     const std::string& count, const std::string& renamed,
                                     const std::string& processed, const std::string& rejectFile,
                                     const std::string& rejects) {
  // Nine lines: the title, a blank, three file lines with names padded to 60 and counts to 10, a
  // blank, two headings and a blank.
  return {kTitle + std::to_string(page),
          "",
          "     Original file name: " + Padded(original, 60) +
              "Number of original records = " + Padded(count, 10),
          "      Renamed file name: " + Padded(renamed, 60) +
              "Number of processed records = " + Padded(processed, 10),
          "       Reject file name: " + Padded(rejectFile, 60) +
              "Number of rejected records = " + Padded(rejects, 10),
          "",
          kColumnHeadings[0],
          kColumnHeadings[1],
          ""};
}

// Within a batch, rejects follow their sequence numbers, so ACME (7) comes before BOLT (9). Each
// reject prints its data line, a reason line padded to 95, and description lines padded to 87.
// Four separator lines follow the batch. The whole report fits on one page, so the second header
// still shows page 1.
std::vector<std::string> TwoBatchReport() {
  std::vector<std::string> lines =
      HeaderBlock(1, "C:\\REMOTE\\TRIN12.RME", "5", "C:\\REMOTE\\TRIN12.I01", "3",
                  "C:\\MFW\\DATA\\TRIN12.R01", "2");
  const std::vector<std::string> rejects = {
      "       ACME-0001        F  12/11/2026 CT  MAL       1.50       675.00  MAL        1.50"
      "       675.00",
      Padded("         *Reject reason: Bad date, Bad type code, Bad case", 95),
      Padded("         Drafted motion to dismiss", 87),
      Padded("         and reviewed exhibits", 87),
      "       BOLT-12          C  11/30/2026     DBE       0.00        12.50  DBE        0.00"
      "        12.50",
      Padded("         *Reject reason: Case frozen", 95),
      " ",
      "",
      " ",
      "",
  };
  lines.insert(lines.end(), rejects.begin(), rejects.end());
  const auto second = HeaderBlock(1, "C:\\REMOTE\\TRIN34.RME", "4", "Not renamed", "3",
                                  "C:\\MFW\\DATA\\TRIN34.R02", "1");
  lines.insert(lines.end(), second.begin(), second.end());
  // A four-character group runs into the employee; an unreadable date shows 01/01/81.
  lines.push_back(
      "       ZED-3            T  01/01/81   ABCDHNG       2.00       250.00  HNG        2.00"
      "       250.00");
  // The report's last batch ends on its reason line, with no separator lines after it.
  lines.push_back(Padded("         *Reject reason: Bad date", 95));
  return lines;
}

// The report is appended after the file's existing text. Since the file opens, the asker is never
// consulted.
TEST_F(RejectReportTest, TwoBatchesToAFile) {
  const auto rows = TwoBatches();
  dir.Write("c/REPORTS/IR.TXT", "EARLIER REPORT\r\n");
  ToFile("C:\\REPORTS\\IR.TXT");
  ASSERT_TRUE(Print(rows));

  std::vector<std::string> expected = {"EARLIER REPORT"};  // appended after what was there
  const auto report = TwoBatchReport();
  expected.insert(expected.end(), report.begin(), report.end());
  EXPECT_EQ(FileLines("REPORTS/IR.TXT"), expected);
  EXPECT_EQ(opened,
            (std::vector<std::string>{"C:\\MFW\\DATA\\Desc12.R01", "C:\\MFW\\DATA\\TRIN12.R01",
                                      "C:\\MFW\\DATA\\Desc34.R02", "C:\\MFW\\DATA\\TRIN34.R02"}));
  // The reject table is closed once printing ends.
  EXPECT_FALSE(rejectTB.Active());
  EXPECT_TRUE(asker.reports.empty());
}

TEST_F(RejectReportTest, AFilePageBreaksAfterMoreThanPageLengthLessFiveLines) {
  std::vector<std::string> records;
  for (int i = 0; i < 30; ++i)
    records.push_back(Reject("C" + std::to_string(i / 10) + std::to_string(i % 10), "1", "F",
                             "461211", "", "MAL", 1, 10, "       1", "+++   1"));
  MakeFile("TRIN12.R01", "RemBatch", records);
  MakeFile("Desc12.R01", "RemBatchD");
  ToFile("C:\\REPORTS\\P.TXT", " 60");
  MakeFolder("REPORTS");
  dir.Write("c/REPORTS/P.TXT", "");
  ASSERT_TRUE(
      Print({{"C:\\REMOTE\\TRIN12.RME", "30", "30", "C:\\MFW\\DATA\\TRIN12.R01", "Not renamed"}}));

  // 9 header lines and 2 per reject: after the 24th reject 57 lines are on the page.
  const auto lines = FileLines("REPORTS/P.TXT");
  // 66 lines for page one, plus 9 header lines, plus 2 × 6 lines for rejects 24 to 29.
  ASSERT_EQ(lines.size(), 66u + 9 + 2 * 6);
  EXPECT_EQ(lines[9].substr(0, 10), "       C00");
  EXPECT_EQ(lines[55].substr(0, 10), "       C23");
  for (std::size_t i = 57; i < 66; ++i) EXPECT_EQ(lines[i], "") << i;
  EXPECT_EQ(lines[66], kTitle + "2");
  EXPECT_EQ(lines[75].substr(0, 10), "       C24");
}

TEST_F(RejectReportTest, APrintFileThatCannotBeOpenedOffersTheChoicesAgain) {
  const auto rows = TwoBatches();
  ToFile("C:\\GONE\\IR.TXT");
  const std::string cannot =
      "Marrowfield was unable to access the file C:\\GONE\\IR.TXT.\rYou will not be able to "
      "print the post audit trail to file\rat the current time.";
  ui.ExpectShow(MessageKind::Error, cannot);
  // The answer sees a destination already reset to kPrintNothing. Leaving it so makes Ask return
  // false and Print give up.
  asker.answers.push_back([](PrintChoices& c) { EXPECT_EQ(c.PrintDest, kPrintNothing); });
  EXPECT_FALSE(Print(rows));
  EXPECT_EQ(asker.reports, std::vector<int>{41});

  // A new choice is where the report then goes.
  ToFile("C:\\GONE\\IR.TXT");
  ui.ExpectShow(MessageKind::Error, cannot);
  dir.Write("c/REPORTS/UP.TXT", "");
  asker.answers.push_back([](PrintChoices& c) {
    c.PrintDest = kPrintToFile;
    c.PrintPathFileName = "C:\\REPORTS\\UP.TXT";
  });
  ASSERT_TRUE(Print(rows));
  EXPECT_EQ(FileLines("REPORTS/UP.TXT"), TwoBatchReport());
}

// The error comes from the opener. The first batch's header and its two rejects, 9 + 6 lines, are
// already in the file, but its four separator lines are not.
TEST_F(RejectReportTest, AMissingRejectFileEndsTheReport) {
  auto rows = TwoBatches();
  std::filesystem::remove(dir / "c/MFW/DATA/TRIN34.R02");
  dir.Write("c/REPORTS/IR.TXT", "");
  ToFile("C:\\REPORTS\\IR.TXT");
  ui.ExpectShow(MessageKind::Error, "The file C:\\MFW\\DATA\\TRIN34.R02 is missing.");
  EXPECT_FALSE(Print(rows));
  // The first batch was written and the file closed.
  auto expected = TwoBatchReport();
  expected.resize(9 + 6);
  EXPECT_EQ(FileLines("REPORTS/IR.TXT"), expected);
}

TEST_F(RejectReportTest, EveryRejectIsPrintedThoughOneHoldsNoNumberWhereItShould) {
  // The garbled reject sits between two good ones; the second batch follows.
  const std::string garbled = Rec("RemBatch")
                                  .Text("ClientCode", "ACME")
                                  .Text("CaseSuffix", "      2")
                                  .Text("Type", "F")
                                  .Text("StringTransDate", "461211")
                                  .Text("GroupingCode", "CT")
                                  .Text("EmployeeCode", "MAL")
                                  .Raw("ActualHours", "\xAB\xCD\xEF")
                                  .Number("ActualAmount", 675)
                                  .Text("BillableEmpCode", "MAL")
                                  .Number("BillableHours", 1.5)
                                  .Raw("BillableAmount", "\x12\x3A")
                                  .Text("SequenceNumber", "      10")
                                  .Text("Unassigned2", "+++ 256");
  auto rows = TwoBatches();
  std::filesystem::remove(dir / "c/MFW/DATA/TRIN12.R01");
  MakeFile(
      "TRIN12.R01", "RemBatch",
      {Reject("BOLT", "     12", "C", "461130", "", "DBE", 0, 12.5, "       9", "+++4096"), garbled,
       Reject("ACME", "   0001", "F", "461211", "CT", "MAL", 1.5, 675, "       7", "+++  41")});
  // The first batch now has three rejects, so its header shows 3 rejected and 5 - 3 = 2 processed.
  rows[0][2] = "3";
  // A batch the run never read has no reject file at all: nothing of it is printed.
  rows.insert(rows.begin() + 1, {"C:\\REMOTE\\TRIN45.RME", "0", "", "", ""});
  dir.Write("c/REPORTS/IR.TXT", "");
  ToFile("C:\\REPORTS\\IR.TXT");
  ASSERT_TRUE(Print(rows));

  std::vector<std::string> expected = TwoBatchReport();
  expected[4] = "       Reject file name: " + Padded("C:\\MFW\\DATA\\TRIN12.R01", 60) +
                "Number of rejected records = " + Padded("3", 10);
  expected[3] = "      Renamed file name: " + Padded("C:\\REMOTE\\TRIN12.I01", 60) +
                "Number of processed records = " + Padded("2", 10);
  // Numbers that cannot be read print as question marks filling their columns; the good fields of
  // the same reject print normally.
  const std::vector<std::string> garbledLines = {
      "       ACME-2           F  12/11/2026 CT  MAL ??????????       675.00  MAL        1.50"
      "  ???????????",
      Padded("         *Reject reason: Bad hrs/units", 95),
  };
  // Its sequence number puts it first in key 1's order, ahead of the good ones.
  expected.insert(expected.begin() + 9, garbledLines.begin(), garbledLines.end());
  EXPECT_EQ(FileLines("REPORTS/IR.TXT"), expected);
  EXPECT_EQ(opened,
            (std::vector<std::string>{"C:\\MFW\\DATA\\Desc12.R01", "C:\\MFW\\DATA\\TRIN12.R01",
                                      "C:\\MFW\\DATA\\Desc34.R02", "C:\\MFW\\DATA\\TRIN34.R02"}));
}

// The number after "+++" is read as the mask. A mask missing after "+++", one with stray
// characters, a negative one or an empty field gives no reasons. Reasons come out in a fixed
// order, and a set bit that has no text is skipped.
TEST_F(RejectReportTest, ReasonsByMaskBit) {
  struct Case {
    std::string unassigned2;
    std::string reasons;
  } cases[] = {
      {"+++  41", "Bad date, Bad type code, Bad case"},
      {"+++4096", "Case frozen"},
      {"+++   6", "No pymt to Dummy case, Case closed"},
      {"+++8191",
       "Case frozen, Bad units/hrs/rate or $ amt, Bad $ amt, Bad rate, Bad hrs/units, Bad "
       "group, Group is required, Bad date, Bad emp, Bad type code, No pymt to Dummy case, "
       "Case closed, Bad case"},
      {"+++8193", "Bad case"},  // a bit without a text is left out
      {"+++", ""},
      {"+++ x1 ", ""},
      {"+++  -5", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(GetRejectReason(c.unassigned2), c.reasons) << c.unassigned2;
}

// The job goes to the full system name that matches the entry "Laser", and "R" gives Portrait. The
// bold fixed-pitch font is sized from the page: its height is the page height divided by 62, and
// its width the page width divided by 141.
TEST_F(RejectReportTest, OnAPrinter) {
  const auto rows = TwoBatches();
  list.Build(*printers, ui);
  choices.PrintDest = kPrintToPrinter;
  choices.PrinterName = "Laser";
  choices.PrintSize = "R";
  ASSERT_TRUE(Print(rows));

  ASSERT_EQ(recording->Jobs().size(), 1u);
  const auto& job = recording->Jobs()[0];
  EXPECT_EQ(job.printerName, "Laser on LPT1");
  EXPECT_EQ(job.options.orientation, Orientation::Portrait);
  const RecordingCanvas& canvas = *job.canvas;
  EXPECT_TRUE(canvas.Ended());
  ASSERT_FALSE(canvas.Texts().empty());
  CanvasFont font;
  font.height = 6300 / 62;
  font.width = 4800 / 141;
  font.weight = 700;
  font.fixedPitch = true;
  EXPECT_EQ(canvas.Texts()[0].font, font);

  // Every line of the report, each followed by its blank lines: steps of 12 points less 2
  // units (98 at 600 units per inch).
  std::vector<std::string> printed;
  // Blank lines are never drawn. Each gap of 98 units between drawn texts is filled with one empty
  // line, so texts at 0 and 196 rebuild as text, "", text.
  int y = 0;
  for (const auto& text : canvas.Texts()) {
    EXPECT_EQ(text.x, 0);
    EXPECT_EQ(text.page, 1);
    EXPECT_EQ(text.y % 98, 0) << text.text;
    for (; y < text.y; y += 98) printed.push_back("");
    printed.push_back(text.text);
    y += 98;
  }
  auto expected = TwoBatchReport();
  EXPECT_EQ(printed, expected);
}

TEST_F(RejectReportTest, APrinterPageBreaksAboveFiveLinesFromTheFoot) {
  std::vector<std::string> records(
      40, Reject("A", "1", "F", "461211", "", "MAL", 1, 10, "       1", "+++   1"));
  MakeFile("TRIN12.R01", "RemBatch", records);
  MakeFile("Desc12.R01", "RemBatchD");
  choices.PrintDest = kPrintToPrinter;
  choices.PrinterName = "Ink";
  choices.PrintSize = "C";
  recording->pageWidth = 6300;
  recording->pageHeight = 4800;
  list.Build(*printers, ui);
  ASSERT_TRUE(
      Print({{"C:\\REMOTE\\TRIN12.RME", "40", "40", "C:\\MFW\\DATA\\TRIN12.R01", "Not renamed"}}));

  const auto& job = recording->Jobs().at(0);
  EXPECT_EQ(job.options.orientation, Orientation::Landscape);
  const RecordingCanvas& canvas = *job.canvas;
  // 9 points are 75 units: lines 73 apart, and the page ends after the first reject that
  // takes the position past 4800 - 5 * 75.
  int lastOnFirstPage = 0;
  for (const auto& text : canvas.Texts()) {
    if (text.page == 1) lastOnFirstPage = text.y;
  }
  // The last text on page one sits within one 73-unit step of 4800 - 5 × 75 = 4425.
  EXPECT_GT(lastOnFirstPage + 73, 4800 - 5 * 75);
  EXPECT_LE(lastOnFirstPage - 73, 4800 - 5 * 75);
  ASSERT_EQ(canvas.Pages(), 2);
  const auto second = canvas.PageTexts(2);
  ASSERT_FALSE(second.empty());
  EXPECT_EQ(second[0], kTitle + "2");
  // The landscape font is the page height divided by 57 and the page width divided by 184.
  EXPECT_EQ(canvas.FontChanges(), 2);
  EXPECT_EQ(canvas.Font().height, 4800 / 57);
  EXPECT_EQ(canvas.Font().width, 6300 / 184);
}

std::string PdfText(const std::filesystem::path& pdf) {
  // A layout-preserving text dump is read back through a shell pipe, with errors discarded. If the
  // pipe cannot be opened, the loop is skipped and the result is empty.
  const std::string command = "pdftotext -layout '" + pdf.string() + "' - 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  std::string text;
  char buffer[4096];
  while (pipe && std::fgets(buffer, sizeof buffer, pipe.get()) != nullptr) text += buffer;
  return text;
}

TEST_F(RejectReportTest, OnTheVirtualPdfPrinter) {
  const auto rows = TwoBatches();
  const std::filesystem::path folder = dir / "pdf";
  // Replaces the recording printers with system printers whose virtual PDF printer writes into
  // folder, on Letter paper.
  printers = MakeSystemPrinters({true, folder.string(), PaperSize::Letter});
  list.Build(*printers, ui);
  choices.PrintDest = kPrintToPrinter;
  choices.PrinterName = kVirtualPdfPrinterName;
  choices.PrintSize = "C";
  ASSERT_TRUE(Print(rows));

  std::vector<std::filesystem::path> pdfs;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) pdfs.push_back(entry);
  ASSERT_EQ(pdfs.size(), 1u);
  // The text reads back line by line; pdftotext lays out the blanks its own way.
  const auto collapse = [](const std::string& line) {
    std::string words;
    std::istringstream in(line);
    for (std::string word; in >> word;) words += (words.empty() ? "" : " ") + word;
    return words;
  };
  std::vector<std::string> printed, expected;
  std::istringstream text(PdfText(pdfs[0]));
  for (std::string line; std::getline(text, line);)
    if (!collapse(line).empty()) printed.push_back(collapse(line));
  for (const std::string& line : TwoBatchReport())
    if (!collapse(line).empty()) expected.push_back(collapse(line));
  EXPECT_EQ(printed, expected);
}

TEST_F(RejectReportTest, PrinterFailures) {
  const auto rows = TwoBatches();
  choices.PrintDest = kPrintToPrinter;
  choices.PrinterName = "Ink";
  const std::string failed =
      "Marrowfield was unable to complete printing the Remote Processing Reject report.\r\r"
      "The following error was encountered:\r\r";
  // The printers keep every job's canvas, so it can be looked at after the report let go of it.
  RecordingPrinters faulty({"Ink"}, "Ink");
  faulty.failMessage = "Paper jam";
  list.Build(faulty, ui);
  bool completed = false;
  const auto print = [&] {
    RejectReport report(ctx, {rejectTB, rejectDescTB, opener}, choices, asker, list, faulty);
    const bool printed = report.PrintRejectReport(rows);
    completed = report.Completed();
    return printed;
  };

  // A breakdown during the job: shown, what was printed comes out, and the report is done,
  // though not whole (the run then fails).
  faulty.failOnText = 12;
  ui.ExpectShow(MessageKind::Error, failed + "Paper jam" + kContactLine);
  EXPECT_TRUE(print());
  EXPECT_FALSE(completed);
  EXPECT_EQ(faulty.LastCanvas()->Texts().size(), 11u);
  EXPECT_TRUE(faulty.LastCanvas()->Ended());
  EXPECT_FALSE(rejectTB.Active());

  // A font the printer cannot select is announced, and the printing goes on.
  faulty.failOnText = 0;
  // A refused font brings one plain message. Printing continues, and every non-empty line is
  // drawn.
  faulty.refuseFonts = true;
  ui.ExpectShow(MessageKind::Plain, "Select object failed");
  EXPECT_TRUE(print());
  EXPECT_TRUE(completed);
  const auto lines = TwoBatchReport();
  EXPECT_EQ(faulty.LastCanvas()->Texts().size(),  // empty lines are not drawn
            lines.size() - std::count(lines.begin(), lines.end(), ""));

  // A printer that refuses the job.
  recording->refuseJobs = "The printer is offline.";
  // The list is rebuilt so the job goes to the fixture's printers, which now refuse the job. Print
  // still returns true after the message.
  list = PrinterList{};
  list.Build(*printers, ui);
  ui.ExpectShow(MessageKind::Error, failed + "The printer is offline." + kContactLine);
  EXPECT_TRUE(Print(rows));
}

}  // namespace
}  // namespace upfold
