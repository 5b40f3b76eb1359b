/*
 * Builds the office that the import tests run against and gives them ways to fill and read its
 * files. Drive C: is mapped onto a temporary folder, empty data files are made from named layouts,
 * and records are written and read back through Table objects named by DOS path plus ";RES:" and a
 * layout. TestRunData owns the run's fourteen tables and hands them out as RunTables. AddRemote
 * keeps a sequence counter for each batch in nextSeq_. RunOnFirstRecord takes a run through its
 * opening steps by hand, so a test can call the record checks one at a time.
 */
#include "ImportFixture.h"

#include <algorithm>

#include "data/FixedText.h"
#include "data/KeyCatalogue.h"
#include "data/Layout.h"
#include "recman/DataFile.h"
#include "support/DriveMapping.h"

namespace upfold::test {

namespace {

std::unique_ptr<Table> NewTable(DosFs& fs, const char* name) {
  return std::make_unique<Table>(fs, name);
}
}  // namespace

// owned_ is built by a lambda that runs at once and creates the tables in list order. tables_ then
// binds a reference to each one by index, so the name list and the indices must stay in step with
// the order of RunTables' members. owned_ is declared before tables_, so it is filled before these
// references are taken.
TestRunData::TestRunData(DosFs& fs, Ui& ui)
    : fs_(fs),
      ui_(ui),
      owned_([&] {
        std::vector<std::unique_ptr<Table>> t;
        for (const char* n : {"RemoteTB", "RemoteDescTB", "TrinScratchTB", "DescScratchTB",
                              "SysopTB", "EmpTB", "EmpRateTB", "SimpleTB", "Tsc2TB", "CaseTB",
                              "GroupRateTB", "FeeSplitTB", "RejectFileTB", "RejectDescFileTB"})
          t.push_back(NewTable(fs, n));
        return t;
      }()),
      tables_{*owned_[0],  *owned_[1],  *owned_[2],  *owned_[3], *owned_[4],
              *owned_[5],  *owned_[6],  *owned_[7],  *owned_[8], *owned_[9],
              *owned_[10], *owned_[11], *owned_[12], *owned_[13]} {}

// The path is built from dir and fileName only for the existence check and the messages. The table
// opens under the name already set on it. A missing file is reported through Error. A name on the
// refuse list, which must match fileName exactly, is reported through Plain, and the table is
// never opened.
bool TestRunData::OpenTable(Table& table, const std::string& dir, const std::string& indexName,
                            const std::string& fileName) {
  const std::string path = dir + "\\" + fileName;
  if (!fs_.FileExists(path)) {
    ui_.Error("The file " + path + " is missing.");
    return false;
  }
  for (const std::string& name : refuse) {
    if (name == fileName) {
      ui_.Plain("Unable to open file " + path + ".");
      return false;
    }
  }
  // SetIndexName sits inside the try, so a bad index name is reported the same way as a failed
  // open.
  try {
    table.Open();
    table.SetIndexName(indexName);
  } catch (const TableError& e) {
    ui_.Plain("Unable to open file " + path + ". " + e.what());
    return false;
  }
  return true;
}

ImportFixture::ImportFixture() {
  std::filesystem::create_directories(dir / "c/MFW/DATA");
  std::filesystem::create_directories(dir / "c/REMOTE");
  // The mapping is written to the registry before the DosFs over that registry is created.
  MapDrive(registry, "C:", dir / "c");
  fs = std::make_unique<DosFs>(&registry);
  values.DataPath = kData;
  values.PgmDir = kPgm;
  values.WSID = "01";
  values.SystemFileDate = "461211";
  // The context holds references to registry, fs, clock, ui and values. All of these members are
  // declared before ctx, so they outlive it.
  ctx = std::make_unique<AppContext>(AppContext{registry, *fs, clock, ui, values, DateFormats{}});
  data = std::make_unique<TestRunData>(*fs, ui);

  const std::string d = kData;
  // The remote templates go in the program folder kPgm. The host batch and the master files go in
  // the data folder.
  Create(std::string(kPgm) + "\\Remtrin.clo", "RemBatch");
  Create(std::string(kPgm) + "\\Remdesc.clo", "RemBatchD");
  Create(d + "\\Trin01.s", "Batch");
  Create(d + "\\Desc01.s", "TrDesc");
  Create(d + "\\YCase.lf", "YCase");
  Create(d + "\\YEmpl.lf", "EMP");
  Create(d + "\\YEmrt.lf", "EMPRATES");
  Create(d + "\\FSplit.lf", "FeeSplit");
  Create(d + "\\YGrate.lf", "Grates");
  Create(d + "\\TSC.lc", "STCHAR2");
  Create(d + "\\YTable.lf", "SIMPLECD");
  Create(d + "\\Sysop.lc", "Sysop1");
  Create(d + "\\Fee.lf", "Fees");
  Create(d + "\\HFee.lf", "Fees");
  // Default group switches. SetSysop rebuilds Sysop.lc, so a test can call it again to change
  // them.
  SetSysop("R", "Y", "Y", "N");
}

// The result of ToHost is dereferenced without a check, so callers pass paths on the mapped drive
// C:.
std::string ImportFixture::HostPath(const std::string& dosPath) const {
  return *fs->ToHost(dosPath);
}

// ASSERT_EQ in a void helper ends only this helper on failure. The calling test carries on.
void ImportFixture::Create(const std::string& dosPath, const std::string& layout) {
  ASSERT_EQ(DataFile::Create(HostPath(dosPath), *FileSpecFor(layout)), RmStatus::Success)
      << dosPath;
}

// Appends one record and sets only the named fields; the rest keep what Append gives them. Packed
// fields go through std::stod, so their text must be a number such as "0.5".
void ImportFixture::Add(const std::string& dosPath, const std::string& layout,
                        const Fields& fields) {
  Table t(*fs, "Add");
  t.SetTableName(dosPath + ";RES:" + layout);
  t.Open();
  t.Append();
  for (const auto& [name, value] : fields) {
    const FieldDef* f = t.GetLayout()->Field(name);
    // An unknown field name ends the helper before Post, so nothing is written.
    ASSERT_NE(f, nullptr) << name;
    if (f->type == FieldType::Packed)
      t.SetAsFloat(name, std::stod(value));
    else
      t.SetAsString(name, value);
  }
  t.Post();
  t.Close();
}

// Returns every record in the order of the given index, each as a map from field name to text. An
// empty file gives an empty vector. Eof is checked after Next, so the last record is added before
// the loop stops.
std::vector<Record> ImportFixture::Read(const std::string& dosPath, const std::string& layout,
                                        const std::string& index) {
  std::vector<Record> out;
  Table t(*fs, "Read");
  t.SetTableName(dosPath + ";RES:" + layout);
  t.Open();
  t.SetIndexName(index);
  for (t.First(); !t.IsEmpty();) {
    Record r;
    for (const FieldDef& f : t.GetLayout()->fields) r[std::string(f.name)] = t.AsString(f.name);
    out.push_back(r);
    t.Next();
    if (t.Eof()) break;
  }
  return out;
}

// The suffix is right-justified to seven characters, so "1" becomes "      1", the spelling that
// remote records use. Extra fields are set after the key fields, so a repeated key field in more
// wins.
void ImportFixture::AddCase(const std::string& client, const std::string& caseSuffix,
                            const Fields& more) {
  Fields f{{"Client Code", client}, {"Case Suffix", RightJust(caseSuffix, 7)}};
  f.insert(f.end(), more.begin(), more.end());
  Add(std::string(kData) + "\\YCase.lf", "YCase", f);
}

void ImportFixture::AddEmployee(const std::string& code, const std::string& dept,
                                const std::string& cls, const std::string& unassigned) {
  Add(std::string(kData) + "\\YEmpl.lf", "EMP",
      {{"Employee Code", code},
       {"Employee Dept", dept},
       {"Employee Class", cls},
       {"Unassigned", unassigned}});
}

// A SIMPLECD record of type code G: it makes group code `code` valid for transaction type trType.
void ImportFixture::AddGroup(const std::string& trType, const std::string& code) {
  Add(std::string(kData) + "\\YTable.lf", "SIMPLECD",
      {{"type code", "G"}, {"transaction type", trType}, {"code", code}});
}

void ImportFixture::AddGroupRate(const std::string& kind, const std::string& code,
                                 const std::string& flag, const std::string& group, double rate,
                                 const std::string& fixedSwitch) {
  Add(std::string(kData) + "\\YGrate.lf", "Grates",
      {{"TypeOfRate", kind},
       {"Code", code},
       {"RG Rate/Group code", flag},
       {"Rate/Group code", group},
       {"FixedFeeSwitch", fixedSwitch},
       {"RateOrAmount", std::to_string(rate)}});
}

void ImportFixture::AddEmpRate(const std::string& emp, const std::string& rateCode, double rate) {
  Add(std::string(kData) + "\\YEmrt.lf", "EMPRATES",
      {{"EmpCode", emp}, {"RateCode", rateCode}, {"Rate", std::to_string(rate)}});
}

// The file is removed and made again, so it holds exactly one Sysop1 record with these four
// switches.
void ImportFixture::SetSysop(const std::string& f, const std::string& c, const std::string& t,
                             const std::string& p) {
  const std::string path = std::string(kData) + "\\Sysop.lc";
  std::filesystem::remove(HostPath(path));
  Create(path, "Sysop1");
  Add(path, "Sysop1", {{"ValFGrp", f}, {"ValCGrp", c}, {"ValTrGrp", t}, {"ValPGrp", p}});
}

// The description file's name is "DESC" plus the batch name from its fifth character on, so
// "TRIN12.RME" pairs with "DESC12.RME". Both files are created only when the batch file does not
// yet exist.
void ImportFixture::AddRemote(const std::string& batch, const Fields& fields,
                              const std::vector<std::string>& descriptions) {
  const std::string path = RemotePath(batch);
  std::string descName = "DESC" + batch.substr(4);
  const std::string descPath = std::string(kRemote) + "\\" + descName;
  if (!fs->Exists(path)) {
    Create(path, "RemBatch");
    Create(descPath, "RemBatchD");
  }
  // The counter starts at 1 for each batch and is right-justified to eight characters: the first
  // record gets "       1", the second "       2".
  const std::string seq = RightJust(std::to_string(++nextSeq_[batch]), 8);
  Fields f{{"ClientCode", "ACME"},        {"CaseSuffix", "      1"}, {"Type", "F"},
           {"StringTransDate", "461201"}, {"EmployeeCode", "DBE"},   {"BillableEmpCode", "DBE"},
           {"GroupingCode", "CT"},        {"ActualHours", "1"},      {"BillableHours", "1"},
           {"SequenceNumber", seq},       {"Unassigned2", "+++"}};
  // A given field replaces the default of the same name in place; any other field is added at the
  // end.
  for (const auto& [name, value] : fields) {
    bool replaced = false;
    for (auto& [n, v] : f)
      if (n == name) v = value, replaced = true;
    if (!replaced) f.emplace_back(name, value);
  }
  Add(path, "RemBatch", f);
  // Description lines take the record's final SequenceNumber, including one passed in fields, so
  // they stay tied to their transaction.
  std::string desc_seq = seq;
  for (const auto& [n, v] : f)
    if (n == "SequenceNumber") desc_seq = v;
  int line = 0;
  for (const std::string& d : descriptions) {
    // Suffixes run 0–9 and then A–Z. From the 36th line on, the index stays at 35, so every later
    // line also gets 'Z'.
    const char suffix = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[std::min(line++, 35)];
    Add(descPath, "RemBatchD",
        {{"SequenceNumber", desc_seq},
         {"SequenceSuffix", std::string(1, suffix)},
         {"Description", d}});
  }
}

// A name without a backslash is taken as a file in C:\REMOTE.
std::unique_ptr<ImportRun> ImportFixture::MakeRun(const std::vector<std::string>& batches) {
  std::vector<std::string> paths;
  for (const std::string& b : batches)
    paths.push_back(b.find('\\') == std::string::npos ? RemotePath(b) : b);
  return std::make_unique<ImportRun>(*ctx, *data, view, journal, paths, 0);
}

// Opens the master files and then closes SysopTB. The switches are set directly rather than read
// from Sysop.lc. After PrepareBatch, the two remote tables are renamed to the batch's files with
// their layouts and opened again on index "1". First leaves the cursor on the first record, ready
// for ReadRecord.
std::unique_ptr<ImportRun> ImportFixture::RunOnFirstRecord(const std::string& batch) {
  auto run = MakeRun({batch});
  EXPECT_TRUE(ImportRunTestAccess(*run).OpenMasterFiles());
  data->Tables().SysopTB.Close();
  ImportRunTestAccess(*run).SetGroupSwitches("R", "Y", "Y", "N");
  ImportRunTestAccess(*run).PrepareBatch(RemotePath(batch));
  RunTables& t = data->Tables();
  t.RemoteTB.Close();
  t.RemoteDescTB.Close();
  t.RemoteTB.SetTableName(RemotePath(batch) + ";RES:RemBatch");
  t.RemoteDescTB.SetTableName(std::string(kRemote) + "\\Desc" + batch.substr(4) + ";RES:RemBatchD");
  EXPECT_TRUE(data->OpenTable(t.RemoteTB, kRemote, "1", batch));
  EXPECT_TRUE(data->OpenTable(t.RemoteDescTB, kRemote, "1", "Desc" + batch.substr(4)));
  t.RemoteTB.First();
  return run;
}

}  // namespace upfold::test
