/*
 * Builds the table set and runs its checked opening, its registry values and its closing. The
 * constructor gives each table its fields, taken from a named layout or from a literal list. It
 * adds the calculated fields of the employee lookup and of the two batch viewers, and sets the
 * context's date formats on every table. OpenTable checks that the file exists, opens the table
 * and sets its index, reporting each failure and setting ErrorsOccurred. The main window's logic
 * reaches CloseAllTables and PointHostBatchTables only through the hooks that TableSetHooks
 * installs, and its destructor removes them again.
 */
#include "import/VantroDM.h"

#include <utility>
#include <vector>

#include "app/HostRegistry.h"
#include "app/UpfoldMain.h"
#include "data/BatchFileNames.h"
#include "data/FixedText.h"
#include "data/Layout.h"
#include "data/Ui.h"
#include "platform/DosFs.h"

namespace upfold {

namespace {

// Field names in layout order. The name must be one FindLayout finds, since its result is used
// without a check.
std::vector<std::string> AllFieldsOf(std::string_view layoutName) {
  std::vector<std::string> names;
  for (const FieldDef& field : FindLayout(layoutName)->fields) names.emplace_back(field.name);
  return names;
}

// TypeName and Desc of a remote or reject transaction. The description is the first line of
// the transaction's description (suffix "0"), or two blanks; the lookup moves descTable.
void TransactionCalcFields(Table& table, Table& descTable) {
  // "F" gives "Fee". Any other type gives "D Cost" when SubType is "D" and "I Cost" otherwise, so
  // a "T" record with SubType "X" shows "I Cost".
  const std::string type = table.AsString("Type");
  table.SetAsString("TypeName", type == "F"                        ? "Fee"
                                : table.AsString("SubType") == "D" ? "D Cost"
                                                                   : "I Cost");
  std::string description = "  ";
  // A description table being written to is left alone: a lookup would post its record.
  if (descTable.Active() && descTable.State() == TableState::Browse) {
    try {
      // The key is the sequence number left-justified in 8 followed by the line suffix "0". When
      // no record matches, the two blanks stay.
      if (descTable.FindKey({LeftJust(table.AsString("SequenceNumber"), 8), "0"}))
        description = descTable.AsString("Description");
    } catch (const TableError&) {
      // A description that cannot be read shows as missing.
    }
  }
  // Desc is written on every path, so a record never shows the description of the record read
  // before it.
  table.SetAsString("Desc", description);
}

void EmployeeCalcFields(Table& table) {
  // The first name is trimmed only for the blank test and is joined untrimmed: last "Smith " and
  // first "Ann  " give "Smith,Ann  ", while a blank first name gives just "Smith".
  const std::string first = table.AsString("Employee First Name");
  const std::string last = Trim(table.AsString("Employee Last Name"));
  table.SetAsString("LastCommaFirst", Trim(first).empty() ? last : last + "," + first);
}

}  // namespace

// The initialisers follow the members' order in the header. context_ is a copy of the context, and
// its references are what every later call uses.
VantroDM::VantroDM(const AppContext& context)
    : RemoteTB(context.fs, "RemoteTB"),
      RemoteDescTB(context.fs, "RemoteDescTB"),
      TrinScratchTB(context.fs, "TrinScratchTB"),
      DescScratchTB(context.fs, "DescScratchTB"),
      CaseTB(context.fs, "CaseTB"),
      EmpTB(context.fs, "EmpTB"),
      SimpleTB(context.fs, "SimpleTB"),
      GroupRateTB(context.fs, "GroupRateTB"),
      FeeSplitTB(context.fs, "FeeSplitTB"),
      EmpRateTB(context.fs, "EmpRateTB"),
      Tsc2TB(context.fs, "Tsc2TB"),
      SysopTB(context.fs, "SysopTB"),
      RejectFileTB(context.fs, "RejectFileTB"),
      RejectDescFileTB(context.fs, "RejectDescFileTB"),
      Remote2TB(context.fs, "Remote2TB"),
      context_(context) {
  RemoteTB.DeclareFields(AllFieldsOf("RemBatch"));
  RemoteDescTB.DeclareFields(AllFieldsOf("RemBatchD"));
  TrinScratchTB.DeclareFields(AllFieldsOf("Batch"));
  DescScratchTB.DeclareFields(AllFieldsOf("TrDesc"));
  CaseTB.DeclareFields({"Client Code", "Case Suffix", "Alternate ID", "Case Status 1",
                        "Case Status 2", "Billing Rate Code", "Alt Billing Format"});
  EmpTB.DeclareFields({"Employee Code", "Employee Last Name", "Employee Dept", "Employee Class",
                       "Employee First Name", "Unassigned"});
  // LastCommaFirst is 40 wide and is filled only by EmployeeCalcFields.
  EmpTB.AddCalcField("LastCommaFirst", 40);
  EmpTB.SetOnCalcFields(EmployeeCalcFields);
  SimpleTB.DeclareFields(
      {"type code", "transaction type", "code", "stmt group function", "Description"});
  GroupRateTB.DeclareFields({"TypeOfRate", "Code", "RG Rate/Group code", "Rate/Group code",
                             "FixedFeeSwitch", "RateOrAmount"});
  FeeSplitTB.DeclareFields(
      {"DummyClient", "DummyCase", "ReceptorClient", "ReceptorCase", "FeePerCent", "CostPerCent"});
  EmpRateTB.DeclareFields({"EmpCode", "RateCode", "Rate"});
  Tsc2TB.DeclareFields({"RoundRecepToTenth", "TableName", "TableNameSuffix"});
  SysopTB.DeclareFields(
      {"DateFmt", "AltIDCap", "ValFGrp", "ValCGrp", "ValTrGrp", "ValPGrp", "ValAGrp", "ValRtGrp"});
  RejectDescFileTB.DeclareFields(AllFieldsOf("RemBatchD"));
  // Each batch table is paired with the description table its Desc lookup reads: RejectFileTB with
  // RejectDescFileTB, and Remote2TB with RemoteDescTB. The lambda keeps a pointer to a member,
  // which stays valid because the table set cannot be copied.
  for (auto [batch, descriptions] :
       {std::pair{&RejectFileTB, &RejectDescFileTB}, std::pair{&Remote2TB, &RemoteDescTB}}) {
    batch->DeclareFields(AllFieldsOf("RemBatch"));
    batch->AddCalcField("TypeName", 6);
    batch->AddCalcField("Desc", 78);
    batch->SetOnCalcFields(
        [desc = descriptions](Table& table) { TransactionCalcFields(table, *desc); });
  }
  // All fifteen tables get the context's date formats, the batch viewers included.
  for (Table* table : {&RemoteTB, &RemoteDescTB, &TrinScratchTB, &DescScratchTB, &CaseTB, &EmpTB,
                       &SimpleTB, &GroupRateTB, &FeeSplitTB, &EmpRateTB, &Tsc2TB, &SysopTB,
                       &RejectFileTB, &RejectDescFileTB, &Remote2TB})
    table->SetDateFormats(context.formats);
}

bool VantroDM::OpenTable(Table& table, const std::string& directory, const std::string& indexName,
                         const std::string& fileName) {
  Ui& ui = context_.ui;
  const std::string& wsid = context_.values.WSID;
  // Diagnostic messages appear only when DiagnosticSwitch is "X" and the file is this
  // workstation's host batch, passed with its leading backslash.
  const bool diagnostic =
      context_.values.DiagnosticSwitch == "X" && fileName == "\\" + HostBatchName(wsid);
  const std::string path = directory + "\\" + fileName;
  const std::string cannotRun =
      "\r\r" + ProcessName + " processing can't be run without this file.";

  if (diagnostic) ui.Information("Checking for existence of \\" + HostBatchName(wsid));
  // The drive-mapping explanation is added only when DriveMappingProblem returns text.
  if (!context_.fs.FileExists(path)) {
    const std::string problem = context_.fs.DriveMappingProblem(path);
    ui.Error("The file " + path + " is missing." + (problem.empty() ? "" : "\r\r" + problem) +
             cannotRun + kContactLine);
    ErrorsOccurred = true;
    return false;
  }
  if (diagnostic) ui.Information("Attempting to open \\trin" + wsid + ".s");
  try {
    table.Open();
  } catch (const TableError& error) {
    // The cursor is reset first, because the box shows while the caller may still have the
    // hourglass set.
    ui.ArrowCursor();
    ui.Plain("Unable to open file " + path + "." + cannotRun + "\r\r" + error.what() +
             kContactLine);
    ErrorsOccurred = true;
    return false;
  }
  if (diagnostic) ui.Information("File opened successfully");
  try {
    // On this failure the table stays open, and the caller must close it.
    table.SetIndexName(indexName);
  } catch (const TableError& error) {
    ui.ArrowCursor();
    ui.Plain("Unable to assign index " + indexName + " to file " + path + "." + cannotRun + "\r\r" +
             error.what() + kContactLine);
    ErrorsOccurred = true;
    return false;
  }
  return true;
}

void VantroDM::ReadFromRegistry() {
  const std::string value = ReadHostValue(context_.registry, context_.ui, "CreateZeroReceptors");
  // The comparison is exact, so "n" or " N" gives "Y".
  CreateZeroReceptors = value == "N" ? "N" : "Y";
}

bool VantroDM::WriteToRegistry(const std::string& numInFile, const std::string& numProcessed,
                               const std::string& numReject, const ProgressFiles& files) {
  // fileDate is a reference, so LeftFit rewrites SystemFileDate in the run values themselves, even
  // when the values are only being cleared.
  std::string& fileDate = context_.values.SystemFileDate;
  fileDate = LeftFit(fileDate, 6);
  // An empty numInFile selects the cleared set. In that set UpfoldNumInFile is written as the
  // empty numInFile itself.
  const bool counts = !numInFile.empty();
  // One write, so that another workstation never reads the values of two runs mixed.
  return WriteHostValues(
      context_.registry, context_.ui,
      {
          {"UpfoldRemoteFile", counts ? files.remoteDir + "\\" + files.remoteFileName : ""},
          {"UpfoldRejectFile", counts ? files.rejectFileName : ""},
          {"UpfoldDate", counts ? fileDate : "010101"},
          {"UpfoldNumInFile", numInFile},
          {"UpfoldNumProcessed", counts ? numProcessed : ""},
          {"UpfoldNumReject", counts ? numReject : ""},
      });
}

// Order: the host batch pair, then the remote pair, then the reject file, whose made flag is
// cleared with it, then the lookups. Remote2TB is not in the list.
void VantroDM::CloseAllTables() {
  TrinScratchTB.Close();
  DescScratchTB.Close();
  RemoteTB.Close();
  RemoteDescTB.Close();
  RejectFileTB.Close();
  RejectFileMade = false;
  for (Table* table : {&RejectDescFileTB, &SysopTB, &CaseTB, &EmpTB, &EmpRateTB, &FeeSplitTB,
                       &SimpleTB, &Tsc2TB, &GroupRateTB})
    table->Close();
}

// A closed table takes the new name. An open one is renamed only when the name is the same, so
// TrinScratchTB open as "A" stays "A" when it is pointed at "B".
void VantroDM::PointHostBatchTables(const std::string& trinTable, const std::string& descTable) {
  for (auto [table, name] :
       {std::pair{&TrinScratchTB, &trinTable}, std::pair{&DescScratchTB, &descTable}})
    if (!table->Active() || table->TableName() == *name) table->SetTableName(*name);
}

// The lambdas capture tables by reference and replace any hooks already set. The destructor sets
// both to null so the main window stops calling into a table set that is gone.
TableSetHooks::TableSetHooks(UpfoldMain& main, VantroDM& tables) : main_(main) {
  main_.hooks.closeAllTables = [&tables] { tables.CloseAllTables(); };
  main_.hooks.pointHostBatchTables = [&tables](const std::string& trin, const std::string& desc) {
    tables.PointHostBatchTables(trin, desc);
  };
}

TableSetHooks::~TableSetHooks() {
  main_.hooks.closeAllTables = nullptr;
  main_.hooks.pointHostBatchTables = nullptr;
}

}  // namespace upfold
