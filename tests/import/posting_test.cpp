// Posting accepted transactions: host batch records field by field, sequence numbers,
// description lines and fee-split receptors, through whole runs over small batches.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>

#include "ImportFixture.h"
#include "data/FixedText.h"

namespace upfold::test {
namespace {

// The fixture's cases give ACME, RECA and RECB billing rate codes, and JDG and POOL a case status
// and an alternate billing format. Only POOL's format, INS, has a row in the TSC.lc table that
// asks for receptor rounding to tenths.
class Posting : public ImportFixture {
 protected:
  Posting() {
    AddCase("ACME", "1", {{"Billing Rate Code", "01"}});
    AddCase("JDG", "1", {{"Case Status 2", "D"}, {"Alt Billing Format", "STD"}});
    AddCase("POOL", "1", {{"Case Status 2", "D"}, {"Alt Billing Format", "INS"}});
    AddCase("RECA", "1", {{"Billing Rate Code", "02"}});
    AddCase("RECB", "1", {{"Billing Rate Code", "02"}});
    AddEmployee("DBE", "LI", "AS");
    for (const char* g : {"CT", "DR", "DRAF"}) AddGroup("F", g);
    AddGroup("D", "EX");
    AddGroup("T", "DP");
    // This rate prices a receptor that arrives without an actual amount. RECA and RECB use rate
    // code 02, so 3.5 hours come to 3.5 × 195 = 682.5.
    AddEmpRate("DBE", "02", 195);
    Add(std::string(kData) + "\\TSC.lc", "STCHAR2",
        {{"TableName", "INS"}, {"TableNameSuffix", "2"}, {"RoundRecepToTenth", "Y"}});
  }

  // Split adds one fee-split row from a dummy client's case 1 to a receptor's case 1. The
  // percentages are written with std::to_string, so 33.33 is stored as "33.330000".
  void Split(const std::string& dummy, const std::string& receptor, double feePct, double costPct) {
    Add(std::string(kData) + "\\FSplit.lf", "FeeSplit",
        {{"DummyClient", dummy},
         {"DummyCase", "      1"},
         {"ReceptorClient", receptor},
         {"ReceptorCase", "      1"},
         {"FeePerCent", std::to_string(feePct)},
         {"CostPerCent", std::to_string(costPct)}});
  }

  // Import runs the single batch TRIN12.RME, passes the zero-receptor setting through, and expects
  // the run to end without errors. It returns the whole host batch, including records that were
  // there before the run.
  std::vector<Record> Import(const std::string& createZero = "Y") {
    auto run = MakeRun({"TRIN12.RME"});
    run->SetCreateZeroReceptors(createZero);
    run->Activate();
    EXPECT_FALSE(run->ErrorsOccurred());
    return HostBatch();
  }
};

// Host text fields are padded to their widths: the client to seven characters, the employees to
// four, and the invoice and unassigned fields entirely with blanks.
TEST_F(Posting, FeeRecordFieldByField) {
  AddRemote("TRIN12.RME", {{"GroupingCode", "DRAF"},
                           {"ActualHours", "1.5"},
                           {"BillableHours", "1.25"},
                           {"ActualAmount", "300"},
                           {"BillableAmount", "250"},
                           {"SubType", "x"},
                           {"Fees", "99"}});
  const std::vector<Record> host = Import();
  ASSERT_EQ(host.size(), 1u);
  const Record& r = host[0];
  EXPECT_EQ(r.at("Client"), "ACME   ");
  EXPECT_EQ(r.at("Case"), "      1");
  EXPECT_EQ(r.at("Trtype"), "F");
  EXPECT_EQ(r.at("TrDate"), "461201");
  EXPECT_EQ(r.at("SubType"), "x");
  EXPECT_EQ(r.at("Aemp"), "DBE ");
  EXPECT_EQ(r.at("LastTouchDate"), "461211");
  EXPECT_EQ(r.at("Group"), "DR");  // four characters cut to the field's two
  EXPECT_EQ(r.at("AUnits"), "1.5");
  EXPECT_EQ(r.at("ADollars"), "300");
  EXPECT_EQ(r.at("Bemp"), "DBE ");
  EXPECT_EQ(r.at("BUnits"), "1.25");
  EXPECT_EQ(r.at("BDollars"), "250");
  EXPECT_EQ(r.at("FeeDollars"), "0");  // the remote breakdown is not carried for a fee
  EXPECT_EQ(r.at("InvoiceNumber"), std::string(8, ' '));
  EXPECT_EQ(r.at("SeqNumber"), "       1");
  EXPECT_EQ(r.at("Unassigned"), std::string(11, ' '));
}

// The host batch already holds 40 records numbered 1 to 40, right-justified in eight characters.
// The two new records must take 41 and 42 rather than start again at 1.
TEST_F(Posting, SequenceNumbersContinueTheHostBatch) {
  for (int i = 0; i < 40; ++i)
    Add(std::string(kData) + "\\Trin01.s", "Batch",
        {{"Client", "OLD"}, {"SeqNumber", RightJust(std::to_string(i + 1), 8)}});
  AddRemote("TRIN12.RME", {{"ActualAmount", "10"}});
  AddRemote("TRIN12.RME", {{"ActualAmount", "20"}});
  const std::vector<Record> host = Import();
  ASSERT_EQ(host.size(), 42u);
  EXPECT_EQ(host[40].at("SeqNumber"), "      41");
  EXPECT_EQ(host[41].at("SeqNumber"), "      42");
}

// The first transaction has four lines: 78 letters, "bc", an empty line and "last". They become
// four host lines with suffixes 0 to 3, each padded to 78 characters, and all carry host sequence
// 1. The second transaction has no lines, so it adds no description records.
TEST_F(Posting, DescriptionLinesTakeSuffixesAndKeepInnerBlankLines) {
  const std::string eighty = std::string(78, 'a') + "bc";
  AddRemote("TRIN12.RME", {{"ActualAmount", "10"}}, {eighty.substr(0, 78), "bc", "", "last"});
  AddRemote("TRIN12.RME", {{"ActualAmount", "10"}, {"SequenceNumber", "       9"}}, {});
  Import();
  const std::vector<Record> desc = HostDesc();
  ASSERT_EQ(desc.size(), 4u);
  const char* suffixes = "0123";
  for (std::size_t i = 0; i < desc.size(); ++i) {
    EXPECT_EQ(desc[i].at("SequenceNumber"), "       1");
    EXPECT_EQ(desc[i].at("SequenceSuffix"), std::string(1, suffixes[i]));
  }
  EXPECT_EQ(desc[1].at("Description"), LeftJust("bc", 78));
  EXPECT_EQ(desc[2].at("Description"), std::string(78, ' '));
  EXPECT_EQ(desc[3].at("Description"), LeftJust("last", 78));
}

TEST_F(Posting, MoreThanThirtySixDescriptionLinesAreCutWithAMessage) {
  std::vector<std::string> lines;
  for (int i = 0; i < 38; ++i) lines.push_back("line " + std::to_string(i + 1));
  AddRemote("TRIN12.RME", {{"ActualAmount", "10"}}, lines);
  ui.ExpectShow(MessageKind::Information,
                "The description of transaction 1 (ACME-1) of TRIN12.RME has more than 36 lines. "
                "Only the first 36 lines were imported.");
  Import();
  const std::vector<Record> desc = HostDesc();
  ASSERT_EQ(desc.size(), 36u);
  EXPECT_EQ(desc.back().at("SequenceSuffix"), "Z");
  EXPECT_EQ(Trim(desc.back().at("Description")), "line 36");
}

// A 60/40 split of 1000 over 5 hours. The dummy record, marked D, keeps the actual figures but
// bills nothing and has no billing employee. Each receptor, marked R, repeats the actuals and
// bills its share: 3 h and 600, then 2 h and 400. All three share sequence 1.
TEST_F(Posting, FeeSplitSixtyForty) {
  AddCase("JDG", "2");  // another case of the dummy client comes first in key order
  Split("JDG", "RECA", 60, 60);
  Split("JDG", "RECB", 40, 40);
  AddRemote("TRIN12.RME", {{"ClientCode", "JDG"},
                           {"ActualAmount", "1000"},
                           {"ActualHours", "5"},
                           {"BillableHours", "5"},
                           {"BillableEmpCode", ""}});
  const std::vector<Record> host = Import();
  ASSERT_EQ(host.size(), 3u);
  EXPECT_EQ(host[0].at("Hndr"), "D");
  EXPECT_EQ(host[0].at("BDollars"), "0");
  EXPECT_EQ(host[0].at("Bemp"), "    ");
  struct Expected {
    const char* client;
    const char* hours;
    const char* amount;
  };
  const Expected receptors[] = {{"RECA   ", "3", "600"}, {"RECB   ", "2", "400"}};
  for (int i = 0; i < 2; ++i) {
    const Record& r = host[static_cast<std::size_t>(i) + 1];
    SCOPED_TRACE(receptors[i].client);
    EXPECT_EQ(r.at("Client"), receptors[i].client);
    // The remote billing employee is empty, yet each receptor is billed to DBE, the employee on
    // the transaction.
    EXPECT_EQ(r.at("Hndr"), "R");
    EXPECT_EQ(r.at("AUnits"), "5");
    EXPECT_EQ(r.at("ADollars"), "1000");
    EXPECT_EQ(r.at("BUnits"), receptors[i].hours);
    EXPECT_EQ(r.at("BDollars"), receptors[i].amount);
    EXPECT_EQ(r.at("Bemp"), "DBE ");
    EXPECT_EQ(r.at("SeqNumber"), "       1");
  }
}

// POOL's format asks for rounding, so 5 h × 35% = 1.75 becomes 1.8. The amount needs none: 1000 ×
// 35% = 350.
TEST_F(Posting, ReceptorHoursRoundedToTenthsAtTheReceptorRate) {
  Split("POOL", "RECA", 35, 35);
  AddRemote("TRIN12.RME", {{"ClientCode", "POOL"},
                           {"ActualAmount", "1000"},
                           {"ActualHours", "5"},
                           {"BillableHours", "5"},
                           {"BillableEmpCode", ""}});
  const std::vector<Record> host = Import();
  ASSERT_EQ(host.size(), 2u);
  EXPECT_EQ(host[1].at("BUnits"), "1.8");
  EXPECT_EQ(host[1].at("BDollars"), "350");
}

TEST_F(Posting, ReceptorWithoutActualAmountUsesItsOwnCasesRateCode) {
  Split("POOL", "RECA", 50, 50);
  AddRemote("TRIN12.RME", {{"ClientCode", "POOL"},
                           {"GroupingCode", "DR"},
                           {"ActualHours", "3.5"},
                           {"BillableHours", "3.5"},
                           {"BillableEmpCode", ""}});
  const std::vector<Record> host = Import();
  ASSERT_EQ(host.size(), 2u);
  EXPECT_EQ(host[0].at("ADollars"), "0");  // the pool has no rate code
  // RECA's rate code 02 at DBE's rate of 195 gives 3.5 × 195 = 682.5. The billed amount is half of
  // that, 341.25, and 1.75 hours round to 1.8.
  EXPECT_EQ(host[1].at("ADollars"), "682.5");
  EXPECT_EQ(host[1].at("BUnits"), "1.8");
  EXPECT_EQ(host[1].at("BDollars"), "341.25");
}

// Each pass empties the remote folder, the host batch and the split file, and clears nextSeq_, so
// the "Y" pass does not see what the "N" pass posted.
TEST_F(Posting, ZeroReceptorsOnlyWhenAsked) {
  for (const char* setting : {"N", "Y"}) {
    SCOPED_TRACE(setting);
    std::filesystem::remove_all(dir / "c/REMOTE");
    std::filesystem::create_directories(dir / "c/REMOTE");
    nextSeq_.clear();
    std::filesystem::remove(HostPath(std::string(kData) + "\\Trin01.s"));
    Create(std::string(kData) + "\\Trin01.s", "Batch");
    std::filesystem::remove(HostPath(std::string(kData) + "\\FSplit.lf"));
    Create(std::string(kData) + "\\FSplit.lf", "FeeSplit");
    Split("JDG", "RECA", 100, 100);
    // RECB's 0% share yields a record only when zero receptors are asked for: 2 records under "N"
    // and 3 under "Y".
    Split("JDG", "RECB", 0, 0);
    AddRemote("TRIN12.RME",
              {{"ClientCode", "JDG"}, {"ActualAmount", "100"}, {"BillableEmpCode", ""}});
    const std::vector<Record> host = Import(setting);
    ASSERT_EQ(host.size(), std::string(setting) == "Y" ? 3u : 2u);
    if (host.size() == 3) {
      EXPECT_EQ(host[2].at("BDollars"), "0");
    }
  }
}

// A cost split takes CostPerCent, and its hours are not rounded to tenths. 1 h × 33.33% shows as
// 0.33 where tenths would give 0.3, and 435 × 33.33% = 144.9855 shows as 144.99.
TEST_F(Posting, CostSplitUsesCostPercentWithoutRounding) {
  Split("POOL", "RECA", 0, 33.33);
  AddRemote("TRIN12.RME", {{"ClientCode", "POOL"},
                           {"Type", "C"},
                           {"SubType", "D"},
                           {"GroupingCode", "EX"},
                           {"ActualAmount", "435"},
                           {"ActualHours", "1"},
                           {"BillableHours", "1"},
                           {"EmployeeCode", ""},
                           {"BillableEmpCode", ""}});
  const std::vector<Record> host = Import();
  ASSERT_EQ(host.size(), 2u);
  EXPECT_EQ(host[1].at("BUnits"), "0.33");
  EXPECT_EQ(host[1].at("BDollars"), "144.99");
}

TEST_F(Posting, TrustAndPayment) {
  AddRemote("TRIN12.RME", {{"Type", "T"}, {"GroupingCode", "DP"}, {"ActualAmount", "50"}});
  AddRemote("TRIN12.RME",
            {{"Type", "P"},
             {"GroupingCode", ""},
             {"ActualAmount", "2400"},
             {"Fees", "2000"},
             {"DirectCosts", "400"},
             {"EmployeeCode", ""},
             {"BillableEmpCode", ""}},
            {"cheque 1001"});
  const std::vector<Record> host = Import();
  ASSERT_EQ(host.size(), 2u);
  EXPECT_EQ(host[0].at("Trtype"), "T");
  // The trust amount of 50 is posted negated, and both employee fields are blank.
  EXPECT_EQ(host[0].at("ADollars"), "-50");
  EXPECT_EQ(host[0].at("Aemp"), "    ");
  EXPECT_EQ(host[0].at("Bemp"), "    ");
  // The payment arrives as a transaction of its own, with its description.
  EXPECT_EQ(host[1].at("Trtype"), "P");
  EXPECT_EQ(host[1].at("ADollars"), "2400");
  // Unlike a fee, a payment carries its remote Fees and DirectCosts breakdown into FeeDollars and
  // DCDollars.
  EXPECT_EQ(host[1].at("FeeDollars"), "2000");
  EXPECT_EQ(host[1].at("DCDollars"), "400");
  EXPECT_EQ(host[1].at("SeqNumber"), "       2");
  const std::vector<Record> desc = HostDesc();
  ASSERT_EQ(desc.size(), 1u);
  // The description is tied to the payment's sequence number, 2, not to the trust record's.
  EXPECT_EQ(desc[0].at("SequenceNumber"), "       2");
}

TEST_F(Posting, ASplitThatFailsHalfwayLeavesNothingOfItsTransactionAndIsPostedOnceLater) {
  Split("JDG", "RECA", 60, 60);
  Split("JDG", "RECB", 40, 40);
  AddRemote("TRIN12.RME", {{"ClientCode", "ACME"}});
  // Without an amount of its own each receptor is priced from its own case.
  AddRemote("TRIN12.RME",
            {{"ClientCode", "JDG"},
             {"ActualHours", "2"},
             {"BillableHours", "2"},
             {"BillableEmpCode", ""}},
            {"split between two"});
  AddRemote("TRIN12.RME", {{"ClientCode", "ACME"}, {"ActualHours", "3"}});

  // The second receptor's case record is cut short: reading it fails.
  const std::string cases = HostPath(std::string(kData) + "\\YCase.lf");
  // A copy of the intact case file is kept so that the batch can be imported again after the
  // failure.
  const std::string sound = cases + ".sound";
  std::filesystem::copy_file(cases, sound);
  sqlite3* db = nullptr;
  // The case file is opened directly as an SQLite database so that one stored record can be cut to
  // ten bytes.
  ASSERT_EQ(sqlite3_open(cases.c_str(), &db), SQLITE_OK);
  // RECB's record was added last.
  EXPECT_EQ(sqlite3_exec(db,
                         "UPDATE rm_record SET data = substr(data, 1, 10)"
                         " WHERE id = (SELECT max(id) FROM rm_record)",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);

  ui.ExpectShow(MessageKind::Information,
                "Unable to read YCase.lf file TRIN12.RME\r\rBtrieve error 2: The application "
                "encountered an I/O error" +
                    std::string(kContactLine));
  ui.ExpectShow(MessageKind::Information, "Warning!\r\rVantro is done - there have been errors.");
  {
    auto run = MakeRun({"TRIN12.RME"});
    run->Activate();
    EXPECT_TRUE(run->ErrorsOccurred());
    // The failed batch keeps its name and reports no processed records, although ACME's first
    // transaction had been committed.
    EXPECT_TRUE(run->RenamedFileName().empty());
    EXPECT_EQ(run->RecsProcessed(), 0u);
  }
  // Read in client order: ACME 1 hour (committed with the first repaint), ACME 3 hours (in the
  // open group), then the dummy, whose failure drops the open group. The journal's last mark
  // names the committed ACME; the failed batch then takes that back too, the journal first.
  // Of the dummy's transaction nothing stays, nor its description.
  std::vector<Record> host = HostBatch();
  EXPECT_TRUE(host.empty());
  EXPECT_TRUE(HostDesc().empty());
  ASSERT_FALSE(journal.marks.empty());
  EXPECT_EQ(journal.marks.back().recordsDone, 1u);
  EXPECT_EQ(journal.marks.back().hostBatchHigh, 1u);
  ASSERT_EQ(journal.undone.size(), 1u);
  EXPECT_EQ(journal.undone[0].recordsDone, 0u);
  EXPECT_EQ(journal.finished.back(), std::make_pair(RemotePath("TRIN12.RME"), false));

  // Repaired, the batch is imported again and posts every transaction once.
  std::filesystem::remove(cases);
  std::filesystem::rename(sound, cases);
  // The second run resumes from the undone mark, whose record count is 0, so the batch is read
  // from its start.
  journal.resume = BatchResume{journal.undone.back()};
  {
    auto run = MakeRun({"TRIN12.RME"});
    run->Activate();
    EXPECT_FALSE(run->ErrorsOccurred());
  }
  host = HostBatch();
  std::vector<std::string> clients;
  for (const Record& r : host)
    clients.push_back(Trim(r.at("Client")) + "/" + Trim(r.at("SeqNumber")));
  // The two ACME transactions, read first in client order, take sequences 1 and 2. The dummy and
  // both receptors share 3, and nothing from the failed run is doubled.
  EXPECT_EQ(clients, (std::vector<std::string>{"ACME/1", "ACME/2", "JDG/3", "RECA/3", "RECB/3"}));
  ASSERT_EQ(HostDesc().size(), 1u);
  EXPECT_EQ(HostDesc()[0].at("SequenceNumber"), "       3");
}

}  // namespace
}  // namespace upfold::test
