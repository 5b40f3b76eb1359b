/*
 * Loads one report's print settings from the workstation's table file Print<WSID>.LC in the data
 * folder, filling PrintChoices and PrintSettings. GetPrintTBInfo is the entry point. It works out
 * the WSID, falls back to defaults when the file is missing, cannot be opened or cannot be read,
 * and otherwise has ReadReport look up the report's record and then its printer record. Each
 * fallback first asks through Offer, and a No makes the load return false. The table is closed
 * again once the record has been read.
 */
#include "print/PrintSettings.h"

#include "app/AppContext.h"
#include "data/FixedText.h"
#include "data/Ui.h"
#include "platform/DosFs.h"
#include "print/PrintChoices.h"
#include "print/PrintFileName.h"
#include "print/PrinterList.h"
#include "print/StarPlus.h"

namespace upfold {

namespace {

// Printer records follow the report records at this distance.
constexpr int kPrinterRecordOffset = 15;

// The record key is the report number left-justified to width two by LeftJust: report 38 gives
// "38", and its printer record is at "53".
std::string ReportKey(int reportNum) {
  return LeftJust(std::to_string(reportNum), 2);
}

}  // namespace

// printTB_ starts with no table file; GetPrintTBInfo sets the file before opening it.
PrintSettingsStore::PrintSettingsStore(const AppContext& context, const PrinterList& printers)
    : ctx_(context), printers_(printers), printTB_(context.fs, "PrintTB") {}

bool PrintSettingsStore::Offer(const std::string& question) {
  // Any answer other than No, for instance a closed message box, counts as accepting the offer.
  return ctx_.ui.Ask(MessageKind::Question, question, Buttons::YesNo) != Answer::No;
}

// An empty string when the run has no printers.
std::string PrintSettingsStore::FirstPrinter() const {
  return printers_.Empty() ? std::string() : printers_.Entries().front();
}

// PrintFilePath is not cleared here, so a folder already in the choices is kept. The printer
// defaults to the first one in the list.
void PrintSettingsStore::GetDefaults(PrintChoices& choices, PrintSettings& settings) const {
  settings.DefaultsInUse = true;
  settings.ReportTitle = "Statements";
  settings.PrntToFile = "N";
  choices.PrntNum = "10";
  choices.PrintSize = "C";
  choices.PageLen = "66";
  choices.PrinterName = FirstPrinter();
  choices.PrintFileName.clear();
  choices.PrintPathFileName.clear();
}

// Copies the program folder's Print.clo template to the data folder as the workstation's table
// file. Every failure is reported and returns false.
bool PrintSettingsStore::CreatePrintWSid(const std::string& wsid) {
  const std::string cannotCreate = "The " + ctx_.values.DataPath + "\\Print" + wsid +
                                   ".lc file cannot be created at this time." + kContactLine;
  const std::string templ = ctx_.values.PgmDir + "\\Print.clo";
  if (!ctx_.fs.FileExists(templ)) {
    ctx_.ui.Error("The file " + templ + " is missing!" + cannotCreate);
    return false;
  }
  const std::string target = ctx_.values.DataPath + "\\Print" + wsid + ".lc";
  if (!ctx_.fs.CopyFile(templ, target, true)) {
    ctx_.ui.Error(cannotCreate);
    return false;
  }
  return true;
}

// After a TableError the table is closed, so that a half-opened table is not left behind. Index
// "1" is selected before any FindKey.
bool PrintSettingsStore::OpenPrintTB() {
  try {
    printTB_.Open();
    printTB_.SetIndexName("1");
    return true;
  } catch (const TableError&) {
    printTB_.Close();
    return false;
  }
}

bool PrintSettingsStore::GetPrintTBInfo(PrintChoices& choices, PrintSettings& settings) {
  // Closes a table left open from an earlier load and resets settings before anything is read.
  printTB_.Close();
  settings = PrintSettings{};
  // The WSID comes from the start-up parameters when the run has none yet.
  std::string wsid = ctx_.values.WSID;
  // Takes the first two characters of start-up parameter 4; substr gives less if the parameter is
  // shorter.
  if (Trim(wsid).empty()) wsid = ctx_.values.Param(4).substr(0, 2);

  const std::string file = ctx_.values.DataPath + "\\Print" + wsid + ".LC";
  // The table name must be set before FileExists and Open are used on it.
  printTB_.SetTableName(file + ";RES:Print");
  if (!ctx_.fs.FileExists(file)) {
    if (!Offer("The PRINT" + wsid +
               ".LC file is missing.\rDo you want to use the default "
               "settings?"))
      return false;
    CreatePrintWSid(wsid);  // the defaults serve this opening even when the copy failed
    GetDefaults(choices, settings);
    return true;
  }
  const std::string cannotOpen = "The " + ctx_.values.DataPath + "\\PRINT" + wsid +
                                 ".LC file cannot be opened.\rDo you want to use the default "
                                 "settings?";
  if (!OpenPrintTB()) {
    if (!Offer(cannotOpen)) return false;
    GetDefaults(choices, settings);
    return true;
  }
  try {
    // Reads the report number that PrntDef::Initialize stored in choices. The table is closed
    // whatever ReadReport returns.
    const bool ok = ReadReport(choices.PrintReportNum, wsid, choices, settings);
    printTB_.Close();
    return ok;
  } catch (const TableError&) {
    // A record that cannot be read is a file that cannot be used.
    printTB_.Close();
    // Drops any fields read before the error, since GetDefaults sets only some of them.
    settings = PrintSettings{};
    if (!Offer(cannotOpen)) return false;
    GetDefaults(choices, settings);
    return true;
  }
}

// Makes two lookups in the open table. The first is the report's own record, read into the title,
// the to-file code, the size, the page length and the file location. The second is the printer
// record at the report number plus kPrinterRecordOffset: report 41 reads "41" and then "56".
bool PrintSettingsStore::ReadReport(int reportNum, const std::string& wsid, PrintChoices& choices,
                                    PrintSettings& settings) {
  const std::string damaged = "The PRINT" + wsid + ".LC  file is damaged or incomplete - ";
  const std::string reportKey = ReportKey(reportNum);
  if (!printTB_.FindKey({reportKey})) {
    if (!Offer(damaged + "can't find report number " + reportKey +
               ".\rDo you want to use the default settings for printing?"))
      return false;
    GetDefaults(choices, settings);
    return true;
  }
  settings.ReportTitle = TrimRight(printTB_.AsString("RptName"));
  settings.PrntToFile = Trim(printTB_.AsString("PrntToFile"));
  // The code "R" keeps this report to files only; PrntDef then disables the printer and screen
  // buttons.
  settings.FileOnly = settings.PrntToFile == "R";
  choices.PrintSize = Trim(printTB_.AsString("PrintSize"));
  choices.PageLen = Trim(printTB_.AsString("PageLen"));
  choices.PrntNum = "10";
  choices.PrintFilePath = Trim(printTB_.AsString("DirPath"));
  std::string name = Trim(printTB_.AsString("FileName"));
  // A stored pattern is expanded when it is loaded, with the inputs of this moment.
  if (!name.empty() && (name[0] == '*' || name[0] == '+'))
    name = StarPlus(name, StarPlusInputsNow(reportNum, ctx_.values, ctx_.formats, ctx_.clock));
  choices.PrintFileName = name;
  choices.PrintPathFileName = DoPrintPathFileName(choices.PrintFilePath, name);

  if (printTB_.FindKey({ReportKey(reportNum + kPrinterRecordOffset)})) {
    // In the printer record the DirPath field holds the printer's name.
    choices.PrinterName = Trim(printTB_.AsString("DirPath"));
    return true;
  }
  const std::string first = FirstPrinter();
  // With an empty printer list the offered printer name is blank, and accepting sets an empty
  // PrinterName.
  if (!Offer(damaged + "can't find default printer name.\rDo you want to use the " + Trim(first) +
             " printer?"))
    return false;
  choices.PrinterName = first;
  return true;
}

}  // namespace upfold
